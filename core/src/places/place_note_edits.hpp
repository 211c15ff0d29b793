#pragma once
// Edits of the two place facts that live in front-matter keys the place
// record has no field for: `within` (the text of the place that contains
// this one) and `on_map` (false keeps the place off the map), and of the
// coordinates that go with them. They work on a note's text and change
// only the lines of the keys they set or remove: every other byte of the
// note, comments and key order included, stays as it was.
#include <optional>
#include <string>
#include <string_view>

#include "model/coord_source.hpp"
#include "result.hpp"

namespace corvane::place_note {

// The note's `within` text (under any tag), trimmed of white space; none
// when the key is absent, is not a text or is blank, or when the front
// matter cannot be read.
std::optional<std::string> within(std::string_view note);

// The edits fail only when the note has no front-matter block, the block
// does not read as YAML, or it is not a mapping of one key per line at the
// left margin; the note is then to be left as it is.

// Sets `within` to the text trimmed, or removes it when the text is absent
// or blank.
Result<std::string> set_within(std::string_view note, std::optional<std::string_view> within);
// true: `on_map: false`; false: no `on_map` key.
Result<std::string> set_off_map(std::string_view note, bool off_map);
// Sets `lat`, `lon` and `source`, and removes `within` and `on_map`.
Result<std::string> set_coordinates(std::string_view note, double lat, double lon, CoordSource source);
// As set_coordinates with the source geonames, then set_within.
Result<std::string> set_geonames_coordinates(std::string_view note, std::optional<std::string_view> within,
                                             double lat, double lon);

}  // namespace corvane::place_note

namespace corvane {

// A copy of the text when it is a place-note id: "L" and one or more ASCII
// digits, nothing else (no trimming, no sign).
std::optional<std::string> parse_place_id(std::string_view text);

}  // namespace corvane
