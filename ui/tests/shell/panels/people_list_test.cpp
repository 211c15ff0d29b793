// The people panel: the recent scope's 20 most recent persons, the row cap,
// blank searches, the unsaved card and the empty states, and the bounded
// recency selection against a plain sort.
#include "gui/shell/panels/people_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gui/kit/panel.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/recent_people.hpp"
#include "host_fixture.hpp"
#include "i18n/text_args.hpp"
#include "model/records.hpp"

namespace corvane::ui {
namespace {

using host_testing::HostTest;

PersonListRow row(int n, std::string name) {
  PersonListRow r;
  r.id = "@I" + std::to_string(n) + "@";
  r.display_name = name;
  r.sort_name = name;
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  r.search_text = lower;
  return r;
}

FileTime at_minute(int minute) { return FileTime{} + std::chrono::minutes(1'000'000 + minute); }

struct PeopleTest : HostTest {
  // `count` persons "Person 000" …; person i changed at minute i (newer later).
  void fill(int count, bool with_times = true) {
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Person %03d", i);
      ws().people_rows.push_back(row(i, name));
      if (with_times) app.tree_mut().person_mtimes[ws().people_rows.back().id] = at_minute(i);
    }
    // The rows stand for persons the graph does not hold: keep them.
    app.derived_lists_revision = ws().data_revision;
  }
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    auto sim = simulate(PanelId::People);
    for (const std::string& t : texts(*sim))
      if (t.starts_with("Person ") || t.starts_with("\xE2\x9C\x8E ")) names.push_back(t);
    return names;
  }
};

TEST_F(PeopleTest, RecentScopeKeepsTheTwentyNewestNewestFirst) {
  struct Case {
    int rows;
    int first_shown;  // the newest, Person <rows-1>
    std::size_t shown;
  };
  for (const Case& c : std::vector<Case>{{20, 19, 20}, {21, 20, 20}, {5, 4, 5}}) {
    SCOPED_TRACE(c.rows);
    ws().people_rows.clear();
    app.tree_mut().person_mtimes.clear();
    fill(c.rows);
    const std::vector<std::string> names = listed();
    ASSERT_EQ(names.size(), c.shown);
    for (std::size_t i = 0; i < names.size(); ++i) {
      char expected[32];
      std::snprintf(expected, sizeof expected, "Person %03d", c.rows - 1 - int(i));
      EXPECT_EQ(names[i], expected);
    }
    auto sim = simulate(PanelId::People);
    EXPECT_TRUE(has_text(*sim, lookup_text("frame.recent_title")));
    EXPECT_TRUE(has_text(*sim, lookup_plural_text("count.people", c.rows))) << "all rows of the vault";
  }
}

TEST_F(PeopleTest, TwentyOneWithoutTimesDropsTheLastBySortKey) {
  fill(21, false);
  // One with a time comes first whatever its name; equal times go by sort key.
  app.tree_mut().person_mtimes["@I20@"] = at_minute(5);
  app.tree_mut().person_mtimes["@I7@"] = at_minute(9);
  app.tree_mut().person_mtimes["@I3@"] = at_minute(9);
  const std::vector<std::string> names = listed();
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names[0], "Person 003");
  EXPECT_EQ(names[1], "Person 007");
  EXPECT_EQ(names[2], "Person 020");
  EXPECT_EQ(names[3], "Person 000");
  EXPECT_EQ(names.back(), "Person 018") << "Person 019, last by sort key, dropped";
}

TEST_F(PeopleTest, BlankSearchIsAnEmptySearch) {
  fill(30);
  for (const char* search : {"", "   ", "\t \xE3\x80\x80"}) {
    SCOPED_TRACE(search);
    app.people_search = search;
    EXPECT_EQ(listed().size(), 20u);
    auto sim = simulate(PanelId::People);
    EXPECT_TRUE(has_text(*sim, lookup_text("frame.recent_title")));
  }
  // A word turns the recent cut off: every match in row order under "All".
  app.people_search = " person ";
  EXPECT_EQ(listed().size(), 30u);
  EXPECT_EQ(listed().front(), "Person 000");
}

TEST_F(PeopleTest, AllScopeCapsTheListAt250WithTheTotal) {
  ws().sources.people_scope = ListScope::All;
  struct Case {
    int rows;
    bool hint;
  };
  for (const Case& c : std::vector<Case>{{250, false}, {251, true}, {600, true}}) {
    SCOPED_TRACE(c.rows);
    ws().people_rows.clear();
    fill(c.rows);
    const std::vector<std::string> names = listed();
    ASSERT_EQ(names.size(), 250u);
    EXPECT_EQ(names.front(), "Person 000") << "row order, not recency";
    auto sim = simulate(PanelId::People);
    const std::string hint = lookup_text_with_args("list.total_hint", {{"n", std::to_string(c.rows)}});
    EXPECT_EQ(has_text(*sim, hint), c.hint);
    EXPECT_TRUE(has_text(*sim, lookup_text("list.all")));
    EXPECT_FALSE(has_text(*sim, lookup_text("frame.recent_title")));
  }
}

TEST_F(PeopleTest, EmptyStates) {
  // An empty vault, whatever the search: the first-steps card.
  for (const char* search : {"", "anna"}) {
    app.people_search = search;
    auto sim = simulate(PanelId::People);
    EXPECT_TRUE(has_text(*sim, lookup_text("list.no_people_yet")));
    EXPECT_EQ(press(*sim, lookup_text("first_steps.go")), std::vector<Message>{m::GoHome{}});
  }
  // Only persons with unsaved edits match: they sit in the card, the list says no match.
  fill(4);
  ws().people_rows.push_back(row(90, "Zofia Kowal"));
  ws().edit_states.emplace("@I90@", EditState{});
  app.people_search = "zofia";
  auto sim = simulate(PanelId::People);
  EXPECT_TRUE(has_text(*sim, lookup_text_with_args("list.unsaved", {{"n", "1"}})));
  EXPECT_TRUE(has_text(*sim, "\xE2\x9C\x8E Zofia Kowal"));
  EXPECT_TRUE(has_text(*sim, lookup_text("list.no_match")));
  EXPECT_FALSE(has_text(*sim, lookup_text("first_steps.go")));
  EXPECT_EQ(press(*sim, "\xE2\x9C\x8E Zofia Kowal"), std::vector<Message>{m::GoToDetail{"@I90@"}});
}

TEST_F(PeopleTest, UnsavedPersonsLeaveTheMainList) {
  fill(25);
  ws().edit_states.emplace("@I24@", EditState{});
  ws().edit_states.emplace("@I2@", EditState{});
  const std::vector<std::string> names = listed();
  ASSERT_EQ(names.size(), 22u);
  EXPECT_EQ(names[0], "\xE2\x9C\x8E Person 002") << "the card, in row order";
  EXPECT_EQ(names[1], "\xE2\x9C\x8E Person 024");
  EXPECT_EQ(names[2], "Person 023") << "the newest is in the card, not the list";
  EXPECT_EQ(std::count(names.begin(), names.end(), "Person 024"), 0);
}

TEST_F(PeopleTest, ControlsSendTheirMessagesAndScopeChangesTheList) {
  fill(30);
  auto sim = simulate(PanelId::People);
  EXPECT_EQ(press(*sim, lookup_text("action.new_person")), std::vector<Message>{m::NewPerson{}});
  EXPECT_EQ(press(*sim, "Person 029"), std::vector<Message>{m::GoToDetail{"@I29@"}});
  EXPECT_EQ(press(*sim, lookup_text("frame.deep_search")), std::vector<Message>{m::ShowQuery{QueryEntityKind::People}});
  EXPECT_EQ(press(*sim, lookup_text("frame.scope_all")), std::vector<Message>{m::PeopleScope{ListScope::All}});
  // Through App::update: the scope is stored and the list grows.
  app.update(m::PeopleScope{ListScope::All});
  EXPECT_EQ(listed().size(), 30u);
  sim = simulate(PanelId::People);
  EXPECT_EQ(press(*sim, lookup_text("frame.scope_recent")), std::vector<Message>{m::PeopleScope{ListScope::Recent}});
  app.update(m::PeopleScope{ListScope::Recent});
  EXPECT_EQ(listed().size(), 20u);

  sim = simulate(PanelId::People);
  sim->take_messages();
  ASSERT_TRUE(sim->click(lookup_text("action.search")));
  sim->type("k");
  EXPECT_EQ(testing::app_messages(*sim), std::vector<Message>{m::SearchChanged{"k"}});
}

// The plain rule the bounded selection must keep equal: a stable sort by
// people_recency_order, then the first rows.
std::vector<const PersonListRow*> reference_recent(std::vector<const PersonListRow*> rows, const FamilyTree& tree,
                                                   std::size_t n) {
  std::stable_sort(rows.begin(), rows.end(), [&](const PersonListRow* a, const PersonListRow* b) {
    return people_recency_order(tree, *a, *b) < 0;
  });
  rows.resize(std::min(rows.size(), n));
  return rows;
}

TEST(MostRecentRows, SameRowsAndOrderAsSortingThemAll) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const int count = int(random() % 400);
    std::vector<PersonListRow> rows;
    FamilyTree tree;
    for (int i = 0; i < count; ++i) {
      // Few names and few times, so ties of both kinds are common.
      rows.push_back(row(i, "N" + std::to_string(random() % 30)));
      if (random() % 3) tree.person_mtimes[rows.back().id] = at_minute(int(random() % 40));
    }
    std::vector<const PersonListRow*> pointers;
    for (const auto& r : rows) pointers.push_back(&r);
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(20), std::size_t(500)})
      EXPECT_EQ(most_recent_rows(pointers, tree, n), reference_recent(pointers, tree, n)) << n;
  }
}

// The candidates kept with the rows must give the list a full pass gives,
// whatever the open edit forms leave of them; rows they were not chosen
// from are never read through them.
TEST(RecentPeopleCandidates, GiveTheListOfAFullPass) {
  std::mt19937 random(11);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const int count = 1 + int(random() % 300);
    std::vector<PersonListRow> rows;
    FamilyTree tree;
    for (int i = 0; i < count; ++i) {
      rows.push_back(row(i, "N" + std::to_string(random() % 30)));
      if (random() % 3) tree.person_mtimes[rows.back().id] = at_minute(int(random() % 40));
    }
    std::map<std::string, EditState> forms;
    const int open_forms = int(random() % 12);
    for (int k = 0; k < open_forms; ++k) forms.emplace(rows[random() % rows.size()].id, EditState{});
    const PeoplePartition plain = partition_people_rows(rows, "", ListScope::Recent, forms, tree);
    for (std::size_t limit : {std::size_t(20), std::size_t(24), kRecentPeopleCandidates}) {
      const RecentPeopleRows recent = recent_people_rows(rows, tree, limit);
      EXPECT_EQ(partition_people_rows(rows, "", ListScope::Recent, forms, tree, &recent).main, plain.main) << limit;
    }
    // The kept search matches split and list the rows as a fresh pass does.
    PeopleSearchMatches found;
    for (const char* query : {"n1", "n2", " n1 ", "n"}) {
      const PeoplePartition fresh = partition_people_rows(rows, query, ListScope::All, forms, tree);
      const PeoplePartition kept = partition_people_rows(rows, query, ListScope::All, forms, tree, nullptr, &found);
      EXPECT_EQ(kept.main, fresh.main) << query;
      EXPECT_EQ(kept.unsaved, fresh.unsaved) << query;
    }
  }
  // Chosen from other rows or another graph: not used. In the graph they
  // were chosen from B is newer; without times A comes first by name.
  std::vector<PersonListRow> rows = {row(1, "A"), row(2, "B")};
  FamilyTree tree;
  tree.person_mtimes["@I2@"] = at_minute(1);
  const RecentPeopleRows chosen = recent_people_rows(rows, tree);
  ASSERT_EQ(chosen.positions, (std::vector<std::uint32_t>{1, 0}));
  const std::map<std::string, EditState> none;
  const FamilyTree other;
  EXPECT_EQ(partition_people_rows(rows, "", ListScope::Recent, none, other, &chosen).main.front()->id, "@I1@");
  std::vector<PersonListRow> grown = rows;
  grown.push_back(row(3, "C"));
  EXPECT_EQ(partition_people_rows(std::span(grown).first(2), "", ListScope::Recent, none, other, &chosen)
                .main.front()
                ->id,
            "@I1@");
}

}  // namespace
}  // namespace corvane::ui
