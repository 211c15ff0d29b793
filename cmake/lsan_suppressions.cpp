// Linked into every program of the sanitizer build (corvane_program_allocator):
// LeakSanitizer asks this function for its suppressions at the exit's leak
// check. The list is cmake/lsan_suppressions.txt, turned into a string at
// configure time.
extern "C" const char* __lsan_default_suppressions() {
  return
#include "lsan_suppressions.inc"
      "";
}
