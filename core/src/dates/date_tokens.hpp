#pragma once
// Whether a word may belong to a date at all.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A day of the month as written: an optional "+", ASCII digits, 1 to 31.
std::optional<std::uint8_t> parse_day_number(std::string_view word);

// The word without the dots at its end ("marca." → "marca", "XII.." → "XII").
std::string_view strip_trailing_dots(std::string_view word);
// The letters and digits of a word, upper-cased ("p.n.e." → "PNE").
std::string alnum_upper(std::string_view word);
// `words` is a sorted list of lower-case words (the qualifier vocabulary).
bool is_date_token(std::string_view word, const std::vector<std::string>& words);

}  // namespace corvane
