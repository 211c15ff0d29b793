#include "edit/draft.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "edit/save_plan.hpp"
#include "family_fixture.hpp"
#include "load/vault_load.hpp"
#include "test_support.hpp"

namespace draft_test {

namespace fs = std::filesystem;
using namespace corvane;

using fixture::dated;

// An untouched draft gives the stored person back, for every person of the
// example vault.
TEST(PersonDraft, UntouchedDraftRoundTripsTheExampleVault) {
  auto tree = read_family_tree(corvane::testing::source_dir() / "examples/vault");
  ASSERT_TRUE(tree.has_value());
  ASSERT_FALSE(tree->persons.empty());
  for (const auto& [id, stored] : tree->persons) {
    PersonDraft draft = PersonDraft::from_person(stored, *tree);
    EXPECT_FALSE(draft.parent_couples.empty());
    Person applied = draft.apply(stored);
    Person expected = stored;
    expected.name.full = applied.name.full;  // recomputed from the parts
    EXPECT_EQ(applied, expected) << id;
  }
}

TEST(PersonDraft, NamesDeathAndBirth) {
  Person stored = Person::create("@I1@");
  PersonDraft d = PersonDraft::from_person(stored, FamilyTree{});
  d.given = "Anna";
  d.maiden = "Sowa";
  Person p = d.apply(stored);
  EXPECT_EQ(p.name.full, "Anna Sowa");
  d.given = "";
  d.maiden = "";
  d.surname = "  Lis ";
  p = d.apply(stored);
  EXPECT_EQ(p.name.full, "Lis");
  EXPECT_EQ(p.name.surname, "  Lis ");

  PersonDraft dead = PersonDraft::from_person(stored, FamilyTree{});
  dead.deceased = true;
  ASSERT_TRUE(dead.apply(stored).death);
  EXPECT_EQ(*dead.apply(stored).death, dated(EventKind::Death));
  dead.deceased = false;
  dead.death_highlight = true;
  EXPECT_FALSE(dead.apply(stored).death);
  dead.birth_highlight = true;
  ASSERT_TRUE(dead.apply(stored).birth);
  EXPECT_TRUE(dead.apply(stored).birth->highlight);

  Person born = stored;
  born.birth = dated(EventKind::Birth);
  born.birth->date = "1900";
  born.birth->texts_mut().note = "at home";
  PersonDraft b = PersonDraft::from_person(born, FamilyTree{});
  b.birth_date = "";
  ASSERT_TRUE(b.apply(born).birth);
  EXPECT_FALSE(b.apply(born).birth->date);
  born.birth->texts_mut().note.reset();
  PersonDraft only_date = PersonDraft::from_person(born, FamilyTree{});
  only_date.birth_date = "";
  EXPECT_FALSE(only_date.apply(born).birth);

  // A birth that only explains missing evidence is kept with its explanation.
  Person gap = stored;
  gap.birth = dated(EventKind::Birth);
  gap.birth->no_evidence = NoEvidence{"registers burnt", SearchOutcome::Destroyed};
  PersonDraft g = PersonDraft::from_person(gap, FamilyTree{});
  EXPECT_EQ(g.apply(gap).birth, gap.birth);
  g.birth_no_evidence.reset();  // the user removes the explanation
  EXPECT_FALSE(g.apply(gap).birth);
}

TEST(PersonDraft, ListsMergeWithWhatArrivedMeanwhile) {
  FamilyTree tree;
  Source s;
  s.id = "@S1@";
  s.title = "Parish book";
  tree.sources.emplace(s.id, s);
  Person stored = Person::create("@I1@");
  SourceCitation linked;
  linked.target = SourceId{"S1"};
  stored.sources.push_back(linked);
  stored.custom_fields["height"] = YamlValue::integer(180);
  stored.relations.push_back(Relation{"godparent", "@I7@", std::nullopt, {}});

  PersonDraft d = PersonDraft::from_person(stored, tree);
  ASSERT_EQ(d.citations.size(), 1u);
  EXPECT_EQ(*target_free(d.citations[0].target), "Parish book");

  Person later = stored;  // the note gained a citation and a relation meanwhile
  SourceCitation free_citation;
  free_citation.target = std::string("Family bible");
  later.sources.push_back(free_citation);
  later.relations.push_back(Relation{"witness", "@I8@", std::nullopt, {}});

  d.tags = {"##kin ", "kin", "#", " "};
  d.custom_rows = {{" height ", " 180 "}, {"born", "x"}, {"", "y"}, {"eyes", "blue"}};
  d.relation_rows.push_back({"", "@I9@", "", "", {}});
  Person p = d.apply(later);
  ASSERT_EQ(p.sources.size(), 2u);
  EXPECT_EQ(*target_id(p.sources[0].target), SourceId{"S1"});
  EXPECT_FALSE(p.sources[0].shadow);
  EXPECT_EQ(*target_free(p.sources[1].target), "Family bible");
  EXPECT_EQ(p.tags(), std::vector<std::string>{"kin"});
  EXPECT_EQ(p.custom_fields.at("height"), YamlValue::integer(180));
  EXPECT_EQ(p.custom_fields.at("eyes"), YamlValue::string("blue"));
  EXPECT_FALSE(p.custom_fields.contains("born"));
  ASSERT_EQ(p.relations.size(), 2u);
  EXPECT_EQ(p.relations[1].kind, "witness");

  // A citation whose shown title was edited stays free text.
  d.citations[0].target = std::string("Parish book, vol. 2");
  EXPECT_TRUE(target_free(d.apply(stored).sources[0].target));
}

// The texts events and facts carry pass through the form's rows unchanged
// and come back with an edit; their birth and death keys stay reserved.
// A custom value the user left as the form showed it is the stored value,
// its edge spaces and line ends included; a changed one is the trimmed text.
TEST(PersonDraft, CustomValuesLeftAsShownKeepTheStoredValue) {
  struct Case {
    const char* what;
    YamlValue stored;
    const char* typed;  // nullptr: left as shown
    YamlValue saved;
  };
  const Case cases[] = {
      {"a block text ending in a line end", YamlValue::string("first\nsecond\n"), nullptr,
       YamlValue::string("first\nsecond\n")},
      {"a block text with blank lines kept", YamlValue::string("kept\n\n"), nullptr, YamlValue::string("kept\n\n")},
      {"an indented block text", YamlValue::string("  four spaces\ntwo\n"), nullptr,
       YamlValue::string("  four spaces\ntwo\n")},
      {"leading spaces", YamlValue::string("  two leading"), nullptr, YamlValue::string("  two leading")},
      {"only spaces", YamlValue::string("   "), nullptr, YamlValue::string("   ")},
      {"a number", YamlValue::floating(1.5), nullptr, YamlValue::floating(1.5)},
      {"nothing", YamlValue::null(), nullptr, YamlValue::null()},
      {"a number typed with spaces around it", YamlValue::integer(180), " 180 ", YamlValue::integer(180)},
      {"a padded text changed", YamlValue::string("  two leading"), "  three leading ",
       YamlValue::string("three leading")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FamilyTree tree;
    Person stored = Person::create("@I1@");
    stored.custom_fields["custom"] = c.stored;
    PersonDraft d = PersonDraft::from_person(stored, tree);
    ASSERT_EQ(d.custom_rows.size(), 1u);
    if (c.typed) d.custom_rows[0].value = c.typed;
    EXPECT_EQ(d.apply(stored).custom_fields.at("custom"), c.saved);
  }
}

TEST(PersonDraft, EventAndFactTextsPassThroughTheRows) {
  Person stored = Person::create("@I1@");
  Event census = dated(EventKind::Census);
  census.value = "farmer";
  Attribute trade;
  trade.kind = AttributeKind::Occupation;
  trade.value = "smith";
  census.texts_mut().note = "note text";
  census.texts_mut().cause = "cause text";
  census.texts_mut().age = "age text";
  census.texts_mut().agency = "agency text";
  census.texts_mut().address = "address text";
  trade.texts_mut().note = "note text";
  trade.texts_mut().age = "age text";
  trade.texts_mut().agency = "agency text";
  trade.texts_mut().address = "address text";
  stored.events.push_back(census);
  stored.attributes.push_back(trade);

  PersonDraft d = PersonDraft::from_person(stored, FamilyTree{});
  ASSERT_EQ(d.event_rows.size(), 1u);
  ASSERT_EQ(d.attribute_rows.size(), 1u);
  EXPECT_EQ(d.event_rows[0].agency, "agency text");
  EXPECT_EQ(d.event_rows[0].value, "farmer");
  EXPECT_EQ(d.attribute_rows[0].address, "address text");
  EXPECT_FALSE(d.attribute_rows[0].cause);
  Person applied = d.apply(stored);
  ASSERT_EQ(applied.events.size(), 1u);
  ASSERT_EQ(applied.attributes.size(), 1u);
  EXPECT_EQ(applied.events[0], census);
  EXPECT_EQ(applied.attributes[0], trade);

  d.event_rows[0].age = "40";
  d.attribute_rows[0].agency.reset();
  applied = d.apply(stored);
  EXPECT_EQ(applied.events[0].texts().age, "40");
  EXPECT_FALSE(applied.attributes[0].texts().agency);
  EXPECT_EQ(applied.attributes[0].texts().note, "note text");

  d.custom_rows = {{"born_agency", "x"}, {"died_address", "x"}, {"agency", "kept"}, {"born_town", "kept"}};
  applied = d.apply(stored);
  std::vector<std::string> keys;
  for (const auto& [key, value] : applied.custom_fields) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"agency", "born_town"}));
}

TEST(PersonDraft, PlaceRefFromText) {
  PlaceRef link{PlaceId{"L1"}, " Lipowiec"};
  EXPECT_EQ(place_ref_from_text("  ", link), std::nullopt);
  EXPECT_EQ(place_ref_from_text("Lipowiec ", link), link);
  EXPECT_EQ(place_ref_from_text(" Lipowiec Nowy", link), (PlaceRef{std::nullopt, "Lipowiec Nowy"}));
}

TEST(PersonDraft, HandOverOfCouplesAndKinds) {
  ParentCoupleDraft c;
  c.partners = {"@I2@", "@I1@"};
  c.choice_key = couple_key_of_ids("@I1@", "@I2@");
  c.union_choice = std::uint64_t{2};
  EXPECT_EQ(parent_couples_for_save({c})[0].union_ref, UnionRef{std::uint64_t{2}});
  c.partners = {"@I1@", "@I3@"};  // partners changed after the choice
  EXPECT_EQ(parent_couples_for_save({c})[0].union_ref, UnionRef{UnionUnset{}});

  PersonDraft first;
  first.children = {"A", "B", "C"};
  first.child_kinds = {{"B", ChildKind::Adopted}};
  PersonDraft edited = first;
  edited.children.push_back("D");
  edited.children.push_back("E");
  edited.child_kinds = {{"A", ChildKind::Birth}, {"D", ChildKind::Step}};
  EXPECT_EQ(child_kind_changes(edited, first), (ChildKindChanges{{"B", ChildKind::Birth}, {"D", ChildKind::Step}}));
}

TEST(PersonDraft, NewUnionTakesOverAnExactCopyOfTheSecondWedding) {
  FamilyTree t;
  Family f;
  f.id = "@F1@";
  f.partner1 = "A";
  f.partner2 = "X";
  Event first_wedding, second_wedding;
  first_wedding.kind = second_wedding.kind = EventKind::Marriage;
  first_wedding.date = "1850";
  second_wedding.date = "1870";
  f.events = {first_wedding, second_wedding};
  t.families.emplace(f.id, f);
  t.persons.emplace("A", Person::create("A"));
  t.persons.emplace("X", Person::create("X"));
  t.rebuild_family_memberships();

  PersonDraft d = PersonDraft::from_person(t.persons.at("A"), t);
  ASSERT_EQ(d.unions.size(), 1u);
  UnionDraft split;
  split.partner = "X";
  split.is_new = true;
  split.marriage_date = "1870";  // the split shows the wedding it takes
  Event edited = second_wedding;
  edited.texts_mut().note = "changed";
  split.moved_in_events = {second_wedding, edited};
  d.unions.push_back(split);
  prepare_unions_for_save(d, t);
  EXPECT_EQ(d.unions[0].moved_out_events, std::vector<Event>{second_wedding});
  EXPECT_FALSE(d.unions[1].is_new);
  ASSERT_TRUE(d.unions[1].union_id);

  // Saved, the couple has two unions: the first wedding stays, the second moves.
  EditPlan plan = plan_person_save(t, d.apply(t.persons.at("A")), {}, d.unions, d.children, {});
  std::map<std::optional<std::uint64_t>, std::vector<Event>> by_number;
  for (const auto& fam : plan.families)
    by_number[fam.union_id ? std::optional<std::uint64_t>(fam.union_id->value) : std::nullopt] = fam.events;
  ASSERT_TRUE(by_number.contains(std::nullopt));
  EXPECT_EQ(by_number.at(std::nullopt), std::vector<Event>{first_wedding});
  ASSERT_TRUE(by_number.contains(d.unions[1].union_id));
  ASSERT_EQ(by_number.at(d.unions[1].union_id).size(), 1u);
  EXPECT_EQ(by_number.at(d.unions[1].union_id)[0].date, "1870");
}

}  // namespace draft_test
