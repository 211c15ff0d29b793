// Free-text kind labels matched to built-in kinds, with the English tables
// the program ships.
#include <gtest/gtest.h>

#include <array>

#include "i18n/locale.hpp"
#include "model/kind_labels.hpp"

namespace corvane::kind_from_label_test {
namespace {

TEST(KindFromLabel, TheTrimmedLowerCasedLabelNamesTheFirstMatchingCandidate) {
  constexpr std::array couple{EventKind::Engagement, EventKind::Separation, EventKind::Residence};
  constexpr std::array person{EventKind::Baptism, EventKind::Residence, EventKind::Burial};
  struct Case {
    const char* label;
    std::span<const EventKind> candidates;
    std::optional<EventKind> kind;
  };
  const std::vector<Case> cases = {
      {"  ENGAGEMENT ", couple, EventKind::Engagement},
      {"engagement", person, std::nullopt},
      {lookup_text("event.marriage").c_str(), person, std::nullopt},
      {lookup_text("event.residence").c_str(), couple, EventKind::Residence},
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

}  // namespace
}  // namespace corvane::kind_from_label_test
