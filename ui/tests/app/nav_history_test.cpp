/*
 * Checks the per-view back and forward lists that the navigation functions keep in a NavHistories,
 * a sequence of pairs of a view and its entries with a cursor. Entries go in through
 * record_navigation, and the step functions move the cursor and return the entry it lands on, or
 * nothing at an end. The tests read the pairs by position, so they also rely on views standing in
 * the order they were first recorded.
 */
#include "gui/app/nav_history.hpp"

#include <gtest/gtest.h>

namespace corvane::ui {
namespace {

NavEntry tree(std::string id) { return {NavView::Tree, std::move(id)}; }

TEST(NavHistory, PushKeepsOneEntryForARepeatAndCutsTheForwardPart) {
  NavHistories h;
  record_navigation(h, tree("A"));
  record_navigation(h, tree("A"));
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].second.entries.size(), 1u);

  // After A and B the cursor is 1, and the step back makes it 0. Recording C there cuts B off and
  // appends, which leaves A, C with the cursor at 1.
  record_navigation(h, tree("B"));
  auto back = history_step_back(h, NavView::Tree);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, tree("A"));
  record_navigation(h, tree("C"));
  EXPECT_EQ(h[0].second.entries, (std::vector<NavEntry>{tree("A"), tree("C")}));
  EXPECT_EQ(h[0].second.cursor, 1u);
}

TEST(NavHistory, StepsStopAtTheEnds) {
  NavHistories h;
  EXPECT_FALSE(history_step_back(h, NavView::Map));
  EXPECT_FALSE(history_step_forward(h, NavView::Map));
  // An entry without a person still counts as an entry, so the step back from P1 has somewhere to
  // land.
  record_navigation(h, {NavView::Map, std::nullopt});
  record_navigation(h, {NavView::Map, "P1"});
  EXPECT_FALSE(history_step_forward(h, NavView::Map));
  EXPECT_TRUE(history_has_back(h, NavView::Map));
  EXPECT_EQ(history_step_back(h, NavView::Map), (NavEntry{NavView::Map, std::nullopt}));
  EXPECT_FALSE(history_step_back(h, NavView::Map));
  EXPECT_FALSE(history_has_back(h, NavView::Map));
  EXPECT_TRUE(history_has_forward(h, NavView::Map));
  EXPECT_EQ(history_step_forward(h, NavView::Map), (NavEntry{NavView::Map, "P1"}));
  EXPECT_FALSE(history_has_forward(h, NavView::Map));
}

TEST(NavHistory, EachViewHasItsOwnHistory) {
  NavHistories h;
  record_navigation(h, tree("A"));
  record_navigation(h, tree("B"));
  record_navigation(h, {NavView::Map, "A"});
  record_navigation(h, {NavView::Map, "B"});
  // Statistics entries are always equal to each other.
  record_navigation(h, {NavView::Stats, std::nullopt});
  record_navigation(h, {NavView::Stats, std::nullopt});
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[2].second.entries.size(), 1u);

  // The map's cursor goes from 1 to 0, while the tree's history at position 0 must keep its cursor
  // at 1.
  ASSERT_TRUE(history_step_back(h, NavView::Map));
  EXPECT_EQ(h[0].second.cursor, 1u) << "going back in the map leaves the tree alone";

  drop_navigation_history(h, NavView::Map);
  EXPECT_FALSE(history_has_forward(h, NavView::Map));
  // Dropping removes the whole pair, so Stats moves up from position 2 to 1.
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].first, NavView::Tree);
  EXPECT_EQ(h[1].first, NavView::Stats);
}

TEST(NavHistory, TabsFindTheirHistory) {
  const std::vector<std::pair<ViewKind, std::optional<NavView>>> cases = {
      {view::Tree{}, NavView::Tree},     {view::Graph{}, NavView::Graph},
      {view::Map{}, NavView::Map},       {view::LifeStory{}, NavView::LifeStory},
      {view::Stats{}, NavView::Stats},   {view::Timeline{}, NavView::Timeline},
      {view::Query{}, std::nullopt},     {view::Analysis{"kinship"}, std::nullopt},
      {view::Compare{}, std::nullopt},
  };
  for (const auto& [kind, view] : cases) EXPECT_EQ(nav_view_of(kind), view) << kind.index();
}

}  // namespace
}  // namespace corvane::ui
