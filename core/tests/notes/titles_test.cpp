/*
 * Checks on small trees built in memory that persons and sources get distinct note names, and that
 * titles lead back to person ids. The two helpers build the input, and the expected maps spell out
 * which id wins a shared name.
 */
#include <gtest/gtest.h>

#include "notes/titles.hpp"

namespace corvane::titles_test {
namespace {

Person born(std::string id, std::string given, std::optional<std::string> year) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  // Without a year the birth stays unset, so namesakes can differ only by number.
  if (year) {
    Event e;
    e.kind = EventKind::Birth;
    e.date = year;
    p.birth = e;
  }
  return p;
}

FamilyTree tree_of(std::vector<Person> persons) {
  FamilyTree t;
  for (auto& p : persons) t.persons.emplace(p.id, std::move(p));
  return t;
}

TEST(ModelTitles, WorkedExample) {
  // All three share "B" and two share "B (1850)", so only @I3@ has a dated title to itself; @I2@
  // follows @I1@ and takes the 2.
  FamilyTree t = tree_of({born("@I1@", "B", "1850"), born("@I2@", "B", "1850"), born("@I3@", "B", "1851")});
  TitleMap titles = assign_person_note_titles(t.persons);
  EXPECT_EQ(titles, (TitleMap{{"@I1@", "B (1850)"}, {"@I2@", "B (1850) 2"}, {"@I3@", "B (1851)"}}));
}

TEST(ModelTitles, TextualIdOrderAndCase) {
  // Ids compare as text: '0' sorts before '@', so @I10@ precedes @I1@, and @I9@ comes last.
  FamilyTree t = tree_of({born("@I9@", "Jan", {}), born("@I10@", "Jan", {}), born("@I1@", "Jan", {}),
                          born("@I5@", "jan", {})});
  TitleMap titles = assign_person_note_titles(t.persons);
  EXPECT_EQ(titles.at("@I10@"), "Jan");
  EXPECT_EQ(titles.at("@I1@"), "Jan 2");
  EXPECT_EQ(titles.at("@I9@"), "Jan 3");
  EXPECT_EQ(titles.at("@I5@"), "jan");
  EXPECT_TRUE(assign_person_note_titles(FamilyTree{}.persons).empty());
}

TEST(ModelTitles, LookupPrefersRecordedTitles) {
  FamilyTree t = tree_of({born("@I1@", "Jan", {}), born("@I2@", "Anna", {})});
  auto fresh = person_title_lookup(t);
  EXPECT_EQ(fresh, (std::unordered_map<std::string, std::string>{{"Jan", "@I1@"}, {"Anna", "@I2@"}}));
  // The recorded title takes "Jan" from @I1@, while "Anna" still finds @I2@ by its computed title.
  t.note_titles = {{"@I2@", "Jan"}};
  auto lookup = person_title_lookup(t);
  EXPECT_EQ(lookup.at("Jan"), "@I2@");
  EXPECT_EQ(lookup.at("Anna"), "@I2@");
}

TEST(ModelTitles, SourceStems) {
  FamilyTree t;
  for (const char* id : {"@S1@", "@S2@", "S1"}) {
    Source s;
    s.id = id;
    s.title = "Parish book";
    t.sources.emplace(id, s);
  }
  // @S9@ has no source in the tree, so its stem must not appear in the result.
  t.source_stems = {{"S1", "S1"}, {"@S9@", "Gone"}};
  TitleMap stems = assign_source_note_stems(t);
  // The stored stem is kept; the new source deriving the same stem is numbered.
  EXPECT_EQ(stems, (TitleMap{{"S1", "S1"}, {"@S1@", "S1 (2)"}, {"@S2@", "S2"}}));
  EXPECT_TRUE(assign_source_note_stems(FamilyTree{}).empty());
}

}  // namespace
}  // namespace corvane::titles_test
