/*
 * Checks how place texts in a family tree become links to place notes. collect_person_place_refs
 * reads the tree and the gazetteer and returns a plan: notes still to be made, plus links from a
 * reference to an existing note or to an index among the new ones. materialize_place_notes then
 * takes that plan, numbers the new notes, adds them to the gazetteer and writes the ids into the
 * tree. When the gazetteer has a vault root, numbering also reads and updates the place counter
 * stored there.
 */
#include <gtest/gtest.h>

#include "places/person_place_refs.hpp"
#include "places_test_support.hpp"
#include "vault/counters.hpp"

namespace corvane::materialize_test {
namespace {

using namespace corvane::testing;
using Slot = PlaceRefSlot::Kind;
using Target = PlaceRefTarget::Kind;

// Gives "owner slot/index/event -> target", where the slot is the number of its kind. "@I9@ 4/0/2
// -> new6" is the third event of the first unresolved marriage of @I9@, to be linked to
// new_places[6].
std::string show(const PlaceRefLink& l) {
  std::string slot = fmt::format("{}", static_cast<int>(l.slot.kind));
  // Relies on the order of the kinds: Birth and Death come first and have no index, and the later
  // ones do.
  if (l.slot.kind >= Slot::EventAt) slot += fmt::format("/{}", l.slot.index);
  if (l.slot.kind == Slot::UnresolvedUnionEventAt) slot += fmt::format("/{}", l.slot.event);
  std::string target = l.target.kind == Target::Existing ? l.target.id : fmt::format("new{}", l.target.index);
  return fmt::format("{}{} {} -> {}", l.owner.kind == PlaceRefOwner::Kind::Person ? "" : "family ", l.owner.id, slot,
                     target);
}

// An absent level shows as "-". Planned notes have no id yet, so their line starts with "|".
std::string show(const PlaceNote& n) {
  return fmt::format("{}|{}|{}|{}|{}|{}", n.id, n.name, n.parish.value_or("-"), n.county.value_or("-"),
                     n.region.value_or("-"), n.country.value_or("-"));
}

template <class T>
std::vector<std::string> show_all(const std::vector<T>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(show(i));
  return out;
}

TEST(PersonPlaceRefs, PlansAndLinksTheFixture) {
  fs::path vault = places_fixture_copy();
  FamilyTree tree = read_tree(vault);
  Gazetteer g = load_place_index(vault);
  Counters counters = load_counters(vault);
  // A counter of 40 makes the new ids predictable: seven new places must become L41 to L47.
  counters.place = 40;
  ASSERT_TRUE(write_counters_toml(counters, vault).has_value());  // keeps what loading the tree stamped

  PlaceRefPlan plan = collect_person_place_refs(tree, g);
  // There is one entry for each distinct combination of name and levels, so Gdańsk appears with
  // and without Pomorskie, and Sopot with and without Polska.
  EXPECT_EQ(show_all(plan.new_places), (std::vector<std::string>{
                                           "|nowa wieś|-|-|-|-",
                                           "|Wieliczka|-|-|-|-",
                                           "|Myślenice|-|-|-|-",
                                           "|Gdańsk|-|-|Pomorskie|Polska",
                                           "|Gdańsk|-|-|-|Polska",
                                           "|Sopot|-|-|-|-",
                                           "|Sopot|-|-|-|Polska",
                                       }));
  // References that mean the same place share one new note: new3 serves both the birth and the
  // death of @I6@, and new0 a person as well as a family event.
  EXPECT_EQ(show_all(plan.links), (std::vector<std::string>{
                                      "@I1@ 0 -> L1",
                                      "@I1@ 2/0 -> L1",
                                      "@I2@ 0 -> new0",
                                      "@I2@ 1 -> L7",
                                      "@I3@ 0 -> L9",
                                      "@I3@ 1 -> new1",
                                      "@I4@ 0 -> L15",
                                      "@I4@ 3/0 -> new2",
                                      "@I5@ 0 -> L2",
                                      "@I6@ 0 -> new3",
                                      "@I6@ 1 -> new3",
                                      "@I7@ 0 -> new4",
                                      "@I8@ 0 -> L13",
                                      "@I8@ 1 -> L20",
                                      "@I9@ 0 -> L5",
                                      "@I9@ 4/0/0 -> new5",
                                      "@I9@ 4/0/2 -> new6",
                                      "family @F1@ 2/0 -> L2",
                                      "family @F1@ 2/1 -> new0",
                                      "family @F2@ 2/0 -> L3",
                                  }));

  // A reference linked meanwhile keeps its id.
  tree.persons.at("@I2@").birth->place->id = PlaceId{"L3"};
  // The plan still points the birth of @I2@ at new0. That reference now has an id and is left
  // alone, but new0 is created all the same, as the family event uses it too.
  auto ids = materialize_place_notes(std::move(plan), tree, g);
  EXPECT_EQ(ids, (std::vector<std::string>{"L41", "L42", "L43", "L44", "L45", "L46", "L47"}));
  // The stored counter ends at the last number given out: 40 + 7 = 47.
  EXPECT_EQ(load_counters(vault).place, 47u);
  EXPECT_EQ(tree.persons.at("@I2@").birth->place->id, PlaceId{"L3"});
  // Index 3 among the new places gets the fourth number, 41 + 3 = 44.
  EXPECT_EQ(tree.persons.at("@I6@").death->place->id, PlaceId{"L44"});
  // Linking sets the id and leaves the text as it was written, with its case, spacing and order of
  // levels.
  EXPECT_EQ(tree.persons.at("@I6@").death->place->text, "GDAŃSK ,  polska,pomorskie");
  EXPECT_EQ(tree.persons.at("@I9@").unresolved_links().marriages[0].events[2].place->id, PlaceId{"L47"});
  EXPECT_EQ(g.entries.at("L44").hierarchy, (PlaceHierarchy{{}, "Pomorskie", "Polska", {}}));
  // The two new namesakes are nested: the shorter text cannot tell them apart.
  EXPECT_EQ(g.resolve_text("Gdańsk, Polska"), (PlaceResolution{PlaceResolution::Kind::Many, {"L44", "L45"}}));
  EXPECT_EQ(g.resolve_text("Gdańsk, Pomorskie"), (PlaceResolution{PlaceResolution::Kind::One, {"L44"}}));
  // Nothing is left to link but the comma-only text.
  EXPECT_TRUE(collect_person_place_refs(tree, g).links.empty());
}

TEST(PersonPlaceRefs, AmbiguousTextsLinkByTheirLevels) {
  Gazetteer g;
  for (auto [id, region] : {std::pair{"L1", "Württemberg"}, std::pair{"L2", "Bavaria"}}) {
    PlaceNote n;
    n.id = id;
    n.name = "Neustadt";
    n.region = region;
    n.country = "Germany";
    g.add_place_note(n);
  }
  // A note without any level is the match for the bare text "Neustadt", although three notes share
  // that name.
  PlaceNote bare;
  bare.id = "L3";
  bare.name = "Neustadt";
  g.add_place_note(bare);
  FamilyTree tree;
  Person p = Person::create("@I1@");
  for (const char* text : {"Neustadt, Germany, Württemberg", "Neustadt, Germany", "Neustadt", "Neustadt, Polska"}) {
    Event e;
    e.place = PlaceRef{std::nullopt, text};
    p.events.push_back(e);
  }
  tree.persons.emplace(p.id, p);
  auto plan = collect_person_place_refs(tree, g);
  // Württemberg singles out L1. "Neustadt, Germany" fits both L1 and L2, so a new note is planned
  // instead of a guess, and no note lies in Polska, which gives new1.
  EXPECT_EQ(show_all(plan.links), (std::vector<std::string>{"@I1@ 2/0 -> L1", "@I1@ 2/1 -> new0", "@I1@ 2/2 -> L3",
                                                            "@I1@ 2/3 -> new1"}));
}

fs::path vault_with_place_counter(std::uint64_t n) {
  fs::path vault = fresh_test_dir("places");
  Counters c;
  c.place = n;
  // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be used in a
  // function that returns a path.
  EXPECT_TRUE(write_counters_toml(c, vault).has_value());
  return vault;
}

TEST(PersonPlaceRefs, NumbersComeFromTheCounterAndNeverWrap) {
  // Each text becomes the place of one attribute, in order. The family has a single event without
  // a place, which the last block uses as a slot with nothing to link.
  auto tree_with = [](std::vector<std::string> texts) {
    FamilyTree tree;
    Person p = Person::create("@I1@");
    for (auto& t : texts) {
      Attribute a;
      a.place = PlaceRef{std::nullopt, t};
      p.attributes.push_back(a);
    }
    tree.persons.emplace(p.id, p);
    Family f;
    f.id = "@F1@";
    f.events.resize(1);
    tree.families.emplace(f.id, f);
    return tree;
  };
  {  // no vault, no place ids: L1
    FamilyTree tree = tree_with({"A"});
    Gazetteer g;
    // A key that is not a place id has no number to count from, and without a root there is no
    // counter to read, so numbering starts at 1.
    g.entries.emplace("name", entry_named("Name"));
    EXPECT_EQ(materialize_place_notes(collect_person_place_refs(tree, g), tree, g), std::vector<std::string>{"L1"});
  }
  {  // the counter above the highest key
    fs::path vault = vault_with_place_counter(20);
    FamilyTree tree = tree_with({"A", "B"});
    Gazetteer g;
    g.root = vault;
    // The highest number among these keys is 12, below the counter, so numbering starts at 20 + 1.
    // Malformed keys must not raise it: "L-1" read as an unsigned number that wraps would be
    // enormous.
    for (const char* key : {"L3", "L12", "@L9@", "L9x", "L", "L-1"}) g.entries.emplace(key, entry_named("x"));
    EXPECT_EQ(materialize_place_notes(collect_person_place_refs(tree, g), tree, g),
              (std::vector<std::string>{"L21", "L22"}));
    EXPECT_EQ(load_counters(vault).place, 22u);
  }
  {  // the highest key above the counter
    fs::path vault = vault_with_place_counter(7);
    FamilyTree tree = tree_with({"A", "B"});
    Gazetteer g;
    g.root = vault;
    // Here L12 beats the counter of 7, so the ids are L13 and L14 and the counter moves up to 14.
    for (const char* key : {"L3", "L12", "kraków"}) g.entries.emplace(key, entry_named("x"));
    EXPECT_EQ(materialize_place_notes(collect_person_place_refs(tree, g), tree, g),
              (std::vector<std::string>{"L13", "L14"}));
    EXPECT_EQ(load_counters(vault).place, 14u);
  }
  {  // a block that would pass the largest number makes nothing
    FamilyTree tree = tree_with({"A", "B", "Kraków"});
    Gazetteer g;
    // The key is one below the largest 64-bit number. Two new notes would need that number and one
    // more, so neither is made, though the first alone would fit.
    g.entries.emplace("L18446744073709551614", entry_named("x"));
    PlaceNote k;
    k.id = "L5";
    k.name = "Kraków";
    g.add_place_note(k);
    auto plan = collect_person_place_refs(tree, g);
    EXPECT_EQ(plan.new_places.size(), 2u);
    EXPECT_TRUE(materialize_place_notes(std::move(plan), tree, g).empty());
    // The two entries are the ones put in above; nothing was added.
    EXPECT_EQ(g.entries.size(), 2u);
    const auto& attributes = tree.persons.at("@I1@").attributes;
    EXPECT_FALSE(attributes[0].place->id);
    EXPECT_EQ(attributes[2].place->id, PlaceId{"L5"});  // existing places are still linked
  }
  {  // links whose owner or slot is gone change nothing
    FamilyTree tree = tree_with({});
    PlaceRefPlan plan;
    // Four ways to miss: a family has no birth, its event has no place, @I9@ is not in the tree,
    // and @I1@ has no attribute 5.
    plan.links.push_back({{PlaceRefOwner::Kind::Family, "@F1@"}, {Slot::Birth}, {Target::Existing, "L1"}});
    plan.links.push_back({{PlaceRefOwner::Kind::Family, "@F1@"}, {Slot::EventAt, 0}, {Target::Existing, "L1"}});
    plan.links.push_back({{PlaceRefOwner::Kind::Person, "@I9@"}, {Slot::Birth}, {Target::Existing, "L1"}});
    plan.links.push_back({{PlaceRefOwner::Kind::Person, "@I1@"}, {Slot::AttributeAt, 5}, {Target::Existing, "L1"}});
    Gazetteer g;
    FamilyTree before = tree;
    EXPECT_TRUE(materialize_place_notes(std::move(plan), tree, g).empty());
    EXPECT_EQ(tree.persons, before.persons);
    EXPECT_EQ(tree.families, before.families);
  }
}

}  // namespace
}  // namespace corvane::materialize_test
