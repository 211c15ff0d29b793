#include "vault/git_pack.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <unordered_set>
#include <vector>

#include <zlib.h>

namespace corvane {

namespace {

constexpr std::uint32_t kSha1Start[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

void put_be32(std::string& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out.append(bytes, 4);
}

void put_id(std::string& out, const GitObjectId& id) {
  out.append(reinterpret_cast<const char*>(id.data()), id.size());
}

struct GitIdHash {
  std::size_t operator()(const GitObjectId& id) const noexcept {
    std::size_t h;
    std::memcpy(&h, id.data(), sizeof h);
    return h;
  }
};

struct PackedBlob {
  GitObjectId id;
  std::uint32_t crc = 0;
  std::uint64_t offset = 0;
};

// The object's header in a pack: its type (3, a blob) and its size, seven
// bits a byte after the first four.
void put_blob_header(std::string& out, std::uint64_t size) {
  unsigned char byte = static_cast<unsigned char>(0x30 | (size & 0x0F));
  size >>= 4;
  while (size != 0) {
    out.push_back(static_cast<char>(byte | 0x80));
    byte = static_cast<unsigned char>(size & 0x7F);
    size >>= 7;
  }
  out.push_back(static_cast<char>(byte));
}

}  // namespace

Sha1::Sha1() { std::copy(std::begin(kSha1Start), std::end(kSha1Start), h_.begin()); }

void Sha1::block(const std::uint8_t* p) {
  std::uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = (std::uint32_t{p[4 * i]} << 24) | (std::uint32_t{p[4 * i + 1]} << 16) |
           (std::uint32_t{p[4 * i + 2]} << 8) | std::uint32_t{p[4 * i + 3]};
  for (int i = 16; i < 80; ++i) w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    const std::uint32_t t = std::rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = t;
  }
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
}

void Sha1::update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t n = bytes.size();
  length_ += n;
  if (used_ != 0) {
    const std::size_t take = std::min(n, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, p, take);
    used_ += take;
    p += take;
    n -= take;
    if (used_ < buffer_.size()) return;
    block(buffer_.data());
    used_ = 0;
  }
  for (; n >= 64; p += 64, n -= 64) block(p);
  std::memcpy(buffer_.data(), p, n);
  used_ = n;
}

GitObjectId Sha1::finish() {
  const std::uint64_t bits = length_ * 8;
  buffer_[used_++] = 0x80;
  if (used_ > 56) {
    std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(used_), buffer_.end(), 0);
    block(buffer_.data());
    used_ = 0;
  }
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(used_), buffer_.begin() + 56, 0);
  for (int i = 0; i < 8; ++i) buffer_[56 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  block(buffer_.data());
  GitObjectId id;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) id[static_cast<std::size_t>(4 * i + j)] = static_cast<std::uint8_t>(h_[i] >> (24 - 8 * j));
  return id;
}

GitObjectId git_blob_id(std::string_view bytes) {
  char header[32] = "blob ";
  char* end = std::to_chars(header + 5, header + sizeof header - 1, bytes.size()).ptr;
  *end = '\0';
  Sha1 sha;
  sha.update(std::string_view(header, static_cast<std::size_t>(end - header) + 1));  // with its NUL
  sha.update(bytes);
  return sha.finish();
}

std::string git_object_hex(const GitObjectId& id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(40);
  for (std::uint8_t b : id) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0F]);
  }
  return hex;
}

GitBlobPack pack_git_blobs(std::span<const std::string_view> blobs) {
  GitBlobPack out;
  std::vector<PackedBlob> packed;
  std::vector<std::string_view> kept;
  {
    std::unordered_set<GitObjectId, GitIdHash> seen;
    seen.reserve(blobs.size());
    packed.reserve(blobs.size());
    kept.reserve(blobs.size());
    for (std::string_view blob : blobs) {
      GitObjectId id = git_blob_id(blob);
      if (!seen.insert(id).second) continue;
      packed.push_back(PackedBlob{id});
      kept.push_back(blob);
    }
  }
  out.objects = packed.size();
  if (packed.empty()) return out;

  std::size_t total = 0;
  for (std::string_view blob : kept) total += blob.size();
  std::string& pack = out.pack;
  pack.reserve(total / 2 + 32 * kept.size() + 64);
  pack.append("PACK");
  put_be32(pack, 2);
  put_be32(pack, static_cast<std::uint32_t>(packed.size()));

  // One compressor for every blob, reset between them. A small hash table
  // (memory level 2): the notes are a few hundred bytes, and a reset clears
  // the whole table.
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 2, Z_DEFAULT_STRATEGY) != Z_OK) return GitBlobPack{};
  std::string compressed;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::string_view blob = kept[i];
    PackedBlob& entry = packed[i];
    entry.offset = pack.size();
    put_blob_header(pack, blob.size());
    deflateReset(&z);
    compressed.resize(deflateBound(&z, static_cast<uLong>(blob.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(blob.data()));
    z.avail_in = static_cast<uInt>(blob.size());
    z.next_out = reinterpret_cast<Bytef*>(compressed.data());
    z.avail_out = static_cast<uInt>(compressed.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
      deflateEnd(&z);
      return GitBlobPack{};
    }
    pack.append(compressed.data(), compressed.size() - z.avail_out);
    entry.crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(pack.data() + entry.offset), static_cast<uInt>(pack.size() - entry.offset)));
  }
  deflateEnd(&z);
  Sha1 pack_sha;
  pack_sha.update(pack);
  const GitObjectId pack_id = pack_sha.finish();
  put_id(pack, pack_id);
  out.name = git_object_hex(pack_id);

  // The index: a fan-out table by first byte, the names in order, their
  // CRCs, their offsets (past 2 GiB through a table of 8-byte offsets).
  std::sort(packed.begin(), packed.end(), [](const PackedBlob& a, const PackedBlob& b) { return a.id < b.id; });
  std::string& index = out.index;
  index.reserve(1100 + packed.size() * 28 + 40);
  index.append("\377tOc", 4);
  put_be32(index, 2);
  std::size_t at = 0;
  for (int first = 0; first < 256; ++first) {
    while (at < packed.size() && packed[at].id[0] <= first) ++at;
    put_be32(index, static_cast<std::uint32_t>(at));
  }
  for (const PackedBlob& b : packed) put_id(index, b.id);
  for (const PackedBlob& b : packed) put_be32(index, b.crc);
  std::vector<std::uint64_t> large;
  for (const PackedBlob& b : packed) {
    if (b.offset < 0x80000000u) {
      put_be32(index, static_cast<std::uint32_t>(b.offset));
    } else {
      put_be32(index, 0x80000000u | static_cast<std::uint32_t>(large.size()));
      large.push_back(b.offset);
    }
  }
  for (std::uint64_t offset : large) {
    put_be32(index, static_cast<std::uint32_t>(offset >> 32));
    put_be32(index, static_cast<std::uint32_t>(offset));
  }
  put_id(index, pack_id);
  Sha1 index_sha;
  index_sha.update(index);
  put_id(index, index_sha.finish());
  return out;
}

}  // namespace corvane
