#pragma once
// The GEDCOM tag of each event kind, the records that may carry it and the
// English label it goes out with as the TYPE of an EVEN. The writer, the
// import and the merge of an imported file all read this one table, so
// that they agree on how a kind travels.
#include <string_view>

#include "model/records.hpp"

namespace corvane {

// The tag the writer gives an event kind ("EVEN" for kinds without a tag of
// their own) and whether a person's and a family's record may carry it.
std::string_view gedcom_event_tag(EventKind kind);
bool gedcom_event_tag_in_individual(EventKind kind);
bool gedcom_event_tag_in_family(EventKind kind);
// The English label a kind goes out with as the TYPE of an EVEN.
std::string_view gedcom_event_label(EventKind kind);

}  // namespace corvane
