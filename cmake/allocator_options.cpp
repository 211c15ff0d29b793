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

}  // namespace
