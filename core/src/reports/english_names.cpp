/*
 * Turns an event or attribute kind into fixed English text by using the enumerator's numeric value
 * as an index into a constant table. The two lookups share no state, and the views they return
 * point at string literals, so callers may keep them.
 */
#include "reports/english_names.hpp"

#include <array>

namespace corvane {

std::string_view event_kind_english_name(EventKind kind) {
  // Entries must stand in the enumerator order of EventKind; swapping two would silently mislabel
  // both. A count larger than the list leaves empty views at the end.
  static constexpr std::array<std::string_view, kEventKindCount> kNames = {
      "Birth",           "Death",          "Burial",          "Cremation",        "Exhumation",
      "Reburial",        "Marriage",       "Divorce",         "Baptism",          "Emigration",
      "Immigration",     "Naturalization", "Graduation",      "Retirement",       "Census",
      "Adoption",        "Engagement",     "Marriage Banns",  "Marriage Contract", "Marriage License",
      "Marriage Settlement", "Separation", "Annulment",       "Residence",        "Will",
      "Probate",         "Confirmation",   "First Communion", "Blessing",         "Bar Mitzvah",
      "Bat Mitzvah",     "Ordination",     "Other",
  };
  auto index = static_cast<std::size_t>(kind);
  // A value outside the table gets the last entry, "Other", instead of reading past the end.
  return index < kNames.size() ? kNames[index] : kNames.back();
}

std::string_view attribute_kind_english_name(AttributeKind kind) {
  static constexpr std::array<std::string_view, kAttributeKindCount> kNames = {
      "Occupation",         "Residence",          "Education",     "National origin",
      "Religion",           "Physical description", "Nobility title", "Social security number",
      "Number of children", "Number of marriages", "Caste",         "Possessions",
      "National ID number", "Fact",               "Other",
  };
  auto index = static_cast<std::size_t>(kind);
  return index < kNames.size() ? kNames[index] : kNames.back();
}

}  // namespace corvane
