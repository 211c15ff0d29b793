#pragma once
// Word-level readers shared by every date reader: English/GEDCOM and Polish
// month names, upper-case Roman months, small lower-case Roman numerals.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// "MAR", "March", "marca", "Października." ... → 1-12.
std::optional<std::uint8_t> parse_month_name(std::string_view word);
// "I" .. "XII" (upper case only, trailing dots ignored) → 1-12.
std::optional<std::uint8_t> parse_roman_month(std::string_view word);
// "i", "v", "x" with the subtractive rule; values 1-30 only.
std::optional<std::uint32_t> parse_lower_roman(std::string_view text);

}  // namespace corvane
