// The term index and the derived-list rebuild: blank texts counted nowhere,
// texts kept as written except family names, byte order, the built-in
// categories of an empty vault; through the App, one rebuild per change of
// the data and none otherwise, and edit baselines following the stored person.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/shell.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/term_index.hpp"
#include "model/records.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

Event custom_event(std::optional<std::string> type) {
  Event e;
  e.kind = EventKind::Other;
  e.event_type = std::move(type);
  return e;
}

Attribute custom_attribute(std::optional<std::string> name) {
  Attribute a;
  a.kind = AttributeKind::Other;
  a.attribute_type = std::move(name);
  return a;
}

Person named(std::string id, std::optional<std::string> surname, std::optional<std::string> maiden = {}) {
  Person p = Person::create(std::move(id));
  p.name.surname = std::move(surname);
  p.name.maiden = std::move(maiden);
  return p;
}

// Texts that are blank, spaced, of both cases and only white space of the
// wider Unicode kind (U+00A0, U+3000, U+2028).
FamilyTree edge_tree() {
  FamilyTree tree;
  Person a = named("@I1@", " Smith ");
  a.events = {custom_event(" christening "), custom_event("christening"), custom_event(std::nullopt),
              custom_event("   "), custom_event("\u00a0\u3000"), Event{}};
  a.events.back().kind = EventKind::Baptism;
  a.birth = Event{};
  a.birth->kind = EventKind::Birth;
  a.birth->place = PlaceRef{std::nullopt, " Lipowiec"};
  a.attributes = {custom_attribute("Military rank"), custom_attribute(""), Attribute{}};
  a.attributes.back().kind = AttributeKind::Occupation;
  a.custom_fields["height"] = {};
  a.custom_fields["  "] = {};
  a.relations = {Relation{"godparent", "@I2@", {}, {}}, Relation{"\u2028", "@I2@", {}, {}}};
  a.set_tags({"adam", "Zofia", "Zo", " ", "adam"});

  Person b = named("@I2@", "Smith", "Nowak");
  b.relations = {Relation{"godparent", "@I1@", {}, {}}};
  b.events = {custom_event("christening")};
  b.events.back().place = PlaceRef{std::nullopt, "lipowiec,"};
  Person c = named("@I3@", "\t", "Lis ");
  c.research = true;
  c.events = {Event{}};
  c.events.back().kind = EventKind::Census;
  c.events.back().place = PlaceRef{std::nullopt, "Kraków"};
  Person d = named("@I4@", std::nullopt, "  ");
  for (Person* p : {&a, &b, &c, &d}) tree.persons.emplace(p->id, *p);

  Family f;
  f.id = "@F1@";
  f.events = {custom_event(" christening "), Event{}};
  f.events.back().kind = EventKind::Marriage;
  f.events.back().place = PlaceRef{std::nullopt, "Dębnica"};
  tree.families.emplace(f.id, f);

  Source s1;
  s1.id = "@S1@";
  s1.title = "Register";
  s1.category = "Parish records";
  Source s2;
  s2.id = "@S2@";
  s2.title = "  ";
  s2.category = "Parish records";
  Source s3;
  s3.id = "@S3@";
  s3.title = "Census 1921";
  s3.category = " ";
  Source s4;
  s4.id = "@S4@";
  s4.title = "Album";
  s4.category = "photo ";
  for (Source* s : {&s1, &s2, &s3, &s4}) tree.sources.emplace(s->id, *s);
  return tree;
}

TEST(TermIndex, EdgeTextsOnASmallTree) {
  const VaultTermIndex index = build_vault_term_index(edge_tree(), {"Census", " ", "Parish records", ""});

  // Spaced and plain custom types stay apart; family names are trimmed and
  // given once; byte order puts upper case before lower case and a text
  // before the longer texts it begins.
  EXPECT_EQ(index.custom_event_types, (Texts{" christening ", "christening"}));
  EXPECT_EQ(index.custom_event_counts, (std::map<std::string, std::size_t>{{" christening ", 2}, {"christening", 2}}));
  EXPECT_EQ(index.surnames, (Texts{"Lis", "Smith"}));
  EXPECT_EQ(index.tags, (Texts{"Zo", "Zofia", "adam"}));

  // Blank custom kinds are counted neither by name nor under their kind;
  // birth is not an event here.
  EXPECT_EQ(index.event_kind_counts,
            (std::map<EventKind, std::size_t>{{EventKind::Baptism, 1}, {EventKind::Census, 1}, {EventKind::Marriage, 1}}));
  EXPECT_EQ(index.custom_attribute_types, (Texts{"Military rank"}));
  EXPECT_EQ(index.custom_attribute_counts, (std::map<std::string, std::size_t>{{"Military rank", 1}}));
  EXPECT_EQ(index.attribute_kind_counts, (std::map<AttributeKind, std::size_t>{{AttributeKind::Occupation, 1}}));
  EXPECT_EQ(index.custom_field_names, (Texts{"height"}));
  EXPECT_EQ(index.relation_kinds, (Texts{"godparent"}));
  EXPECT_EQ(index.relation_kind_counts, (std::map<std::string, std::size_t>{{"godparent", 2}}));

  // Sources: occurrences counted, categories as written, the labels joined.
  EXPECT_EQ(index.source_titles, (Texts{"Album", "Census 1921", "Register"}));
  EXPECT_EQ(index.source_category_counts,
            (std::map<std::string, std::size_t>{{"Parish records", 2}, {"photo ", 1}}));
  EXPECT_EQ(index.source_categories, (Texts{"Census", "Parish records", "photo "}));

  // One place per key, the first met trimmed; a research person's places out.
  EXPECT_EQ(index.place_texts, (Texts{"Dębnica", "Lipowiec"}));
  EXPECT_TRUE(index.place_labels.empty());
  EXPECT_TRUE(index.place_use_texts.empty());
}

TEST(TermIndex, AnEmptyTreeOffersOnlyTheCategoryLabels) {
  const VaultTermIndex index = build_vault_term_index(FamilyTree{}, {"Photograph", "\u00a0", "Census"});
  VaultTermIndex expected;
  expected.source_categories = {"Census", "Photograph"};
  EXPECT_EQ(index, expected);
}

// A vault on disk opened through the App: the lists at the opening, then
// the rebuild after a change of the data revision only.
struct DerivedLists : ::testing::Test {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Terms";
    fs::copy(corvane::testing::source_dir() / "ui/tests/fixtures/terms/vault", vault, fs::copy_options::recursive);
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"t\"\nname = \"Terms\"\npath = \"{}\"\n",
        vault.string()));
  }};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
};

TEST_F(DerivedLists, OpeningBuildsTheIndexWithTheTenCategories) {
  ASSERT_EQ(ws().source_category_labels.size(), 10u);
  VaultTermIndex expected = build_vault_term_index(*ws().tree, ws().source_category_labels);
  // The vault handler's place state adds the labels and texts of the place uses.
  expected.place_labels = expected.place_use_texts = {"Lipowiec"};
  EXPECT_EQ(ws().term_index, expected);
  EXPECT_EQ(ws().term_index.surnames, (Texts{"Lis", "Smith"}));
  EXPECT_EQ(ws().term_index.tags, (Texts{"Zofia", "adam"}));
  EXPECT_EQ(d.app().derived_lists_revision, ws().data_revision);
}

TEST_F(DerivedLists, OneRebuildPerDataRevisionNoneWithoutAChange) {
  // A marker in the lists shows whether they were built again.
  auto plant = [&] { ws().term_index.tags.push_back("marker"); };
  auto planted = [&] { return !ws().term_index.tags.empty() && ws().term_index.tags.back() == "marker"; };

  const std::size_t persons_before = ws().dashboard.person_count;
  plant();
  d.send(m::StatusTick{});
  d.send(m::StatusTick{});
  EXPECT_TRUE(planted()) << "nothing changed: no rebuild";

  Person added = Person::create("@I9@");
  added.name.surname = "Abel";
  added.set_tags({"new"});
  d.app().tree_mut().persons.emplace(added.id, added);
  ws().data_revision = next_revision();
  d.send(m::StatusTick{});
  EXPECT_FALSE(planted());
  EXPECT_EQ(d.app().derived_lists_revision, ws().data_revision);
  EXPECT_EQ(ws().term_index.surnames, (Texts{"Abel", "Lis", "Smith"}));
  EXPECT_EQ(ws().people_rows, people_list_rows(ws().tree->persons));
  EXPECT_EQ(ws().dashboard.person_count, persons_before + 1);

  plant();
  d.send(m::StatusTick{});
  EXPECT_TRUE(planted()) << "the same revision is built once";
}

TEST_F(DerivedLists, BaselinesFollowTheStoredPersonAndADeletedOneGetsAnEmptyOne) {
  const Person& jan = ws().tree->persons.at("@I2@");
  for (const char* id : {"@I1@", "@I2@"}) {
    EditState state;
    state.draft = PersonDraft::from_person(jan, *ws().tree);
    state.baseline = state.draft;
    // Opened on the person's own note: I1's form holds typing (an untyped
    // form follows its note instead).
    state.opened = PersonDraft::from_person(ws().tree->persons.at(id), *ws().tree);
    ws().edit_states[id] = std::move(state);
  }
  const PersonDraft working = ws().edit_states.at("@I1@").draft;
  d.app().tree_mut().persons.erase("@I2@");
  d.app().tree_mut().persons.at("@I1@").name.given = "Zosia";
  ws().data_revision = next_revision();
  d.send(m::StatusTick{});

  EXPECT_EQ(ws().edit_states.at("@I2@").baseline, PersonDraft::from_person(Person::create("@I2@"), *ws().tree));
  EXPECT_EQ(ws().edit_states.at("@I1@").baseline,
            PersonDraft::from_person(ws().tree->persons.at("@I1@"), *ws().tree));
  EXPECT_EQ(ws().edit_states.at("@I1@").baseline.given, "Zosia");
  EXPECT_EQ(ws().edit_states.at("@I1@").draft, working) << "the working draft is untouched";
}

TEST_F(DerivedLists, GazetteerTextsJoinThePlaceTextsAsWritten) {
  GazetteerEntry entry;
  entry.raw_first_seen = " Żabno";
  d.app().places_mut().entries.emplace("zabno", entry);
  GazetteerEntry blank;
  blank.raw_first_seen = "  ";
  d.app().places_mut().entries.emplace("blank", blank);
  ws().data_revision = next_revision();
  d.send(m::StatusTick{});
  EXPECT_EQ(ws().term_index.place_texts, (Texts{" Żabno", "Lipowiec"}));
}

// The gazetteer's texts merge into the tree's sorted list: one already in
// the tree, or under two keys, is listed once; the order stays bytewise on
// both sides of the tree's text.
TEST_F(DerivedLists, GazetteerTextsAreMergedOnceInByteOrder) {
  for (const auto& [key, raw] : {std::pair{"lipowiec", "Lipowiec"}, std::pair{"adamow", "Adamów"},
                                 std::pair{"adamow-2", "Adamów"}, std::pair{"zator", "Zator"},
                                 std::pair{"lipowiec-dolny", "Lipowiec Dolny"}}) {
    GazetteerEntry entry;
    entry.raw_first_seen = raw;
    d.app().places_mut().entries.emplace(key, entry);
  }
  ws().data_revision = next_revision();
  d.send(m::StatusTick{});
  EXPECT_EQ(ws().term_index.place_texts, (Texts{"Adamów", "Lipowiec", "Lipowiec Dolny", "Zator"}));
}

}  // namespace
}  // namespace corvane::ui
