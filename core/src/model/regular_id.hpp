#pragma once
// The number of an id spelt as the vault numbers its notes, for tables that
// find such ids by number instead of comparing their texts.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace corvane {

inline constexpr std::uint32_t kOddIdNumber = 0xFFFFFFFFu;

// The plain rule, digit by digit: the number of an id spelt "@", the
// letter, one to eight digits without a leading zero, "@", else
// kOddIdNumber. Only that spelling gives back its number's id, so a table
// by number answers for such ids with no text compared; every other
// spelling goes to a table keyed by its text.
inline std::uint32_t regular_id_number_by_digits(std::string_view id, char letter) {
  const std::size_t size = id.size();
  if (size < 4 || size > 11 || id[0] != '@' || id[1] != letter || id[size - 1] != '@' || id[2] == '0')
    return kOddIdNumber;
  std::uint32_t n = 0;
  for (std::size_t i = 2; i + 1 < size; ++i) {
    const unsigned digit = static_cast<unsigned char>(id[i]) - unsigned{'0'};
    if (digit > 9) return kOddIdNumber;
    n = n * 10 + digit;
  }
  return n;
}

// The same answer as regular_id_number_by_digits for every text. Ids of
// four to eight digits (nearly all of a large vault's) are read as one
// eight-byte word, '0'-padded in front, from two four-byte reads inside
// the digits, then checked and converted a byte lane at a time; shorter
// ones take the digit loop.
inline std::uint32_t regular_id_number(std::string_view id, char letter) {
  static_assert(std::endian::native == std::endian::little);
  const std::size_t size = id.size();
  if (size < 7 || size > 11) return regular_id_number_by_digits(id, letter);
  if (id[0] != '@' || id[1] != letter || id[size - 1] != '@' || id[2] == '0') return kOddIdNumber;
  const char* digits = id.data() + 2;
  const std::size_t count = size - 3;  // 4 to 8
  std::uint32_t head = 0, tail = 0;
  std::memcpy(&head, digits, 4);
  std::memcpy(&tail, digits + count - 4, 4);
  // The word's first text byte is its lowest: pad lanes of '0', then the
  // digits before the last four, then those four.
  const unsigned pad_bits = 8 * (8 - static_cast<unsigned>(count));  // 0 to 32
  const std::uint64_t front =
      ((std::uint64_t{head} << pad_bits) | (std::uint64_t{0x30303030} >> (32 - pad_bits))) & 0xFFFFFFFFu;
  const std::uint64_t text = front | (std::uint64_t{tail} << 32);
  // Every lane '0' to '9': its high nibble 3, and still 3 with 6 added.
  if (((text & 0xF0F0F0F0F0F0F0F0u) | (((text + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) !=
      0x3333333333333333u)
    return kOddIdNumber;
  std::uint64_t v = text & 0x0F0F0F0F0F0F0F0Fu;
  v = (v * 2561) >> 8;                                 // lane pairs: 10 * first + second
  v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;     // fours
  return static_cast<std::uint32_t>(((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32);  // all eight
}

}  // namespace corvane
