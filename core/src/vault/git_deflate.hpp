#pragma once
// A zlib stream for a small object of a pack, compressed with deflate's
// fixed codes: for a note of a few hundred bytes zlib spends most of its
// time building the codes of its one block, several times what finding
// the repeats takes. The stream is any zlib reader's (git's among them).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class SmallDeflater {
 public:
  SmallDeflater();
  // Appends `bytes` as one whole zlib stream to `out`.
  void compress(std::string_view bytes, std::string& out);

 private:
  // The last place each hashed four bytes were seen, counted over every
  // call so that an entry of an earlier object is told apart without
  // clearing the table.
  std::vector<std::uint32_t> last_;
  std::uint32_t base_ = 1;
};

}  // namespace corvane
