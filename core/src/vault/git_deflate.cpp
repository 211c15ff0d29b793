#include "vault/git_deflate.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <zlib.h>

namespace corvane {

namespace {

constexpr int kHashBits = 13;
constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMostMatch = 258;

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                         33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

std::uint32_t reversed(std::uint32_t code, int length) {
  std::uint32_t out = 0;
  for (int i = 0; i < length; ++i) {
    out = (out << 1) | (code & 1);
    code >>= 1;
  }
  return out;
}

// Deflate's fixed codes for the 288 literal and length symbols, each
// already reversed for the stream's bit order.
struct FixedCodes {
  std::array<std::uint16_t, 288> code{};
  std::array<std::uint8_t, 288> bits{};
  std::array<std::uint8_t, kMostMatch + 1> length_symbol{};  // index into kLengthBase
  std::array<std::uint8_t, kWindow + 1> distance_symbol{};   // index into kDistanceBase
  std::array<std::uint8_t, 30> distance_code{};              // each distance symbol's 5 bits, reversed
  FixedCodes() {
    for (int s = 0; s < 288; ++s) {
      int length = 0;
      std::uint32_t c = 0;
      if (s < 144) {
        length = 8, c = 0x30 + s;
      } else if (s < 256) {
        length = 9, c = 0x190 + (s - 144);
      } else if (s < 280) {
        length = 7, c = s - 256;
      } else {
        length = 8, c = 0xC0 + (s - 280);
      }
      code[s] = static_cast<std::uint16_t>(reversed(c, length));
      bits[s] = static_cast<std::uint8_t>(length);
    }
    std::size_t symbol = 0;
    for (std::size_t len = 3; len <= kMostMatch; ++len) {
      while (symbol + 1 < kLengthBase.size() && kLengthBase[symbol + 1] <= len) ++symbol;
      length_symbol[len] = static_cast<std::uint8_t>(symbol);
    }
    symbol = 0;
    for (std::size_t distance = 1; distance <= kWindow; ++distance) {
      while (symbol + 1 < kDistanceBase.size() && kDistanceBase[symbol + 1] <= distance) ++symbol;
      distance_symbol[distance] = static_cast<std::uint8_t>(symbol);
    }
    for (std::uint32_t d = 0; d < distance_code.size(); ++d)
      distance_code[d] = static_cast<std::uint8_t>(reversed(d, 5));
  }
};

const FixedCodes& fixed_codes() {
  static const FixedCodes codes;
  return codes;
}

// Bits into room the caller made: at most 32 are put at once, and four
// whole bytes go out as soon as they are complete.
class Bits {
 public:
  explicit Bits(char* at) : at_(at) {}
  void put(std::uint32_t value, int count) {
    held_ |= static_cast<std::uint64_t>(value) << count_;
    count_ += count;
    if (count_ >= 32) {
      const auto word = static_cast<std::uint32_t>(held_);
      for (int k = 0; k < 4; ++k) at_[k] = static_cast<char>((word >> (8 * k)) & 0xFF);
      at_ += 4;
      held_ >>= 32;
      count_ -= 32;
    }
  }
  // Puts out the bits still held, the last byte filled with zeros; gives
  // the place after it.
  char* finish() {
    while (count_ > 0) {
      *at_++ = static_cast<char>(held_ & 0xFF);
      held_ >>= 8;
      count_ -= 8;
    }
    held_ = 0;
    count_ = 0;
    return at_;
  }

 private:
  char* at_;
  std::uint64_t held_ = 0;
  int count_ = 0;
};

std::uint32_t load32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint64_t load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// How many bytes from `a` and `b` on agree, up to `most`.
std::size_t agreeing(const unsigned char* a, const unsigned char* b, std::size_t most) {
  std::size_t length = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (length + 8 <= most) {
      const std::uint64_t differ = load64(a + length) ^ load64(b + length);
      if (differ != 0) return length + static_cast<std::size_t>(std::countr_zero(differ) / 8);
      length += 8;
    }
  }
  while (length < most && a[length] == b[length]) ++length;
  return length;
}

std::uint32_t hash_of(std::uint32_t four) { return (four * 2654435761u) >> (32 - kHashBits); }

}  // namespace

SmallDeflater::SmallDeflater() : last_(std::size_t{1} << kHashBits, 0) {}

void SmallDeflater::compress(std::string_view bytes, std::string& out) {
  const FixedCodes& codes = fixed_codes();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  // Places are counted across calls; before they would overflow, the
  // table starts afresh.
  if (static_cast<std::uint64_t>(base_) + n + 1 >= 0xFFFFFFFFull) {
    std::fill(last_.begin(), last_.end(), 0);
    base_ = 1;
  }
  out.push_back(static_cast<char>(0x78));  // deflate, a 32 KiB window
  out.push_back(static_cast<char>(0x01));  // the fastest level; the header's check
  // A literal takes at most 9 bits, a repeat of 4 or more bytes at most 31:
  // the block never takes more than 9 bits a byte and its header and end.
  const std::size_t start = out.size();
  out.resize_and_overwrite(start + n + n / 8 + 16, [&](char* room, std::size_t) {
    Bits bits(room + start);
    bits.put(0b011, 3);  // the final block, fixed codes
    auto literal = [&](unsigned char c) { bits.put(codes.code[c], codes.bits[c]); };
    std::size_t i = 0;
    while (i + 4 <= n) {
      const std::uint32_t four = load32(p + i);
      std::uint32_t& slot = last_[hash_of(four)];
      const std::uint32_t seen = slot;
      slot = base_ + static_cast<std::uint32_t>(i);
      if (seen >= base_ && base_ + i - seen <= kWindow) {
        const std::size_t from = seen - base_;
        if (load32(p + from) == four) {
          const std::size_t most = std::min(kMostMatch, n - i);
          const std::size_t length = 4 + agreeing(p + from + 4, p + i + 4, most - 4);
          // The length's code and extra bits, then the distance's, in one put (at most 31 bits).
          const std::size_t symbol = codes.length_symbol[length];
          const std::size_t distance = i - from;
          const std::size_t d = codes.distance_symbol[distance];
          std::uint32_t word = codes.code[257 + symbol];
          int count = codes.bits[257 + symbol];
          word |= static_cast<std::uint32_t>(length - kLengthBase[symbol]) << count;
          count += kLengthExtra[symbol];
          word |= static_cast<std::uint32_t>(codes.distance_code[d]) << count;
          count += 5;
          word |= static_cast<std::uint32_t>(distance - kDistanceBase[d]) << count;
          count += kDistanceExtra[d];
          bits.put(word, count);
          // The places inside the repeat are remembered too.
          for (std::size_t k = i + 1; k < i + length && k + 4 <= n; ++k)
            last_[hash_of(load32(p + k))] = base_ + static_cast<std::uint32_t>(k);
          i += length;
          continue;
        }
      }
      literal(p[i]);
      ++i;
    }
    for (; i < n; ++i) literal(p[i]);
    bits.put(codes.code[256], codes.bits[256]);  // the block's end
    return static_cast<std::size_t>(bits.finish() - room);
  });
  const std::uint32_t check = static_cast<std::uint32_t>(
      adler32_z(1L, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((check >> shift) & 0xFF));
  base_ += static_cast<std::uint32_t>(n) + 1;
}

}  // namespace corvane
