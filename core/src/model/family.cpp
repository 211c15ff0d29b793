/*
 * Applies typed texts to one kind of union event and tells whether two events state the same kind
 * of fact. An edit settles the new date and place first, then clears, updates or appends, so the
 * other fields of an existing event survive.
 */
#include "model/family.hpp"

#include <algorithm>

#include "dates/stored_form.hpp"
#include "text.hpp"

namespace corvane {

void set_family_event(Family& family, EventKind kind, std::string_view date_text, std::string_view place_text,
                      const std::optional<PlaceRef>& place_link) {
  auto it = std::find_if(family.events.begin(), family.events.end(), [&](const Event& e) { return e.kind == kind; });
  std::optional<PlaceRef> previous;
  if (it != family.events.end()) previous = it->place;

  std::optional<std::string> date;
  if (std::string stored = normalize_date_text(date_text); !stored.empty()) date = std::move(stored);

  std::optional<PlaceRef> place;
  std::string_view trimmed = text::trim(place_text);
  if (!trimmed.empty()) {
    // The passed link goes before the event's previous one, and its text must equal the typed text
    // once both are trimmed. With a link for "Paris" and "Lyon" typed, the place becomes plain
    // text.
    const std::optional<PlaceRef>& reference = place_link ? place_link : previous;
    if (reference && text::trim(reference->text) == trimmed) {
      place = *reference;
    } else {
      place = PlaceRef{std::nullopt, std::string(trimmed)};
    }
  }

  if (!date && !place) {
    if (it == family.events.end()) return;
    // Emptying the date and place removes an event that held nothing else;
    // one that holds more (a type, a value, a note, sources...) stays.
    const bool had_date_or_place = it->date || it->place;
    it->date.reset();
    it->place.reset();
    Event bare;
    bare.kind = kind;
    // Compared after the reset, so that whatever else the event holds keeps it in the list.
    if (had_date_or_place && *it == bare) family.events.erase(it);
    return;
  }
  if (it != family.events.end()) {
    it->date = std::move(date);
    it->place = std::move(place);
    return;
  }
  Event e;
  e.kind = kind;
  e.date = std::move(date);
  e.place = std::move(place);
  family.events.push_back(std::move(e));
}

bool same_event_kind(const Event& a, const Event& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == EventKind::Other) return a.event_type == b.event_type;
  return true;
}

}  // namespace corvane
