/*
 * Turns objects held in memory into a git pack and its index, either as one string or as a list of
 * pieces that point at entries made beforehand. pack_git_objects does the main work: it names and
 * deduplicates the objects, lays out their entries while noting offset and CRC, digests the
 * result, then sorts the records to write the index. GitPackEntryWriter makes the entries that the
 * caller has not supplied, and Sha1 is restarted by finish, so one instance serves a series of
 * digests. Failure comes back as a pack with zero objects or an empty optional, not as an
 * exception thrown here.
 */
#include "vault/git_pack.hpp"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include <openssl/evp.h>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <zlib.h>

#include "vault/git_deflate.hpp"

namespace corvane {

namespace {

void put_be32(std::string& out, std::uint32_t v) { append_be32(out, v); }
void put_id(std::string& out, const GitObjectId& id) { append_object_id(out, id); }

// The first bytes of a SHA-1 digest are already evenly spread, so they serve as the hash without
// further mixing. memcpy avoids an unaligned read from the byte array.
struct GitIdHash {
  std::size_t operator()(const GitObjectId& id) const noexcept {
    std::size_t h;
    std::memcpy(&h, id.data(), sizeof h);
    return h;
  }
};

// Objects up to this size are compressed with deflate's fixed codes.
constexpr std::size_t kSmallObjectBytes = 64 * 1024;

// What the index needs to know of one distinct object. The offset counts from the start of the
// whole pack, and the CRC covers the entry as stored, header included.
struct PackedBlob {
  GitObjectId id;
  std::uint32_t crc = 0;
  std::uint64_t offset = 0;
};

// The object's header in a pack: its type (three bits) and its size, seven
// bits a byte after the first four.
void put_object_header(std::string& out, GitObjectType type, std::uint64_t size) {
  // The size goes out lowest bits first, and the high bit of a byte says that another follows. A
  // blob of 300 bytes (0x12C) starts as 0x3C, type 3 and low bits 0xC; 18 remains, so the output
  // is 0xBC 0x12. An empty blob is the single byte 0x30.
  unsigned char byte = static_cast<unsigned char>((static_cast<unsigned>(type) << 4) | (size & 0x0F));
  size >>= 4;
  while (size != 0) {
    out.push_back(static_cast<char>(byte | 0x80));
    byte = static_cast<unsigned char>(size & 0x7F);
    size >>= 7;
  }
  out.push_back(static_cast<char>(byte));
}

}  // namespace

void append_be32(std::string& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out.append(bytes, 4);
}

void append_object_id(std::string& out, const GitObjectId& id) {
  out.append(reinterpret_cast<const char*>(id.data()), id.size());
}

Sha1::Sha1() : ctx_(EVP_MD_CTX_new()) {
  failed_ = ctx_ == nullptr || EVP_DigestInit_ex(ctx_, EVP_sha1(), nullptr) != 1;
}

Sha1::~Sha1() { EVP_MD_CTX_free(ctx_); }

// After a failure further input is ignored until finish reports it, so callers need to check
// finish alone.
void Sha1::update(std::string_view bytes) {
  if (!failed_ && EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()) != 1) failed_ = true;
}

std::optional<GitObjectId> Sha1::finish() {
  GitObjectId id{};
  unsigned int size = 0;
  const bool done = !failed_ && EVP_DigestFinal_ex(ctx_, id.data(), &size) == 1 && size == id.size();
  // The context is restarted even when this digest failed, so one failure does not carry over into
  // the next digest.
  failed_ = ctx_ == nullptr || EVP_DigestInit_ex(ctx_, EVP_sha1(), nullptr) != 1;
  if (!done) return std::nullopt;
  return id;
}

std::string_view git_object_type_name(GitObjectType type) {
  switch (type) {
    case GitObjectType::Commit: return "commit";
    case GitObjectType::Tree: return "tree";
    case GitObjectType::Blob: return "blob";
  }
  return "blob";
}

// The digest covers the type name, a space, the decimal size and a NUL before the content: 5 bytes
// of blob are preceded by the 7 bytes of "blob 5" and its NUL. The longest name and a 20-digit
// size still fit the 32-byte buffer. `sha` must hold no unfinished input, which would otherwise
// become part of the name.
std::optional<GitObjectId> git_object_id(Sha1& sha, GitObjectType type, std::string_view bytes) {
  char header[32];
  const std::string_view name = git_object_type_name(type);
  std::memcpy(header, name.data(), name.size());
  header[name.size()] = ' ';
  char* end = std::to_chars(header + name.size() + 1, header + sizeof header - 1, bytes.size()).ptr;
  *end = '\0';
  sha.update(std::string_view(header, static_cast<std::size_t>(end - header) + 1));  // with its NUL
  sha.update(bytes);
  return sha.finish();
}

std::optional<GitObjectId> git_blob_id(Sha1& sha, std::string_view bytes) {
  return git_object_id(sha, GitObjectType::Blob, bytes);
}

std::optional<GitObjectId> git_blob_id(std::string_view bytes) {
  Sha1 sha;
  return git_blob_id(sha, bytes);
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

struct GitPackEntryWriter::Streams {
  SmallDeflater small;
  z_stream stream{};
  bool ready = false;
  // deflateEnd may run only on a stream that deflateInit set up, which happens at the first large
  // object, if there is one.
  ~Streams() {
    if (ready) deflateEnd(&stream);
  }
};

GitPackEntryWriter::GitPackEntryWriter() : streams_(std::make_unique<Streams>()) {}
GitPackEntryWriter::~GitPackEntryWriter() = default;

// `bytes` must not be a view into `out`, since growing `out` can move its storage while the input
// is still being read.
std::optional<std::uint32_t> GitPackEntryWriter::append(GitObjectType type, std::string_view bytes, std::string& out) {
  const std::size_t start = out.size();
  put_object_header(out, type, bytes.size());
  const std::size_t header_end = out.size();
  if (bytes.size() <= kSmallObjectBytes) {
    streams_->small.compress(bytes, out);
  } else {
    // One zlib stream, reset between objects, at its fastest level, which
    // packs notes about as small as the default level in a fraction of its
    // time. zlib counts one call's bytes in 32 bits: a larger object fails.
    z_stream& stream = streams_->stream;
    // Cuts off the object header as well, so a failed call leaves no partial entry behind.
    auto failed = [&] {
      out.resize(start);
      return std::nullopt;
    };
    if (!streams_->ready) {
      if (deflateInit(&stream, 1) != Z_OK) return failed();
      streams_->ready = true;
    }
    if (bytes.size() > 0xFFFF0000u || deflateReset(&stream) != Z_OK) return failed();
    // deflateBound gives the worst-case size for this stream's settings, so a single deflate call
    // with Z_FINISH can complete. The surplus is trimmed once total_out is known.
    out.resize(header_end + deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + header_end);
    stream.avail_out = static_cast<uInt>(out.size() - header_end);
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return failed();
    out.resize(header_end + stream.total_out);
  }
  // The CRC is taken over the header and the compressed bytes, not the original content, because
  // the index records it for the entry as it lies in the pack.
  return static_cast<std::uint32_t>(
      crc32_z(0L, reinterpret_cast<const Bytef*>(out.data() + start), out.size() - start));
}

GitBlobPack pack_git_blobs(std::span<const std::string_view> blobs) {
  std::vector<GitPackObject> objects;
  objects.reserve(blobs.size());
  for (std::string_view blob : blobs) objects.push_back(GitPackObject{GitObjectType::Blob, blob, std::nullopt, std::nullopt});
  return pack_git_objects(objects);
}

// pread leaves the descriptor's own file position alone. A short read is continued from where it
// stopped; reaching the end of the file before `size` bytes counts as failure, and `out` is cut
// back to its former length.
bool read_file_range(int file, std::uint64_t at, std::size_t size, std::string& out) {
#ifdef _WIN32
  (void)file;
  (void)at;
  (void)size;
  (void)out;
  return false;
#else
  const std::size_t start = out.size();
  out.resize(start + size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(file, out.data() + start + done, size - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.resize(start);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
#endif
}

bool GitBlobPack::for_each_run(const std::function<bool(std::string_view)>& each) const {
  if (pieces.empty()) return each(pack);
  // Pieces of one file that follow each other there are read as one run,
  // a few MiB at a time.
  constexpr std::size_t kReadBytes = std::size_t{4} << 20;
  std::string buffer;
  int file = -1;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  // Hands over the pending file range from..to in chunks; an empty range does nothing, so it can
  // be called before any file piece was seen.
  auto read_out = [&]() -> bool {
    while (from < to) {
      const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, kReadBytes));
      buffer.clear();
      if (!read_file_range(file, from, size, buffer) || !each(buffer)) return false;
      from += size;
    }
    file = -1;
    return true;
  };
  for (const GitPackPiece& piece : pieces) {
    if (piece.file >= 0) {
      // Extends the pending run when this piece starts exactly where it ends: pieces at 100 with
      // size 50 and at 150 with size 30 become one run from 100 to 180. A gap or another file ends
      // the run.
      if (file == piece.file && to == piece.at) {
        to += piece.size;
        continue;
      }
      if (!read_out()) return false;
      file = piece.file;
      from = piece.at;
      to = piece.at + piece.size;
      continue;
    }
    // The pending file run precedes this in-memory piece in the pack, so it must go out first to
    // keep the byte order.
    if (!read_out()) return false;
    if (!each(piece.given.data() ? piece.given : std::string_view(pack).substr(piece.at, piece.size))) return false;
  }
  return read_out();
}

// A supplied id or entry is used as given, without being checked against the object's bytes. For
// duplicates the first occurrence wins, along with its entry.
GitBlobPack pack_git_objects(std::span<const GitPackObject> objects, bool in_pieces) {
  GitBlobPack out;
  std::vector<PackedBlob> packed;
  std::vector<const GitPackObject*> kept;
  {
    std::unordered_set<GitObjectId, GitIdHash> seen;
    seen.reserve(objects.size());
    packed.reserve(objects.size());
    kept.reserve(objects.size());
    Sha1 sha;
    for (const GitPackObject& object : objects) {
      std::optional<GitObjectId> id = object.id ? object.id : git_object_id(sha, object.type, object.bytes);
      if (!id) return out;
      // packed and kept grow together, so the same position in both means the same object until
      // packed is sorted for the index.
      if (!seen.insert(*id).second) continue;
      packed.push_back(PackedBlob{*id});
      kept.push_back(&object);
    }
  }
  out.objects = packed.size();
  if (packed.empty()) return out;

  std::size_t total = 0;
  // The sum is halved in the reservation below, on the guess that raw bytes shrink to half.
  // Finished entries are doubled here to count in full: 1000 raw bytes reserve 500, an entry of
  // 300 reserves 300. In pieces, finished entries are not copied and need no room.
  for (const GitPackObject* object : kept)
    if (!in_pieces || !object->entry) total += object->entry ? 2 * object->entry->length() : object->bytes.size();
  std::string& pack = out.pack;
  pack.reserve(total / 2 + 32 * kept.size() + 64);
  pack.append("PACK");
  put_be32(pack, 2);
  put_be32(pack, static_cast<std::uint32_t>(packed.size()));

  // In pieces, the pack's own bytes since the last entry given are one
  // piece, put before the next given one (and at the end).
  std::uint64_t offset = pack.size();  // where the next entry starts in the whole pack
  std::size_t own_from = 0;           // the first own byte not yet in a piece
  // Own pieces are recorded as position and size rather than as views, because `pack` is still
  // growing and may move.
  auto own_piece = [&] {
    if (pack.size() > own_from) out.pieces.push_back(GitPackPiece{{}, own_from, pack.size() - own_from});
    own_from = pack.size();
  };
  GitPackEntryWriter entries;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    PackedBlob& entry = packed[i];
    // Taken from the running offset, not from pack.size(), which in pieces leaves out the entries
    // that stay with the caller.
    entry.offset = offset;
    if (const auto& ahead = kept[i]->entry) {
      if (in_pieces) {
        own_piece();
        if (ahead->file >= 0) {
          out.pieces.push_back(GitPackPiece{{}, ahead->at, ahead->size, ahead->file});
        } else {
          out.pieces.push_back(GitPackPiece{ahead->bytes, 0, ahead->bytes.size()});
        }
      } else if (ahead->file >= 0) {
        if (!read_file_range(ahead->file, ahead->at, ahead->size, pack)) return GitBlobPack{};
      } else {
        pack += ahead->bytes;
      }
      offset += ahead->length();
      entry.crc = ahead->crc;
      continue;
    }
    const std::size_t before = pack.size();
    const std::optional<std::uint32_t> crc = entries.append(kept[i]->type, kept[i]->bytes, pack);
    // out.objects is already set by now, so a fresh empty pack is returned to make the failure
    // visible as zero objects.
    if (!crc) return GitBlobPack{};
    offset += pack.size() - before;
    entry.crc = *crc;
  }
  Sha1 sha;
  if (in_pieces) {
    // The text still pending must become a piece before the digest, or for_each_run would pass
    // over it.
    own_piece();
    if (!out.for_each_run([&](std::string_view run) {
          sha.update(run);
          return true;
        }))
      return GitBlobPack{};
  } else {
    sha.update(pack);
  }
  const std::optional<GitObjectId> pack_id = sha.finish();
  if (!pack_id) return GitBlobPack{};
  // The pack ends with the digest of everything before it, so it is appended after hashing; in
  // pieces these 20 bytes become the last piece.
  put_id(pack, *pack_id);
  if (in_pieces) own_piece();
  out.name = git_object_hex(*pack_id);

  // The index: a fan-out table by first byte, the names in order, their
  // CRCs, their offsets (past 2 GiB through a table of 8-byte offsets).
  std::sort(packed.begin(), packed.end(), [](const PackedBlob& a, const PackedBlob& b) { return a.id < b.id; });
  std::string& index = out.index;
  // Each object takes 28 bytes: 20 of name, 4 of CRC and 4 of offset. The 1100 covers the 8-byte
  // header and the 1024-byte fan-out table, the 40 the two closing digests.
  index.reserve(1100 + packed.size() * 28 + 40);
  index.append("\377tOc", 4);
  put_be32(index, 2);
  std::size_t at = 0;
  // Slot n holds how many names have a first byte of at most n, which relies on the sorted order.
  // With first bytes 00, 02 and 02 the slots run 1, 1, 3, 3 and so on, so names starting with 02
  // lie at positions 1 and 2, and the last slot is the total.
  for (int first = 0; first < 256; ++first) {
    while (at < packed.size() && packed[at].id[0] <= first) ++at;
    put_be32(index, static_cast<std::uint32_t>(at));
  }
  for (const PackedBlob& b : packed) put_id(index, b.id);
  for (const PackedBlob& b : packed) put_be32(index, b.crc);
  std::vector<std::uint64_t> large;
  for (const PackedBlob& b : packed) {
    // An offset below 2^31 is stored directly. A larger one stores its position in the 8-byte
    // table with the top bit set: the first such object gets 0x80000000, the second 0x80000001.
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
  put_id(index, *pack_id);
  // Digests the index so far, including the pack's checksum just added, which ties the index to
  // this pack.
  sha.update(index);
  const std::optional<GitObjectId> index_id = sha.finish();
  if (!index_id) return GitBlobPack{};
  put_id(index, *index_id);
  return out;
}

}  // namespace corvane
