#pragma once
// Event helpers of a union record: setting the date and place of one kind of
// union event from typed texts, and the same-fact test of row events.
#include <optional>
#include <string_view>

#include "model/records.hpp"

namespace corvane {

// Sets the date and place of the family's first event of `kind`; creates the
// event when needed and drops a bare one that lost both.
void set_family_event(Family& family, EventKind kind, std::string_view date_text, std::string_view place_text,
                      const std::optional<PlaceRef>& place_link);

// Equal kinds; for "other" events also equal event types.
bool same_event_kind(const Event& a, const Event& b);

}  // namespace corvane
