// Free-text kind labels matched to built-in kinds, with the English tables
// the program ships.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "i18n/locale.hpp"
#include "model/kind_labels.hpp"

namespace corvane::kind_from_label_test {
namespace {

// The whole label has to match once trimmed and lower-cased, so "engagements" finds nothing. Only
// the given candidates are searched: "engagement" is found for couple but not for person, and the
// marriage label is not found because person lacks that kind.
TEST(KindFromLabel, TheTrimmedLowerCasedLabelNamesTheFirstMatchingCandidate) {
  constexpr std::array couple{EventKind::Engagement, EventKind::Separation, EventKind::Residence};
  constexpr std::array person{EventKind::Baptism, EventKind::Residence, EventKind::Burial};
  struct Case {
    std::string label;  // owned: two are looked up, and a pointer into those would dangle
    // A span owns nothing; it points into the constexpr arrays above, which outlive the list of
    // cases.
    std::span<const EventKind> candidates;
    std::optional<EventKind> kind;
  };
  const std::vector<Case> cases = {
      {"  ENGAGEMENT ", couple, EventKind::Engagement},
      {"engagement", person, std::nullopt},
      {lookup_text("event.marriage"), person, std::nullopt},
      {lookup_text("event.residence"), couple, EventKind::Residence},
      {"", couple, std::nullopt},
      {"   ", couple, std::nullopt},
      {"engagements", couple, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(event_kind_from_label(c.label, c.candidates), c.kind);
  }
  constexpr std::array attrs{AttributeKind::Occupation, AttributeKind::Religion};
  EXPECT_EQ(attribute_kind_from_label(" " + lookup_text("attr.occupation") + " ", attrs), AttributeKind::Occupation);
  EXPECT_EQ(attribute_kind_from_label("Miller", attrs), std::nullopt);
}

TEST(KindFromLabel, TheDictionarysBuiltInKindsAreFoundByTheirLabelInTheCurrentLanguage) {
  struct Case {
    const char* language;
    const char* text;
    std::optional<EventKind> kind;
  };
  for (const Case& c : std::vector<Case>{{"en", "  bURIAL ", EventKind::Burial},
                                         {"en", "Reburial", EventKind::Reburial},
                                         {"en", "Engagement", std::nullopt},  // not among the 21
                                         {"en", "Birth", std::nullopt},
                                         {"pl", " CHRZEST\t", EventKind::Baptism},
                                         {"pl", "Baptism", std::nullopt},
                                         {"pl", "POCHÓWEK", EventKind::Burial}}) {
    // The labels searched are those of the current language, so "Baptism" is unknown under "pl"
    // while "CHRZEST" is found. "POCHÓWEK" matches only if lower-casing handles letters beyond
    // ASCII.
    set_locale(c.language);
    EXPECT_EQ(find_event_kind_by_label(c.text), c.kind) << c.language << " " << c.text;
  }
  // Goes back to English, because the checks below use English text and the language would
  // otherwise stay Polish for later tests.
  set_locale("en");
  EXPECT_EQ(find_attribute_kind_by_label(" OCCUPATION "), AttributeKind::Occupation);
  EXPECT_EQ(find_attribute_kind_by_label(lookup_text("attr.fact")), AttributeKind::Fact);
  // The label of the "other" kind leads to no kind, unlike that of Fact.
  EXPECT_EQ(find_attribute_kind_by_label(lookup_text("attr.other")), std::nullopt);
  // A fixed count: adding a kind to this list or removing one means changing the number here.
  EXPECT_EQ(labelled_attribute_kinds().size(), 14u);
}

}  // namespace
}  // namespace corvane::kind_from_label_test
