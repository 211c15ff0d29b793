#pragma once
// The English names of event kinds in printed reports, whatever the
// interface language (union labels come from union_ordinal_label_in_locale).
#include <string_view>

#include "model/records.hpp"

namespace corvane {

// "Birth", "Marriage Banns", "Bat Mitzvah", ... in title case.
std::string_view event_kind_english_name(EventKind kind);

// "Occupation", "Social security number", ... as the English site labels
// them (sentence case).
std::string_view attribute_kind_english_name(AttributeKind kind);

}  // namespace corvane
