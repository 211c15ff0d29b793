#pragma once
// A pack of blobs written by the program itself, for the first commit of a
// vault of many notes: `git fast-import` compresses each of tens of
// thousands of small blobs through zlib, where a compressor made for whole
// small buffers does it in a fraction of the time, as small. The pack and
// its index are git's own formats (version 2, SHA-1 object names); git
// reads them as any pack it wrote.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// The object name git gives a blob of `bytes`, fed to `sha`.
std::optional<GitObjectId> git_blob_id(Sha1& sha, std::string_view bytes);
std::optional<GitObjectId> git_blob_id(std::string_view bytes);
std::string git_object_hex(const GitObjectId& id);

struct GitBlobPack {
  std::string pack;   // "pack-<name>.pack"'s bytes
  std::string index;  // "pack-<name>.idx"'s bytes
  std::string name;   // the pack's checksum in hex
  std::size_t objects = 0;
};

// One pack of `blobs`, each stored once however often it occurs; empty
// (no objects) when there are none or the compressor or digest failed.
GitBlobPack pack_git_blobs(std::span<const std::string_view> blobs);

}  // namespace corvane
