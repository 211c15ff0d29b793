// The lists an opening job makes on its worker leave the window exactly as
// the lists made while the vault is applied: the same rows, recent people,
// dashboard, term index, place state, history and drawn home screen.
#include "gui/jobs/opened_lists.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include <unistd.h>
#include <string>
#include <vector>

#include "gui/app/messages/vault.hpp"
#include "gui/startup.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "gui/state/place_state.hpp"
#include "gui/state/place_state_memo.hpp"
#include "gui/state/recent_people.hpp"
#include "gui/state/term_index.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "places/gazetteer.hpp"
#include "support/citations.hpp"
#include "support/driver.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// Persons with births and a death, a couple with a wedding, a relation,
// tags, a custom key, a research person, a shared event and sources with
// categories; two commits of history.
fs::path opened_lists_vault(const fs::path& root) {
  spit(root / "Persons" / "I1.md",
       "---\ntype: person\ngedcom_id: '@I1@'\ngiven: Jan\nsurname: Lis\nsex: male\nborn: 1850-03-04\n"
       "birthplace: '[[L1|Kraków]]'\ndied: 1910-11-02\ntags:\n- miller\nhair: dark\nrelations:\n- kind: godparent\n"
       "  person: '[[I3]]'\nsources:\n- source: '[[S1|Parish book]]'\n  page: '12'\nspouses:\n- '[[I2]]'\n"
       "marriages:\n- spouse: '[[I2]]'\n  married: 1875-06-01\n  married_place: Bochnia\n---\n");
  spit(root / "Persons" / "I2.md",
       "---\ntype: person\ngedcom_id: '@I2@'\ngiven: Ewa\nsurname: Lis\nsex: female\nborn: 1855-07-09\n"
       "events:\n- type: census\n  date: '1880'\n  with:\n  - '[[I1]]'\n---\n");
  spit(root / "Persons" / "I3.md",
       "---\ntype: person\ngedcom_id: '@I3@'\ngiven: Adam\nsurname: Nowak\nborn: 1877-01-20\nparents:\n"
       "- '[[I1]]'\n- '[[I2]]'\noccupation: smith\n---\n");
  spit(root / "Persons" / "I4.md", "---\ntype: person\ngedcom_id: '@I4@'\ngiven: Unknown\nresearch: true\n---\n");
  spit(root / "Places" / "L1.md", "---\ntype: place\nid: L1\nname: Kraków\nlat: 50.06\nlon: 19.94\n---\n");
  spit(root / "Places" / "L2.md", "---\ntype: place\nid: L2\nname: Bochnia\n---\n");
  spit(root / "Sources" / "S1.md", "---\ntype: source\nid: '@S1@'\ntitle: Parish book\ncategory: church\n---\n");
  spit(root / "Sources" / "S2.md", "---\ntype: source\nid: '@S2@'\ntitle: Census 1880\ncategory: census\n---\n");
  EXPECT_TRUE(ensure_git_repo(root));
  (void)git_commit_vault(root, "first");
  spit(root / "Persons" / "I5.md", "---\ntype: person\ngedcom_id: '@I5@'\ngiven: Ola\nsurname: Lis\n---\n");
  (void)git_commit_vault(root, "second");
  return root;
}

void expect_same_window(testing::Driver& made, testing::Driver& reference) {
  ASSERT_TRUE(made.app().vault_open());
  ASSERT_TRUE(reference.app().vault_open());
  const VaultWorkspace& a = *made.app().workspace();
  const VaultWorkspace& b = *reference.app().workspace();
  EXPECT_EQ(*a.tree, *b.tree);
  EXPECT_EQ(a.people_rows, b.people_rows);
  EXPECT_EQ(a.recent_people.positions, b.recent_people.positions);
  EXPECT_EQ(a.recent_people.complete, b.recent_people.complete);
  EXPECT_TRUE(a.recent_people.holds_for(a.people_rows, *a.tree)) << "the recent people belong to the shown rows";
  EXPECT_EQ(a.term_index, b.term_index);
  EXPECT_EQ(a.place_state, b.place_state);
  ASSERT_TRUE(a.place_state.memo.memo && b.place_state.memo.memo);
  EXPECT_EQ(a.place_state.memo.memo->tree_revision, a.tree_revision) << "the memo belongs to the workspace";
  EXPECT_EQ(a.place_state.memo.memo->data_revision, a.data_revision);
  EXPECT_EQ(a.place_state.memo.memo->place_revision, a.place_revision);
  EXPECT_EQ(a.place_state.memo.memo->texts.size(), b.place_state.memo.memo->texts.size());
  EXPECT_FALSE(a.place_state.place_uses.empty());
  EXPECT_EQ(a.history_commits, b.history_commits);
  EXPECT_EQ(a.source_category_labels, b.source_category_labels);
  EXPECT_EQ(a.dashboard.founder, b.dashboard.founder);
  EXPECT_EQ(a.dashboard.person_count, b.dashboard.person_count);
  EXPECT_EQ(a.dashboard.family_count, b.dashboard.family_count);
  EXPECT_EQ(a.dashboard.year_span, b.dashboard.year_span);
  EXPECT_EQ(a.dashboard.only_research_persons, b.dashboard.only_research_persons);
  EXPECT_EQ(a.dashboard.anniversaries.marked_days, b.dashboard.anniversaries.marked_days);
  EXPECT_EQ(a.dashboard.anniversaries.by_day, b.dashboard.anniversaries.by_day);
  EXPECT_EQ(*a.dashboard.shared_events, *b.dashboard.shared_events);
  EXPECT_EQ(a.dashboard.relation_backrefs, b.dashboard.relation_backrefs);
  EXPECT_EQ(a.dashboard.cited_by, b.dashboard.cited_by);
  EXPECT_EQ(made.app().derived_lists_revision, a.data_revision);

  std::vector<std::string> drawn_a, drawn_b;
  for (const auto& f : made.view().all_texts()) drawn_a.push_back(f.text);
  for (const auto& f : reference.view().all_texts()) drawn_b.push_back(f.text);
  EXPECT_EQ(drawn_a, drawn_b);
  EXPECT_FALSE(drawn_a.empty());
}

// The vault's folder, outside the windows' scratch homes (each window of a
// test gets the same home afresh); removed at the end.
struct OpenedListsVaultFolder {
  fs::path root = fs::temp_directory_path() / fmt::format("corvane-opened-lists-{}", ::getpid()) / "Lis";
  OpenedListsVaultFolder() {
    fs::remove_all(root.parent_path());
    opened_lists_vault(root);
  }
  ~OpenedListsVaultFolder() {
    std::error_code ec;
    fs::remove_all(root.parent_path(), ec);
  }
};

// A window whose settings list the vault at `root`; the launch's opening
// job has run, its record is handed back undelivered.
std::unique_ptr<testing::Driver> window_listing(const fs::path& root, std::optional<LoadedVault>& opened) {
  auto d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
    home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                    root.string()));
  });
  for (const Message& m : d->start_collect())
    if (const auto* loaded = m.get_if<m::VaultLoaded>(); loaded && loaded->v0)
      if (auto record = loaded->v0->take()) opened.emplace(std::move(*record));
  return d;
}

Message loaded_message(LoadedVault vault) { return m::VaultLoaded{TakeOnce<LoadedVault>(std::move(vault))}; }

// A tree with the cases the lists order and name awkwardly: display names
// alike but for their marks (Élise, Elise) or wholly alike (two Ada Nowak,
// ids that sort otherwise than their numbers), a person without a name, one
// whose given name is blanks, lower case before capitals and a letter
// without decomposition; a research person, a wedding whose first partner
// the vault lacks and one whose first partner is a research person, a
// family's citation, relations, shared events and places written with and
// without a link.
FamilyTree awkward_tree() {
  using testing::cites;
  FamilyTree tree;
  auto add = [&](std::string id, std::optional<std::string> given, std::optional<std::string> surname) -> Person& {
    Person p = Person::create(id);
    p.name.given = std::move(given);
    p.name.surname = std::move(surname);
    p.sources = {cites("S1")};
    return tree.persons.emplace(id, std::move(p)).first->second;
  };
  auto dated = [](std::string date, std::optional<std::string> place = {}) {
    Event e;
    e.date = std::move(date);
    if (place) e.place = PlaceRef::parse(*place);
    return e;
  };
  Person& ada = add("@I1@", "Ada", "Nowak");
  ada.birth = dated("12 MAR 1850", "Lipowiec");
  ada.death = dated("1901", "[[L1|Kraków]]");
  Person& edith = add("@I2@", "Édith", "Łęcka");
  edith.name.maiden = "Kowal";
  edith.birth = dated("ABT 1852-02-29");
  Event census = dated("1880", "Bochnia");
  census.kind = EventKind::Census;
  census.participants = {"@I1@", "@I10@"};
  census.sources = {cites("S2")};
  edith.events.push_back(census);
  add("@I3@", std::nullopt, std::nullopt).relations.push_back(Relation{"godparent", "@I1@"});
  add("@I10@", "Ada", "Nowak").birth = dated("1850-03-12", "Lipowiec");
  add("@I9@", "Élise", "Abel").birth = dated("1850-03-12");
  add("@I11@", "Elise", "Abel").death = dated("BET 1900 AND 1910");
  add("@I5@", "Jan", "de Vries").birth = Event{};
  add("@I6@", "Olga", "Zimmermann").birth = dated("", "Kraków");
  add("@I7@", "Łukasz", std::nullopt);
  Person& uncertain = add("@I8@", "Unknown", "Nowak");
  uncertain.research = true;
  uncertain.birth = dated("1849-05-05");
  add("@I12@", "   ", "Abel").no_descendants = true;
  auto family = [&](std::string id, std::optional<std::string> first, std::optional<std::string> second,
                    std::string married) {
    Family f;
    f.id = id;
    f.partner1 = std::move(first);
    f.partner2 = std::move(second);
    Event wedding = dated(std::move(married), "Bochnia");
    wedding.kind = EventKind::Marriage;
    f.events.push_back(wedding);
    f.sources = {cites("S2")};
    tree.families.emplace(id, std::move(f));
  };
  family("@F1@", "@I1@", "@I2@", "1875-06-01");
  family("@F2@", "@I99@", "@I10@", "1876-06-01");
  family("@F3@", "@I8@", "@I5@", "1877-06-01");
  return tree;
}

Gazetteer awkward_places() {
  Gazetteer places;
  GazetteerEntry krakow;
  krakow.raw_first_seen = "Kraków";
  places.entries.emplace("L1", krakow);
  GazetteerEntry bochnia;
  bochnia.raw_first_seen = "Bochnia";
  places.entries.emplace("L2", bochnia);
  return places;
}

// The lists made side by side from one id order are those made one by one,
// each with its own walk, as the window made them before.
TEST(OpenedLists, ListsMadeTogetherEqualListsMadeOneByOne) {
  set_locale("en");
  const FamilyTree tree = awkward_tree();
  const Gazetteer places = awkward_places();
  const fs::path root = fs::temp_directory_path() / fmt::format("corvane-opened-lists-awkward-{}", ::getpid());
  const std::vector<std::string> labels = {"Birth", "Census", "Other"};
  for (std::uint8_t order : {0, 1}) {
    set_name_order(order);
    const std::shared_ptr<OpenedLists> made = prepare_opened_lists(tree, places, root, labels);
    ASSERT_NE(made, nullptr);

    const std::vector<PersonListRow> rows = people_list_rows(tree.persons);
    const VaultDashboard dashboard = compute_vault_dashboard(tree, root.string());
    VaultTermIndex terms = build_vault_term_index(tree, labels);
    PlaceDerivedState place_state;
    compute_place_state(tree, places, place_state, terms);

    ASSERT_EQ(made->people_rows.size(), tree.persons.size());
    EXPECT_EQ(made->people_rows, rows) << "name order " << int(order);
    EXPECT_EQ(made->recent_people.positions, recent_people_rows(rows, tree).positions);
    EXPECT_EQ(made->term_index, terms);
    EXPECT_EQ(made->place_state, place_state);
    EXPECT_FALSE(made->term_index.place_texts.empty());
    EXPECT_EQ(made->dashboard.person_count, dashboard.person_count);
    EXPECT_EQ(made->dashboard.family_count, dashboard.family_count);
    EXPECT_EQ(made->dashboard.year_span, dashboard.year_span);
    EXPECT_EQ(made->dashboard.founder, dashboard.founder);
    EXPECT_EQ(made->dashboard.anniversaries.marked_days, dashboard.anniversaries.marked_days);
    EXPECT_EQ(made->dashboard.anniversaries.by_day, dashboard.anniversaries.by_day);
    EXPECT_EQ(*made->dashboard.shared_events, *dashboard.shared_events);
    EXPECT_EQ(made->dashboard.relation_backrefs, dashboard.relation_backrefs);
    EXPECT_EQ(made->dashboard.cited_by, dashboard.cited_by);
    ASSERT_TRUE(made->dashboard.cited_by.contains("@S2@")) << made->dashboard.cited_by.size();
    EXPECT_FALSE(made->dashboard.anniversaries.by_day.empty());
  }
  set_name_order(0);
}

TEST(OpenedLists, TheJobsListsLeaveTheWindowAsListsMadeOnApplying) {
  const OpenedListsVaultFolder folder;
  const fs::path& root = folder.root;
  // The launch's own job brings the lists along.
  std::optional<LoadedVault> job;
  auto launched = window_listing(root, job);
  ASSERT_TRUE(job);
  ASSERT_NE(job->lists, nullptr) << "the launch's opening makes the lists on its worker";
  launched->send(loaded_message(std::move(*job)));
  ASSERT_TRUE(launched->app().vault_open());
  EXPECT_EQ(launched->app().workspace()->people_rows.size(), 5u);
  EXPECT_EQ(launched->app().workspace()->history_commits.size(), 2u);

  // The reference: the same vault applied without lists.
  std::optional<LoadedVault> unused;
  auto reference = window_listing(root, unused);
  auto plain = open_vault_job(root);
  ASSERT_TRUE(plain) << plain.error();
  ASSERT_EQ(plain->lists, nullptr);
  reference->send(loaded_message(std::move(*plain)));
  expect_same_window(*launched, *reference);

  // Lists made with other labels (the language changed meanwhile) are
  // not taken: the window makes its own and ends the same.
  std::optional<LoadedVault> other;
  auto stale = window_listing(root, other);
  ASSERT_TRUE(other);
  other->lists = prepare_opened_lists(other->tree, other->places, other->vault_path, {"Not a category of ours"});
  stale->send(loaded_message(std::move(*other)));
  expect_same_window(*stale, *reference);
  const auto& categories = stale->app().workspace()->term_index.source_categories;
  EXPECT_EQ(std::count(categories.begin(), categories.end(), "Not a category of ours"), 0);

  // Lists made in another language are not taken either, though their
  // category labels read the same: their rows' texts would be foreign.
  std::optional<LoadedVault> foreign;
  auto relabelled = window_listing(root, foreign);
  ASSERT_TRUE(foreign && foreign->lists);
  foreign->lists->language = "xx";
  foreign->lists->people_rows.clear();
  relabelled->send(loaded_message(std::move(*foreign)));
  expect_same_window(*relabelled, *reference);
  EXPECT_EQ(relabelled->app().workspace()->people_rows.size(), 5u);
}

}  // namespace
}  // namespace corvane::ui
