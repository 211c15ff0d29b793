/*
 * Turns typed text into a 32-bit integer by splitting off the sign and adding up the digits in 64
 * bits.
 */
#include "typed_number.hpp"

#include "text.hpp"

namespace corvane {

std::optional<std::int32_t> parse_typed_int32(std::string_view typed) {
  std::string_view t = text::trim(typed);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    // 2147483648 still passes here because -2147483648 is valid; testing after each digit also
    // keeps long input from overflowing.
    if (magnitude > 2147483648LL) return std::nullopt;  // beyond every 32-bit value
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace corvane
