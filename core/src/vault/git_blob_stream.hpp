#pragma once
// The blobs a pass hands to `git fast-import`, built from the bytes it has
// just written: each note's text is streamed from the buffer it was written
// from, never read back from the disk.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vault/git_index.hpp"
#include "vault/git_pack.hpp"

namespace corvane {

class GitBlobStream {
 public:
  // The most bytes one stream holds; files past it are left to git add.
  static constexpr std::uint64_t kMostBytes = std::uint64_t{1} << 30;

  // Streams `bytes` as the blob of `file` (a full path), which holds
  // exactly these bytes; `stat` is the file's status taken on the open file
  // right after the bytes were written, when the writer took it. Past
  // kMostBytes the file is not held.
  void add(const std::filesystem::path& file, std::string_view bytes,
           const std::optional<GitFileStat>& stat = std::nullopt);

  // `add` in two steps, for a writer that writes the file from the kept
  // copy on another thread and names it only once it is written: `keep`
  // copies the bytes into the stream's texts (nothing past kMostBytes),
  // where `view` stays valid and in place whatever is kept or held later;
  // `hold` makes them `file`'s. Both on one thread.
  struct Kept {
    std::string_view view;
    std::size_t chunk = 0;
    std::size_t offset = 0;
    std::optional<GitObjectId> id;      // with packing ahead
    std::optional<GitPackEntry> entry;  // with packing ahead
  };
  std::optional<Kept> keep(std::string_view bytes);

  // From now on `keep` also names each blob and makes its pack entry, for
  // a first commit whose pack then only joins them: a pass that writes its
  // notes on another thread has time for it while it waits for them. Such
  // a first commit needs none of the bytes themselves: once every blob of
  // one of the stream's texts is held and packed, and a later text is being
  // filled, that text is given back (a new vault of 200,000 persons wrote
  // 128 MB of notes). Its files are then held no more: holds() is false for
  // them and a commit that needs their bytes reads them from the disk.
  // With `spill_folder`, the entries made go out to a file of no name
  // there, a few MiB at a time, instead of staying in memory (a new vault
  // of 200,000 persons packs about 100 MB of them); without one, or where
  // no such file can be made, they stay in memory.
  void pack_ahead(const std::filesystem::path& spill_folder = {});
  // Writes out the entries made since the last spill, so that the file
  // holds every one: once the keeping is over, before a pack takes them.
  // False when an entry could not be written out (the first commit is
  // then git's own). True when nothing is spilled.
  bool write_out_entries() const;
  void hold(std::string_view file, const Kept& kept, const std::optional<GitFileStat>& stat);
  // True when `file`'s blob is in the stream, its bytes with it.
  bool holds(const std::filesystem::path& file) const;
  std::size_t size() const { return held_.size(); }
  // Makes room for `files` more files at once: a new vault's hundreds of
  // thousands would otherwise leave the list up to twice their size.
  void reserve(std::size_t files);

  // Each blob's bytes, in the order added.
  std::vector<std::string_view> blobs() const;
  // The blobs as `git fast-import` reads them.
  std::string fast_import_text() const;

  struct Held {
    std::string file;  // the full path, lexically normal
    std::size_t offset = 0;
    std::size_t bytes = 0;
    std::optional<GitFileStat> stat;
    std::size_t chunk = 0;  // which of the stream's texts holds the bytes
    std::optional<GitObjectId> id;      // the blob's name, when packed ahead
    std::optional<GitPackEntry> entry;  // its pack entry, when packed ahead
  };
  // Each file held, in the order added.
  const std::vector<Held>& held() const { return held_; }
  // Empty once the bytes were given back (see pack_ahead()).
  std::string_view bytes_of(const Held& held) const {
    if (given_back(held)) return {};
    return std::string_view(chunks_[held.chunk]).substr(held.offset, held.bytes);
  }
  bool given_back(const Held& held) const { return chunk_states_[held.chunk].given_back; }

 private:
  // The bytes in texts of a few MiB each, never moved once written: a
  // single text grown to tens of MiB would copy itself at every doubling.
  static constexpr std::size_t kChunkBytes = std::size_t{4} << 20;
  std::vector<std::string> chunks_;
  struct ChunkState {
    std::size_t waiting = 0;   // kept, not yet held
    bool all_packed = true;    // each kept blob has its pack entry
    bool given_back = false;
  };
  std::vector<ChunkState> chunk_states_;  // one per text of chunks_
  void give_back_done_chunks(std::size_t chunk);
  std::vector<std::string> entry_chunks_;  // the pack entries, never moved either
  struct Packer;
  std::shared_ptr<Packer> packer_;  // set by pack_ahead()
  struct Spill;
  std::shared_ptr<Spill> spill_;  // set by pack_ahead() given a folder
  std::uint64_t total_bytes_ = 0;
  std::vector<Held> held_;
  // The hash of each held file's full path -> its held_ index: the paths
  // themselves are only in held_, not copied once more per file.
  std::unordered_multimap<std::size_t, std::size_t> files_;
  std::optional<std::size_t> index_of(std::string_view file) const;
};

}  // namespace corvane
