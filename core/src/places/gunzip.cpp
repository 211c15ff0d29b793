/*
 * Unpacks gzip data in memory into one string, and for embedded assets also checks that the result
 * is UTF-8. The output buffer starts at the size the data claims and doubles when full; `written`
 * tracks how much of it is real. Input goes in by chunks, and the decoder is reset at the end of a
 * member while input remains. Failures come back as an error Result, with the zlib stream released
 * first.
 */
#include "places/gunzip.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>
#include <zlib.h>

#include "assets.hpp"
#include "text.hpp"

namespace corvane {

namespace {

constexpr std::size_t kInputChunk = 32 * 1024;

// The size the last member gives for itself (its trailer's ISIZE field), a
// hint for reserving the output once.
std::size_t size_hint(std::string_view compressed) {
  // A gzip member has at least a 10-byte header and an 8-byte trailer, so shorter input has no
  // size field to read.
  if (compressed.size() < 18) return 0;
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(compressed[i])); };
  std::size_t n = compressed.size();
  // The field is little-endian: bytes 00 10 00 00 give 4096. It covers only the last member,
  // modulo 2^32, so gunzip must still be able to grow.
  return b(n - 4) | (b(n - 3) << 8) | (b(n - 2) << 16) | (b(n - 1) << 24);
}

// Grows `s` to `n` bytes without filling the new bytes: inflate writes them.
void grow_uninitialised(std::string& s, std::size_t n) {
  s.resize_and_overwrite(n, [](char*, std::size_t size) { return size; });
}

}  // namespace

Result<std::string> gunzip(std::string_view compressed) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip wrapper.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return fail("cannot start gzip decompression");
  std::string out;
  grow_uninitialised(out, std::max<std::size_t>(size_hint(compressed), 4096));
  std::size_t written = 0;
  std::size_t fed = 0;
  int status = Z_OK;
  while (true) {
    if (stream.avail_in == 0 && fed < compressed.size()) {
      std::size_t chunk = std::min(kInputChunk, compressed.size() - fed);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data() + fed));
      stream.avail_in = static_cast<uInt>(chunk);
      fed += chunk;
    }
    // Growing before each call keeps avail_out above zero, so inflate is never stalled by a full
    // buffer.
    if (written == out.size()) grow_uninitialised(out, out.size() * 2);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
    // zlib counts room in a 32-bit type; the cap keeps a larger remainder from being cut off in
    // the conversion.
    stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - written, 1u << 30));
    std::size_t room = stream.avail_out;
    status = inflate(&stream, Z_NO_FLUSH);
    written += room - stream.avail_out;
    if (status == Z_STREAM_END) {
      // Another member may follow.
      if (stream.avail_in == 0 && fed == compressed.size()) break;
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    // No progress with all input used means the data stopped inside a member; empty input ends
    // here too.
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && fed == compressed.size()) break;
    if (status != Z_OK && status != Z_BUF_ERROR) break;
  }
  std::string message = stream.msg ? stream.msg : "";
  inflateEnd(&stream);
  if (status != Z_STREAM_END) {
    if (status == Z_OK || status == Z_BUF_ERROR) return fail("gzip data ends too early");
    return fail(fmt::format("damaged gzip data: {}", message.empty() ? "inflate failed" : message));
  }
  // Cuts off the tail that was reserved but never written.
  out.resize(written);
  return out;
}

Result<std::string> gunzip_embedded_text(std::string_view asset_path) {
  auto bytes = assets::embedded_asset(asset_path);
  if (!bytes) return fail(fmt::format("no embedded asset {}", asset_path));
  auto text = gunzip(*bytes);
  if (!text) return text;
  if (auto bad = text::find_utf8_error(*text)) return fail(fmt::format("{}: {}", asset_path, bad->message()));
  return text;
}

}  // namespace corvane
