/*
 * Reads the number out of a record id, and compares place notes by name key first and then by a
 * normalised copy, so that ids and bodies that only repeat the name make no difference.
 */
#include "load/id_numbers.hpp"

#include "model/ids.hpp"
#include "model/place_name_key.hpp"
#include "text.hpp"

namespace corvane {

std::optional<std::uint64_t> parse_id_number(char letter, std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.size() > 1 && text.front() == '@' && text.back() == '@') {
    if (text == "@@") return std::nullopt;
    text = text.substr(1, text.size() - 2);
  }
  if (text.size() < 2 || text.front() != letter) return std::nullopt;
  return parse_id_digits(text.substr(1));
}

PlaceNote place_note_comparison_form(const PlaceNote& note) {
  PlaceNote copy = note;
  copy.id.clear();
  // For the name "Paris" a body of "# Paris" is dropped, so the note equals one without a body.
  if (copy.notes && text::trim(*copy.notes) == "# " + std::string(text::trim(copy.name))) copy.notes.reset();
  return copy;
}

bool place_note_is_distinct(const std::vector<PlaceNote>& identified, const PlaceNote& note) {
  if (!note.id.empty()) return true;
  const std::string key = place_name_key(note.name);
  std::optional<PlaceNote> mine;
  for (const PlaceNote& other : identified) {
    if (place_name_key(other.name) != key) continue;
    // Made at the first namesake only, then reused for the later ones.
    if (!mine) mine = place_note_comparison_form(note);
    if (place_note_comparison_form(other) == *mine) return false;
  }
  return true;
}

}  // namespace corvane
