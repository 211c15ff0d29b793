#pragma once
// A pack of blobs written by the program itself, for the first commit of a
// vault of many notes: `git fast-import` compresses each of tens of
// thousands of small blobs through zlib, where a compressor made for whole
// small buffers does it in a fraction of the time, as small. The pack and
// its index are git's own formats (version 2, SHA-1 object names); git
// reads them as any pack it wrote.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct evp_md_ctx_st;

namespace corvane {

using GitObjectId = std::array<std::uint8_t, 20>;

// SHA-1 (the system's crypto library's), fed in pieces; nothing when the
// library fails.
class Sha1 {
 public:
  Sha1();
  ~Sha1();
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;
  void update(std::string_view bytes);
  // The digest of everything fed since the start or the last finish; the
  // next update starts a new one.
  std::optional<GitObjectId> finish();

 private:
  evp_md_ctx_st* ctx_;
  bool failed_ = false;
};

// Git's object types, by their number in a pack.
enum class GitObjectType : std::uint8_t { Commit = 1, Tree = 2, Blob = 3 };

// The object name git gives an object of `type` holding `bytes`, fed to `sha`.
std::optional<GitObjectId> git_object_id(Sha1& sha, GitObjectType type, std::string_view bytes);
// The object name git gives a blob of `bytes`, fed to `sha`.
std::optional<GitObjectId> git_blob_id(Sha1& sha, std::string_view bytes);
std::optional<GitObjectId> git_blob_id(std::string_view bytes);
std::string git_object_hex(const GitObjectId& id);

// `v` as four bytes, the most significant first; an object name's bytes.
void append_be32(std::string& out, std::uint32_t v);
void append_object_id(std::string& out, const GitObjectId& id);

// A run of a pack's bytes: an entry the caller made ahead (its bytes stay
// the caller's, in memory or in the caller's open file `file` from
// `at`), or else `size` bytes of the pack's own text from `at`.
struct GitPackPiece {
  std::string_view given;
  std::size_t at = 0;
  std::size_t size = 0;
  int file = -1;
};

struct GitBlobPack {
  std::string pack;   // "pack-<name>.pack"'s bytes; with `pieces`, only those made here
  std::string index;  // "pack-<name>.idx"'s bytes
  std::string name;   // the pack's checksum in hex
  std::size_t objects = 0;
  // When made in pieces: the pack's bytes in order (else empty).
  std::vector<GitPackPiece> pieces;

  // Calls `each` with the pack's bytes in order, run by run (pieces read
  // from a file come through a buffer of the call's own, contiguous ones
  // read at once); false when a read failed or `each` did.
  bool for_each_run(const std::function<bool(std::string_view)>& each) const;
};

// One pack of `blobs`, each stored once however often it occurs; empty
// (no objects) when there are none or the compressor or digest failed.
GitBlobPack pack_git_blobs(std::span<const std::string_view> blobs);

// An object's entry as a pack holds it (its header, then its compressed
// bytes) with the CRC-32 of those bytes, as the pack's index records it.
// The entry's bytes are in memory, or else (`file` set) `size` bytes of
// that open file from `at`, where its maker wrote them out.
struct GitPackEntry {
  std::string_view bytes;
  std::uint32_t crc = 0;
  int file = -1;
  std::uint64_t at = 0;
  std::uint32_t size = 0;

  std::size_t length() const { return file >= 0 ? size : bytes.size(); }
};
// Reads `size` bytes of the open file from `at` into `out` (appended);
// false when it could not.
bool read_file_range(int file, std::uint64_t at, std::size_t size, std::string& out);

// Makes objects' pack entries, the same bytes whenever and however often
// asked: small objects (notes) take deflate's fixed codes, larger ones a
// zlib stream at its fastest level.
class GitPackEntryWriter {
 public:
  GitPackEntryWriter();
  ~GitPackEntryWriter();
  GitPackEntryWriter(const GitPackEntryWriter&) = delete;
  GitPackEntryWriter& operator=(const GitPackEntryWriter&) = delete;
  // Appends the entry of an object of `type` holding `bytes` to `out` and
  // gives its CRC; nothing (and `out` as it was) when the compressor failed.
  std::optional<std::uint32_t> append(GitObjectType type, std::string_view bytes, std::string& out);

 private:
  struct Streams;
  std::unique_ptr<Streams> streams_;
};

// An object for a pack, with its name and its entry when the caller has
// already made them (the entry as GitPackEntryWriter makes it).
struct GitPackObject {
  GitObjectType type = GitObjectType::Blob;
  std::string_view bytes;
  std::optional<GitObjectId> id;
  std::optional<GitPackEntry> entry;
};
// One pack of objects of any type, each stored once. In pieces, the
// entries made ahead are not copied: the pack holds views of them, valid
// while the caller's bytes are (tens of MiB for a new vault, which a
// pack in one text would copy into memory touched for the first time).
GitBlobPack pack_git_objects(std::span<const GitPackObject> objects, bool in_pieces = false);

}  // namespace corvane
