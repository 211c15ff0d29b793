#include <gtest/gtest.h>

#include <set>

#include "model/place_name_key.hpp"
#include "places/person_place_refs.hpp"
#include "places/place_choices.hpp"
#include "places/place_ref_table.hpp"
#include "places/place_texts.hpp"
#include "places_test_support.hpp"

namespace corvane::place_ref_table_test {
namespace {

using namespace corvane::testing;

// The fixture vault with the cases the shared table must keep apart: a
// research person (left out of the uses and pick-list texts), a link to a
// place the index lacks (resolved by its text), a text repeated in another
// spelling and a text met both linked and unlinked.
struct Fixture {
  fs::path vault = places_fixture_copy();
  FamilyTree tree = read_tree(vault);
  Gazetteer g = load_place_index(vault);

  Fixture() {
    auto persons = records_in_id_order(tree.persons);
    EXPECT_GE(persons.size(), 4u);
    auto person = [&](std::size_t i) -> Person& { return tree.persons.at(persons[i]->first); };
    person(0).research = true;
    person(1).birth = Event{};
    person(1).birth->place = PlaceRef{PlaceId{"L999"}, "Kraków"};
    person(2).death = Event{};
    person(2).death->place = PlaceRef{std::nullopt, "  KRAKÓW "};
    person(3).death = Event{};
    person(3).death->place = PlaceRef{PlaceId{"L1"}, "Sopot"};
  }
};

TEST(PlaceRefTable, HoldsEveryReferenceAndResolvesEachTextOnceAsTheIndexDoes) {
  Fixture f;
  const PlaceRefTable table(f.tree, f.g);

  std::size_t refs = 0;
  walk_place_refs_in_id_order(
      f.tree, [&](const Person&, PlaceRefSlot, const PlaceRef&) { ++refs; },
      [&](const Family&, PlaceRefSlot, const Event&) { ++refs; });
  ASSERT_EQ(table.rows.size(), refs);

  std::set<std::string_view> distinct;
  for (const PlaceRefText& t : table.texts) {
    EXPECT_TRUE(distinct.insert(t.text).second) << t.text;
    EXPECT_EQ(t.name_key, place_name_key(t.text)) << t.text;
  }
  for (const PlaceRefRow& row : table.rows) {
    const PlaceRefText& t = table.text_of(row);
    EXPECT_EQ(t.text, row.ref->text);
    const bool linked = row.ref->id && f.g.entries.contains(row.ref->id->value);
    if (!linked) {
      EXPECT_TRUE(t.resolved) << t.text;
      EXPECT_EQ(t.resolution, f.g.resolve_text(t.text)) << t.text;
    }
  }
}

// The passes over the table give what their walks over the graph give.
TEST(PlaceRefTable, PassesMatchTheirOwnWalks) {
  Fixture f;
  const PlaceRefTable table(f.tree, f.g);
  EXPECT_EQ(distinct_place_texts(table), distinct_place_texts(f.tree));

  // The uses as the per-reference rule counts them.
  std::map<std::string, std::size_t> expected;
  for (const PlaceRefRow& row : table.rows) {
    if (row.person && row.person->research) continue;
    const PlaceRef& ref = *row.ref;
    if (ref.id && f.g.entries.contains(ref.id->value)) {
      ++expected[ref.id->value];
    } else if (auto r = f.g.resolve_text(ref.text); r.kind == PlaceResolution::Kind::One) {
      ++expected[r.ids.front()];
    }
  }
  // A place listed under several names carries its count on each row.
  std::map<std::string, std::size_t> counted;
  for (const PlaceUse& u : collect_place_uses(table))
    if (u.note_id) counted[*u.note_id] = u.uses;
  for (const auto& [id, n] : expected) EXPECT_EQ(counted[id], n) << id;

  const PlaceRefPlan plan = collect_person_place_refs(table);
  std::size_t unlinked = 0;
  for (const PlaceRefRow& row : table.rows)
    if (!row.ref->id && !split_place_text(row.ref->text).empty()) ++unlinked;
  EXPECT_LE(plan.links.size(), unlinked);
  for (const PlaceRefLink& link : plan.links) {
    PlaceRef* ref = place_ref_at(f.tree, link);
    ASSERT_NE(ref, nullptr);
    EXPECT_FALSE(ref->id);
  }
}

}  // namespace
}  // namespace corvane::place_ref_table_test
