// Compiled into every program that uses mimalloc (see corvane_program_allocator).
#include <mimalloc.h>

namespace {

// A vault load makes a few hundred MiB of small records within a second:
// asking the kernel for transparent huge pages where it offers them takes
// that memory in 2 MiB steps, with a tenth of the page faults of 4 KiB ones.
const bool large_pages = [] {
  mi_option_enable(mi_option_large_os_pages);
  return true;
}();

}  // namespace
