#pragma once
// The number inside a record id, and whether an id-less place note repeats
// an identified one.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "notes/note_parsers.hpp"

namespace corvane {

// "@I12@", "I12", "I+12", "I012" -> 12 for the letter 'I'; none for another
// letter, lower case, signs other than one leading "+", any other character,
// or a value above 2^64-1.
std::optional<std::uint64_t> parse_id_number(char letter, std::string_view text);

// A copy without id, and without a body that only repeats "# name".
PlaceNote place_note_comparison_form(const PlaceNote& note);
// False when `note` (without id) equals one of the identified notes.
bool place_note_is_distinct(const std::vector<PlaceNote>& identified, const PlaceNote& note);

}  // namespace corvane
