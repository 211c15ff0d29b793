// Graph changes that name their records let the derived lists keep the
// tables those records cannot touch: after each change of the table, and
// after several before one rebuild, every list equals what a full build of
// the changed graph gives, and the kept tables really were kept.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/state/graph_changes.hpp"
#include "gui/state/recent_people.hpp"
#include "i18n/locale.hpp"
#include "support/citations.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// An empty date leaves the event undated, and an empty place leaves its place as
// default-constructed, so the cases can give just the parts they need.
Event graph_change_event(EventKind kind, std::string date, std::string place = {}) {
  Event e;
  e.kind = kind;
  if (!date.empty()) e.date = std::move(date);
  if (!place.empty()) e.place = PlaceRef::parse(place);
  return e;
}

// The key form used throughout this graph: 7 gives "@I7@". Participants, relation targets,
// partners and children are built with it too, so their references match the map's keys.
std::string graph_change_pid(int i) { return "@I" + std::to_string(i) + "@"; }

// Sixty persons in twenty couples with children, citations, participants,
// relations, tags, custom kinds and places; a research person; two sources.
FamilyTree graph_change_tree() {
  FamilyTree tree;
  for (const char* id : {"S1", "S2"}) {
    Source s;
    s.id = std::string("@") + id + "@";
    s.title = std::string("Register ") + id;
    s.category = "Church";
    tree.sources.emplace(s.id, s);
  }
  // The divisors decide which persons the cases below can change: events sit on multiples of 6 (6,
  // 12, 18 and 24 are used), relations on multiples of 8 (16), tags on multiples of 9 (9) and
  // citations on multiples of 5 (5 and 10 have one, 7 has none). With another divisor, a case's
  // events[0] or relations[0] could read an empty list.
  for (int i = 0; i < 60; ++i) {
    Person p = Person::create(graph_change_pid(i));
    p.name.given = i % 7 == 0 ? "Élise" : "Jan";
    p.name.surname = i % 3 == 0 ? "Nowak" : "Kowalski";
    // The month is 1 + i % 9, which stays within 1 to 9, so the fixed "0" before it gives two
    // digits: person 4 is born 1804-05-12 and person 9 1809-01-12.
    p.birth = graph_change_event(EventKind::Birth, std::to_string(1800 + i) + "-0" + std::to_string(1 + i % 9) + "-12",
                                 i % 2 ? "Lipowiec" : "Żabno");
    if (i % 4 == 0) p.death = graph_change_event(EventKind::Death, std::to_string(1870 + i));
    if (i % 5 == 0) p.sources.push_back(testing::cites(i % 10 == 0 ? "S1" : "S2"));
    if (i % 6 == 0) {
      Event fair = graph_change_event(EventKind::Other, std::to_string(1830 + i));
      fair.event_type = "Fair";
      fair.participants.push_back(graph_change_pid((i + 1) % 60));
      p.events.push_back(fair);
    }
    // The remainder keeps targets among the sixty persons. Person 16 points to 19 until its case
    // sends it to 33, and person 56 points to 59, the research person.
    if (i % 8 == 0) p.relations.push_back(Relation{"Godparent", graph_change_pid((i + 3) % 60)});
    if (i % 9 == 0) p.tags_mut().push_back("emigrant");
    p.research = i == 59;
    tree.persons.emplace(p.id, std::move(p));
  }
  // Persons 0 to 39 form the couples and 40 to 59 are their children, one to a family: @F5@ joins
  // 10 and 11 with child 45. Even-numbered families have a wedding, which the case that moves the
  // one of @F2@ needs.
  for (int f = 0; f < 20; ++f) {
    Family family;
    family.id = "@F" + std::to_string(f) + "@";
    family.partner1 = graph_change_pid(2 * f);
    family.partner2 = graph_change_pid(2 * f + 1);
    if (40 + f < 60) family.children.push_back(graph_change_pid(40 + f));
    if (f % 2 == 0) family.events.push_back(graph_change_event(EventKind::Marriage, std::to_string(1825 + f) + "-06-01"));
    if (f % 5 == 0) family.sources.push_back(testing::cites("S2"));
    tree.families.emplace(family.id, std::move(family));
  }
  // Run after the last family is in the map, because memberships are worked out from the families'
  // partners and children. The partner case below repeats the call for the same reason.
  tree.rebuild_family_memberships();
  return tree;
}

// One change together with the records it is declared to touch: names lists person ids, then
// family ids, then source ids. What apply changes has to be covered by names, since the App
// decides from them which tables it may keep.
struct GraphChangeCase {
  std::string what;
  GraphChange names;
  std::function<void(FamilyTree&)> apply;
  bool keeps_shared_events = false;  // the participants' index is the same object
};

// Looks the person up with at(), which throws for an id not in the graph, so a case aimed at a
// missing person fails at once instead of creating a record.
Person& person_in(FamilyTree& tree, int i) { return tree.persons.at(graph_change_pid(i)); }

// The cases run in this order on one graph, so a later case sees what the earlier ones did.
// Removals come near the end, and a new case must not rely on @F6@ or person 45 after them.
std::vector<GraphChangeCase> graph_change_cases() {
  return {
      {"birth note typed", {{graph_change_pid(3)}, {}, {}},
       [](FamilyTree& t) { person_in(t, 3).birth->texts_mut().note = "christened the same day"; }, true},
      {"birth date changed", {{graph_change_pid(4)}, {}, {}},
       [](FamilyTree& t) { person_in(t, 4).birth->date = "1701-02-03"; }, true},
      {"renamed, citing a source", {{graph_change_pid(5)}, {}, {}},
       [](FamilyTree& t) { person_in(t, 5).name.surname = "Ąbel"; }, true},
      {"partner renamed, the couple citing", {{graph_change_pid(0)}, {}, {}},
       [](FamilyTree& t) { person_in(t, 0).name.given = "Zofia"; }, true},
      {"a source cited", {{graph_change_pid(7)}, {}, {}},
       [](FamilyTree& t) { person_in(t, 7).sources.push_back(testing::cites("S1")); }, true},
      {"an event's citation dropped", {{graph_change_pid(10)}, {}, {}},
       [](FamilyTree& t) { person_in(t, 10).sources.clear(); }, true},
      {"own kind renamed", {{graph_change_pid(6), graph_change_pid(12)}, {}, {}},
       [](FamilyTree& t) {
         // Two persons change under one declaration, while others such as 0 and 24 keep "Fair", so
         // the graph then holds both custom kinds. The participants stay as they were, hence the
         // index is expected to be kept.
         for (int i : {6, 12}) person_in(t, i).events[0].event_type = "Feast";
       },
       true},
      {"own kind made built-in", {{graph_change_pid(18)}, {}, {}},
       [](FamilyTree& t) {
         // The custom name goes together with the kind, leaving an ordinary census. Participant 19
         // remains on the event, so the participants' index has no reason to change.
         Event& e = person_in(t, 18).events[0];
         e.kind = EventKind::Census;
         e.event_type.reset();
       },
       true},
      {"participant added", {{graph_change_pid(24)}, {}, {}},
       [](FamilyTree& t) { person_in(t, 24).events[0].participants.push_back(graph_change_pid(50)); }, false},
      {"relation retargeted", {{graph_change_pid(16)}, {}, {}},
       [](FamilyTree& t) { person_in(t, 16).relations[0].target = graph_change_pid(33); }, true},
      {"tag and custom field", {{graph_change_pid(9)}, {}, {}},
       [](FamilyTree& t) {
         person_in(t, 9).tags_mut().push_back("soldier");
         person_in(t, 9).custom_fields.emplace("regiment", YamlValue::string("7th"));
       },
       true},
      {"birth place changed", {{graph_change_pid(11)}, {}, {}},
       [](FamilyTree& t) { person_in(t, 11).birth->place = PlaceRef::parse("Kraków"); }, true},
      {"made a research person", {{graph_change_pid(20)}, {}, {}},
       [](FamilyTree& t) { person_in(t, 20).research = true; }, true},
      {"family's wedding moved", {{}, {"@F2@"}, {}},
       [](FamilyTree& t) { t.families.at("@F2@").events[0].date = "1790-12-24"; }, true},
      {"family's partner changed", {{graph_change_pid(8), graph_change_pid(9), graph_change_pid(13)}, {"@F4@"}, {}},
       [](FamilyTree& t) {
         // @F4@ starts with partners 8 and 9. The names therefore include 9, who leaves, and 13,
         // who joins, as well as 8, whose partner changes. Person 13 is also in @F6@ and so
         // belongs to two couples until the next case.
         t.families.at("@F4@").partner2 = graph_change_pid(13);
         t.rebuild_family_memberships();
       },
       false},
      {"family removed", {{}, {"@F6@"}, {}}, [](FamilyTree& t) { t.families.erase("@F6@"); }, false},
      {"source renamed", {{}, {}, {"@S2@"}}, [](FamilyTree& t) { t.sources.at("@S2@").title = "Parish book"; },
       true},
      {"person deleted", {{graph_change_pid(45)}, {"@F5@"}, {}},
       [](FamilyTree& t) {
         // Person 45 is the sole child of @F5@, and no participant or relation points to it, so
         // clearing the children leaves no reference to a missing person. It also cites S2, so the
         // cited-by lists must lose an entry.
         t.persons.erase(graph_change_pid(45));
         t.families.at("@F5@").children.clear();
       },
       false},
      {"person added", {{"@I100@"}, {}, {}},
       [](FamilyTree& t) {
         // The id lies outside the range 0 to 59 and so cannot collide with an existing key. The
         // full birth date gives the calendar a new entry as well as the people rows.
         Person p = Person::create("@I100@");
         p.name.given = "Adam";
         p.birth = graph_change_event(EventKind::Birth, "1900-01-01", "Lipowiec");
         t.persons.emplace(p.id, std::move(p));
       },
       false},
  };
}

// The lists the App holds against those a fresh App builds from a copy of
// its graph.
void expect_lists_as_built_afresh(App& app, const std::string& step) {
  // The fresh App has no tables from earlier builds to lean on, and its graph is a deep copy under
  // a new revision. The place index is handed over as it is, so both sides work from the same
  // places.
  VaultWorkspace& ws = *app.workspace();
  App fresh;
  {
    VaultWorkspace copy;
    copy.vault_root = ws.vault_root;
    copy.tree = std::make_shared<const FamilyTree>(*ws.tree);
    copy.place_index = ws.place_index;
    copy.data_revision = next_revision();
    fresh.phase = Ready{std::move(copy)};
  }
  fresh.rebuild_derived_lists();
  const VaultWorkspace& f = *fresh.workspace();
  EXPECT_EQ(ws.people_rows, f.people_rows) << step;
  // These are positions in people_rows, so they mean the same on both sides only when the rows
  // compared just before are equal.
  EXPECT_EQ(ws.recent_people.positions, f.recent_people.positions) << step;
  EXPECT_EQ(ws.term_index, f.term_index) << step;
  const VaultDashboard& a = ws.dashboard;
  const VaultDashboard& b = f.dashboard;
  EXPECT_EQ(a.founder, b.founder) << step;
  EXPECT_EQ(a.person_count, b.person_count) << step;
  EXPECT_EQ(a.family_count, b.family_count) << step;
  EXPECT_EQ(a.only_research_persons, b.only_research_persons) << step;
  EXPECT_EQ(a.year_span, b.year_span) << step;
  EXPECT_EQ(a.anniversaries.marked_days, b.anniversaries.marked_days) << step;
  EXPECT_EQ(a.anniversaries.by_day, b.anniversaries.by_day) << step;
  // Compares the contents behind the pointers. Whether the index is still the same object is a
  // separate question, asked by the tests that need it.
  EXPECT_EQ(*a.shared_events, *b.shared_events) << step;
  EXPECT_EQ(a.relation_backrefs, b.relation_backrefs) << step;
  EXPECT_EQ(a.cited_by, b.cited_by) << step;
}

class GraphChangesApp : public ::testing::Test {
 protected:
  void SetUp() override {
    set_locale("en");
    dir_ = corvane::testing::fresh_test_dir("corvane-graph-changes");
    config_home_.set(dir_.c_str());
    VaultWorkspace ws;
    ws.vault_root = dir_ / "vault";
    ws.tree = std::make_shared<const FamilyTree>(graph_change_tree());
    ws.data_revision = next_revision();
    app_.phase = Ready{std::move(ws)};
    // Builds the lists once before a test starts, so there are earlier tables that a named change
    // can keep.
    app_.rebuild_derived_lists();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void expect_as_built_afresh(const std::string& step) { expect_lists_as_built_afresh(app_, step); }

  App app_;
  fs::path dir_;
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(GraphChangesApp, EachNamedChangeGivesTheListsOfAFullBuild) {
  for (const GraphChangeCase& c : graph_change_cases()) {
    VaultWorkspace& ws = *app_.workspace();
    // Held for its address alone and never read through, as the index may be replaced during the
    // update.
    const SharedEventIndex* shared_before = ws.dashboard.shared_events.get();
    c.apply(tree_mut_changing(app_, c.names));
    // The tick brings no change of its own; handling it makes the App bring its lists up to date
    // with the changed graph.
    app_.update(m::StatusTick{});
    expect_as_built_afresh(c.what);
    // Checks both directions: a case marked false must get a new index, just as a case marked true
    // must keep the old one.
    EXPECT_EQ(ws.dashboard.shared_events.get() == shared_before, c.keeps_shared_events) << c.what;
  }
}

TEST_F(GraphChangesApp, AllChangesBeforeOneRebuildGiveTheListsOfAFullBuild) {
  for (const GraphChangeCase& c : graph_change_cases()) c.apply(tree_mut_changing(app_, c.names));
  app_.update(m::StatusTick{});
  expect_as_built_afresh("all at once");
}

TEST_F(GraphChangesApp, AChangeNamingNothingInBetweenBuildsEverything) {
  const SharedEventIndex* shared_before = app_.workspace()->dashboard.shared_events.get();
  person_in(tree_mut_changing(app_, {{graph_change_pid(3)}, {}, {}}), 3).birth->texts_mut().note = "named";
  // Not named: the participant index must follow it all the same.
  person_in(app_.tree_mut(), 24).events[0].participants.push_back(graph_change_pid(51));
  // A named change after the unnamed one must not narrow the rebuild to persons 3 and 5, or the
  // new participant 51 on person 24's event would be missed.
  person_in(tree_mut_changing(app_, {{graph_change_pid(5)}, {}, {}}), 5).birth->texts_mut().note = "named too";
  app_.update(m::StatusTick{});
  expect_as_built_afresh("unnamed change");
  EXPECT_NE(app_.workspace()->dashboard.shared_events.get(), shared_before);
}

// Saves through the form on a copy of the example vault: each leaves the
// lists a full build of the saved graph gives.
TEST(GraphChangesSave, SavedFormsLeaveTheListsOfAFullBuild) {
  fs::path vault;
  testing::Driver d([&](testing::ScratchHome& home) {
    vault = home.root() / "Example";
    fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
        vault.string()));
  });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  VaultWorkspace& ws = *d.app().workspace();
  auto expect_as_a_full_rebuild = [&](const std::string& what) {
    // The same App built whole: its panels, place state and note times alike.
    const std::vector<PersonListRow> rows = ws.people_rows;
    const std::vector<std::uint32_t> recent = ws.recent_people.positions;
    const VaultTermIndex terms = ws.term_index;
    VaultDashboard kept = ws.dashboard;
    // Copied by value, because the copied dashboard shares its index with the original through a
    // pointer.
    const SharedEventIndex shared = *kept.shared_events;
    // Without a recorded revision the App cannot take its lists as current, so the next call
    // builds them whole. The copies above must be taken before this.
    d.app().derived_lists_revision.reset();
    d.app().rebuild_derived_lists();
    EXPECT_EQ(rows, ws.people_rows) << what;
    // The saved notes' new times put them first among the recent persons.
    EXPECT_EQ(recent, ws.recent_people.positions) << what;
    EXPECT_EQ(terms, ws.term_index) << what;
    EXPECT_EQ(kept.founder, ws.dashboard.founder) << what;
    EXPECT_EQ(kept.person_count, ws.dashboard.person_count) << what;
    EXPECT_EQ(kept.family_count, ws.dashboard.family_count) << what;
    EXPECT_EQ(kept.year_span, ws.dashboard.year_span) << what;
    EXPECT_EQ(kept.anniversaries.by_day, ws.dashboard.anniversaries.by_day) << what;
    EXPECT_EQ(shared, *ws.dashboard.shared_events) << what;
    EXPECT_EQ(kept.relation_backrefs, ws.dashboard.relation_backrefs) << what;
    EXPECT_EQ(kept.cited_by, ws.dashboard.cited_by) << what;
    // The titles the saves patched are those a whole pass gives.
    const KeptNoteTitles& titles = kept_note_titles(ws.people_rows_memo);
    // A failure here leaves just this lambda, which is enough to keep the dereference below from
    // reaching a missing index.
    ASSERT_TRUE(titles.index) << what;
    EXPECT_EQ(titles.revision, ws.data_revision) << what;
    EXPECT_EQ(*titles.index, NoteTitleIndex(*ws.tree)) << what;
  };
  // `rows_kept`: the save changes no people row, so the recent persons are
  // patched for the saved notes, never chosen again from every row.
  auto save = [&](const std::string& id, Message edit, const std::string& what, bool rows_kept) {
    const SharedEventIndex* shared_before = ws.dashboard.shared_events.get();
    ws.selected_person = id;
    d.send(m::BeginEdit{});
    ASSERT_EQ(ws.edited_person, id) << what;
    d.send(std::move(edit));
    // Read right before the save, so walks made while the form was opened or edited are not
    // counted against it.
    const std::uint64_t walks = recent_people_walks();
    d.send(m::Save{});
    EXPECT_FALSE(ws.edited_person) << what << ": the form closes";
    if (rows_kept) {
      EXPECT_EQ(recent_people_walks(), walks) << what;
    }
    ASSERT_FALSE(ws.recent_people.positions.empty()) << what;
    EXPECT_EQ(ws.people_rows[ws.recent_people.positions[0]].id, id) << what << ": the saved note is the latest";
    EXPECT_EQ(ws.dashboard.shared_events.get(), shared_before) << what << ": no participant changed, the index stays";
    expect_as_a_full_rebuild(what);
  };
  // The first save after the open may choose them once (the open touched times).
  save("@I1@", m::EditBirthNote{"christened at home"}, "a birth note", false);
  save("@I2@", m::EditBirthNote{"christened in the church"}, "another birth note", true);
  save("@I1@", m::EditGiven{"Wojtek"}, "a name", false);
  save("@I2@", m::EditBirthDate{"3 MAR 1841"}, "a birth date", false);
  // The argument is read when the call is made, so it is the "Wojtek" saved two steps earlier.
  // After the surname below, persons 1 and 3 share their full name, a tie that rows and note
  // titles must settle as a full build does.
  save("@I3@", m::EditGiven{ws.tree->persons.at("@I1@").name.given.value_or("")}, "a namesake's name", false);
  save("@I3@", m::EditSurname{ws.tree->persons.at("@I1@").name.surname.value_or("")}, "a namesake's surname", false);
}

}  // namespace
}  // namespace corvane::ui
