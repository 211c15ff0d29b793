#pragma once

#include <cstdint>

namespace corvane::dates {

// Floor division and modulo: years before the common era must reckon like
// the years after it, which C++'s truncating / and % do not.
constexpr std::int64_t fdiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
constexpr std::int64_t fmod(std::int64_t a, std::int64_t b) { return a - fdiv(a, b) * b; }

}  // namespace corvane::dates
