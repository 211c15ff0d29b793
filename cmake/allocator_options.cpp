// Linked into the programs that run one pass over a vault and exit (see
// corvane_prompt_decommit): their allocator settings, made before main runs.
#include <cstdlib>

#include <mimalloc.h>

namespace {

// Pages freed by the heap go back to the system at once instead of after
// mimalloc's default delay: a load frees the text of each note's links
// while it builds the families, and with the delay that memory was still
// resident when the families reached the peak. mimalloc has read its
// options before any of ours run, so its variable is checked here: when
// set, it wins.
const bool kOptionsSet = [] {
  if (!std::getenv("MIMALLOC_DECOMMIT_DELAY")) mi_option_set(mi_option_decommit_delay, 0);
  return true;
}();

// The other settings stay at mimalloc's defaults, after measuring `stats`
// on 200,000 persons (two cores, a virtual machine whose host takes free
// memory back):
// - large OS pages: 80 % fewer page faults, yet more kernel time (a fresh
//   2 MiB page was slower to clear than the 4 KiB pages it replaced) and
//   11 % more peak, over 3 KB a person at 50,000;
// - a committed arena reserved at start: a quarter fewer faults, as many
//   as giving nothing back saves, for 13 % more peak; pre-faulting it on
//   a thread of its own was no faster, both cores being busy already;
// - eager commit: no change.
// The faults left are first touches of what the families keep.

}  // namespace
