#pragma once
// The number of an id spelt as the vault numbers its notes, for tables that
// find such ids by number instead of comparing their texts.
#include <cstdint>
#include <string_view>

namespace corvane {

inline constexpr std::uint32_t kOddIdNumber = 0xFFFFFFFFu;

// The number of an id spelt "@", the letter, one to eight digits without a
// leading zero, "@", else kOddIdNumber. Only that spelling gives back its
// number's id, so a table by number answers for such ids with no text
// compared; every other spelling goes to a table keyed by its text.
inline std::uint32_t regular_id_number(std::string_view id, char letter) {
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

}  // namespace corvane
