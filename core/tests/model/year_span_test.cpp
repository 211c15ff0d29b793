/*
 * Checks the first and last year that a tree's dated entries cover, through both forms of
 * vault_year_span: one takes the tree, the other lists of pointers to its entries. A table
 * describes each tree by its dates, and both forms must give the same span for it.
 */
#include "model/year_span.hpp"

#include <gtest/gtest.h>

namespace corvane::year_span_test {
namespace {

using Span = std::optional<std::pair<std::int32_t, std::int32_t>>;

// A null date leaves the event in place but undated.
Event dated(EventKind kind, const char* date) {
  Event e;
  e.kind = kind;
  if (date) e.date = date;
  return e;
}

TEST(VaultYearSpan, CoversThePersonsAndFamiliesThatCount) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, bool>> births;  // date, research
    // An empty list means no family at all, while a list holding one nullptr means a family with
    // an undated event.
    std::vector<const char*> family_events;
    const char* attribute;
    Span span;
  };
  // Dates that cannot be read are skipped, and if none is left there is no span. BET 1801 AND 1830
  // counts as 1801 only, so with the attribute of 1790 the span ends in 1801, not 1830.
  const Case cases[] = {
      {"empty vault", {}, {}, nullptr, std::nullopt},
      {"only undated or unreadable", {{nullptr, false}, {"sometime", false}}, {nullptr}, nullptr, std::nullopt},
      {"research persons are left out", {{"1700", true}, {"1850", false}}, {}, nullptr, Span{{1850, 1850}}},
      {"families count even beside research persons", {{"1700", true}}, {"ABT 1690", "1920-05-01"}, nullptr,
       Span{{1690, 1920}}},
      {"ranges count by their first year", {{"BET 1801 AND 1830", false}}, {}, "1790", Span{{1790, 1801}}},
  };
  for (const Case& c : cases) {
    FamilyTree tree;
    int n = 0;
    for (const auto& [date, research] : c.births) {
      Person p = Person::create("@I" + std::to_string(++n) + "@");
      p.birth = dated(EventKind::Birth, date);
      p.research = research;
      // Only the first person carries the attribute; n was raised when the id was made.
      if (c.attribute && n == 1) {
        Attribute a;
        a.date = c.attribute;
        p.attributes.push_back(a);
      }
      tree.persons.emplace(p.id, p);
    }
    Family f;
    f.id = "F1";
    for (const char* date : c.family_events) f.events.push_back(dated(EventKind::Marriage, date));
    if (!c.family_events.empty()) tree.families.emplace(f.id, f);
    EXPECT_EQ(vault_year_span(tree), c.span) << c.what;
    // The walk over the entries themselves, as an id order gives them.
    std::vector<const std::pair<const std::string, Person>*> persons;
    std::vector<const std::pair<const std::string, Family>*> families;
    // The loop must bind by reference: the pointers refer to the tree's own entries, and a copy
    // would be gone after each turn. The tree has to outlive both lists.
    for (const auto& entry : tree.persons) persons.push_back(&entry);
    for (const auto& entry : tree.families) families.push_back(&entry);
    EXPECT_EQ(vault_year_span(persons, families), c.span) << c.what;
  }
}

}  // namespace
}  // namespace corvane::year_span_test
