#pragma once
// A pack of blobs written by the program itself, for the first commit of a
// vault of many notes: `git fast-import` spends most of its time starting a
// fresh compressor for each of tens of thousands of small blobs, where one
// compressor reset per blob does the same work. The pack and its index are
// git's own formats (version 2, SHA-1 object names); git reads them as any
// pack it wrote.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvane {

using GitObjectId = std::array<std::uint8_t, 20>;

// SHA-1, fed in pieces.
class Sha1 {
 public:
  Sha1();
  void update(std::string_view bytes);
  GitObjectId finish();

 private:
  void block(const std::uint8_t* p);
  std::array<std::uint32_t, 5> h_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t used_ = 0;
  std::uint64_t length_ = 0;
};

// The object name git gives a blob of `bytes`.
GitObjectId git_blob_id(std::string_view bytes);
std::string git_object_hex(const GitObjectId& id);

struct GitBlobPack {
  std::string pack;   // "pack-<name>.pack"'s bytes
  std::string index;  // "pack-<name>.idx"'s bytes
  std::string name;   // the pack's checksum in hex
  std::size_t objects = 0;
};

// One pack of `blobs`, each stored once however often it occurs; empty
// (no objects) when there are none.
GitBlobPack pack_git_blobs(std::span<const std::string_view> blobs);

}  // namespace corvane
