// The tree's person filters over a small vault, as a table.
#include <gtest/gtest.h>

#include "gui/views/map/tree_filters.hpp"
#include "tree_fixture.hpp"

namespace corvane::ui {
namespace {

TEST(TreeFilters, Table) {
  testing::TreeBuilder b;
  Person& anna = b.person("@A@");
  anna.name.given = "Anna";
  anna.name.surname = "Nowak";
  anna.name.maiden = "Wi\u015Bniewska";
  anna.set_tags({"emigrant", "Krak\u00F3w line"});
  Person& jan = b.person("@J@");
  jan.name.given = "Jan";
  jan.name.surname = "Kowalski";
  jan.death = Event{};  // a death without a date
  Person& lone = b.person("@L@");
  lone.name.full = "Lone Person";
  lone.research = true;
  lone.death = Event{};
  lone.death->date = "1900";

  struct Case {
    const char* surname;
    const char* tag;
    LifeFilter life;
    std::set<std::string> want;
  };
  const Case cases[] = {
      {"", "", LifeFilter::Everyone, {"@A@", "@J@", "@L@"}},
      {"   ", " ", LifeFilter::Everyone, {"@A@", "@J@", "@L@"}},
      {"nowak wisniewska", "", LifeFilter::Everyone, {"@A@"}},  // one word in each surname text
      {"NOWÁK", "", LifeFilter::Everyone, {"@A@"}},             // folded both sides
      {"nowakwis", "", LifeFilter::Everyone, {}},               // never across two texts
      {"person", "", LifeFilter::Everyone, {"@L@"}},            // the full name without a surname
      {"", "krakow", LifeFilter::Everyone, {"@A@"}},
      {"", "emigrant krakow", LifeFilter::Everyone, {"@A@"}},
      {"", "", LifeFilter::Living, {"@A@"}},                    // an undated death still counts
      {"", "", LifeFilter::Deceased, {"@J@", "@L@"}},           // research persons too
      {"kowalski", "", LifeFilter::Living, {}},
  };
  for (const Case& c : cases) {
    TreeOptions o;
    o.surname_filter = c.surname;
    o.tag_filter = c.tag;
    o.life_filter = c.life;
    EXPECT_EQ(persons_matching_tree_filters(b.tree.persons, o), c.want) << c.surname << "|" << c.tag;
  }
  EXPECT_TRUE(texts_contain_all_terms({}, {}));
  EXPECT_FALSE(texts_contain_all_terms({"a"}, {}));
}

}  // namespace
}  // namespace corvane::ui
