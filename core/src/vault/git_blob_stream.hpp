#pragma once
// The blobs a pass hands to `git fast-import`, built from the bytes it has
// just written: each note's text is streamed from the buffer it was written
// from, never read back from the disk.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace corvane {

class GitBlobStream {
 public:
  // The most bytes one stream holds; files past it are left to git add.
  static constexpr std::uint64_t kMostBytes = std::uint64_t{1} << 30;

  // Streams `bytes` as the blob of `file` (a full path), which holds
  // exactly these bytes. Past kMostBytes the file is not held.
  void add(const std::filesystem::path& file, std::string_view bytes);
  // True when `file`'s blob is in the stream.
  bool holds(const std::filesystem::path& file) const;
  std::size_t size() const { return files_.size(); }

  // Each blob's bytes, in the order added.
  std::vector<std::string_view> blobs() const;
  // The blobs as `git fast-import` reads them.
  std::string fast_import_text() const;

 private:
  std::string bytes_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;  // offset and size in bytes_
  std::unordered_set<std::string> files_;
};

}  // namespace corvane
