/*
 * Drives an App through a test driver and checks which tabs are open, in what order, and what
 * becomes of their histories and view models. The fixture writes a vault of three persons and
 * opens it; its tabs() folds the main tab and the extra tabs into one line such as "Map | Tree
 * Graph", which the tests compare. Screens are put in place directly with open(), while d.send()
 * takes the road of the messages, and refreshes are called on the app itself. The graph's fit and
 * the app without a vault are tested without the fixture.
 */
#include "gui/state/tabs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/state/panels.hpp"
#include "support/driver.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// A driver with a small vault open (persons I1 to I3).
struct Tabs : ::testing::Test {
  // The vault and the settings that name it are written while the driver is built, since start()
  // in SetUp() opens what the settings list.
  testing::Driver d{[](testing::ScratchHome& home) {
    const fs::path vault = home.root() / "Lis family";
    for (const char* id : {"I1", "I2", "I3"})
      spit(vault / "Persons" / fmt::format("{}.md", id),
           fmt::format("---\ntype: person\nid: \"@{}@\"\nname: Anna {}\n---\n", id, id));
    home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                    vault.string()));
  }};

  void SetUp() override {
    d.start();
    // ws() dereferences the workspace, so a test must not go on without an open vault.
    ASSERT_TRUE(d.app().vault_open());
  }
  App& app() { return d.app(); }
  VaultWorkspace& ws() { return *d.app().workspace(); }

  // The tab set as one line: the main tab, "|", the extra tabs in order.
  std::string tabs() {
    auto name = [](const ViewTab& tab) -> std::string {
      const auto key = view_key(tab);
      // The home screen is the one without a key.
      if (!key) return "Home";
      // Indexed by the key's variant index, so the names must stand in the order of the variant's
      // alternatives; a new alternative needs its name at the same place.
      static const char* const names[] = {"Tree",  "Graph",    "Map",         "LifeStory", "Stats",
                                          "Snapshot", "ResearchHealth", "Query", "Analysis", "Timeline",
                                          "HistoryDiff", "Compare", "AddRelative"};
      std::string text = names[key->index()];
      // Two analyses with different ids are different tabs, so the id is part of the text:
      // "Analysis:ages".
      if (const auto* a = std::get_if<view::Analysis>(&*key)) text += ":" + a->v0;
      return text;
    };
    std::string line = name(ws().main_tab) + " |";
    for (const ViewTab& tab : ws().extra_tabs) line += " " + name(tab);
    return line;
  }

  // Gives the inspector's slot, adding one if the layout has none. The slot is looked up again
  // after push_back, which may move the others; for the same reason the reference must not be kept
  // across a change of the layout.
  PanelSlot& inspector() {
    if (!find_panel(ws().panel_layout, PanelId::Inspector))
      ws().panel_layout.push_back(PanelSlot{static_cast<std::uint8_t>(PanelId::Inspector), 320.0f, true, false});
    return *find_panel(ws().panel_layout, PanelId::Inspector);
  }

  // Opens each screen in turn, as the screens' handlers do.
  void open(std::vector<Screen> screens) {
    for (Screen& s : screens) app().show_screen_in_tab(std::move(s));
  }
};

TreeScreen tree(const char* person) {
  TreeScreen s;
  s.focus = person;
  return s;
}
MapScreen map_of(const char* person) {
  MapScreen s;
  s.person = person;
  return s;
}
// A life story is a MapScreen too; the flag alone gives it a key of its own, so that it can stand
// beside a map.
MapScreen life_story() {
  MapScreen s;
  s.life_story = true;
  return s;
}
AnalysisScreen analysis(const char* id) {
  AnalysisScreen s;
  s.id = id;
  return s;
}

TEST_F(Tabs, OpeningAScreenReplacesTheSameKeyAndParksAnyOther) {
  EXPECT_EQ(tabs(), "Home |");

  open({tree("I1"), tree("I2")});
  EXPECT_EQ(tabs(), "Tree |") << "a tree over a tree replaces it in place; home is never listed";
  EXPECT_EQ(ws().main_tab.as<TreeScreen>()->focus, "I2");

  // Step by step: the map of I1 parks the tree ("Map | Tree"); the tree of I3 drops the parked
  // tree of I2 and parks the map ("Tree | Map"); the map of I2 drops the parked map of I1 and
  // parks the tree of I3 ("Map | Tree").
  open({map_of("I1"), tree("I3"), map_of("I2")});
  EXPECT_EQ(tabs(), "Map | Tree") << "the parked map is dropped, the tree parked, the new map in front";
  EXPECT_EQ(ws().main_tab.as<MapScreen>()->person, "I2");
  EXPECT_EQ(ws().extra_tabs[0].as<TreeScreen>()->focus, "I3");

  // The screen that leaves the front goes to the end of the list, so the map stands after the
  // tree.
  open({HomeScreen{}});
  EXPECT_EQ(tabs(), "Home | Tree Map") << "going home parks the screen";
  open({GraphScreen{}});
  EXPECT_EQ(tabs(), "Graph | Tree Map") << "opening from home drops the home screen";
  open({life_story()});
  EXPECT_EQ(tabs(), "LifeStory | Tree Map Graph") << "a life story is not the map's key";
}

TEST_F(Tabs, ParkingAPlayingMapPausesItAndDropsItsStoryPlan) {
  MapScreen playing;
  playing.playback_running = true;
  playing.story_plan = true;
  playing.story_plan_waiting = true;
  // Opening the tree is what parks the map; the flags are then read from the parked screen, not
  // from the moved one.
  open({std::move(playing), tree("I1")});
  ASSERT_EQ(tabs(), "Tree | Map");
  const MapScreen& parked = *ws().extra_tabs[0].as<MapScreen>();
  EXPECT_FALSE(parked.playback_running);
  EXPECT_FALSE(parked.story_plan);
  EXPECT_FALSE(parked.story_plan_waiting);
}

TEST_F(Tabs, SelectingAParkedTabMovesTheMainTabToTheEndOfTheList) {
  open({tree("I1"), GraphScreen{}, StatsScreen{}, map_of("I1")});
  ASSERT_EQ(tabs(), "Map | Tree Graph Stats");
  const auto generation = app().graph_sim_generation;

  // Selecting is no swap: the tree leaves its place, the gap closes and the map is appended. A
  // swap would give "Tree | Map Graph Stats".
  d.send(m::SelectView{view::Tree{}});
  EXPECT_EQ(tabs(), "Tree | Graph Stats Map");
  d.send(m::SelectView{view::Stats{}});
  EXPECT_EQ(tabs(), "Stats | Graph Map Tree");
  EXPECT_EQ(app().graph_sim_generation, generation) << "only the graph restarts its tick";

  // Both are opened by hand first, so that it shows which of them the next messages close.
  app().founder_picker_open = true;
  inspector().open = true;
  d.send(m::SelectView{view::Stats{}});
  EXPECT_EQ(tabs(), "Stats | Graph Map Tree") << "the main tab's own key changes nothing";
  EXPECT_TRUE(inspector().open) << "not even a panel";
  EXPECT_FALSE(app().founder_picker_open) << "but the home screen's picker closes";

  d.send(m::SelectView{view::Timeline{}});
  EXPECT_EQ(tabs(), "Stats | Graph Map Tree") << "a key no tab has leaves the tabs";
  EXPECT_FALSE(inspector().open) << "and hides the inspector";
}

// The generation goes up by one for a graph that comes to the front, and also when no graph tab
// exists and the tabs stay as they are; a graph already in front leaves it.
TEST_F(Tabs, SelectingTheGraphRaisesTheGenerationUnlessItIsInFront) {
  struct Case {
    const char* name;
    std::vector<Screen> opened;
    bool raised;
    const char* after;
  };
  std::vector<Case> cases;
  cases.push_back({"parked graph", {GraphScreen{}, tree("I1")}, true, "Graph | Tree"});
  cases.push_back({"graph in front", {GraphScreen{}}, false, "Graph |"});
  cases.push_back({"no graph tab", {tree("I1")}, true, "Tree |"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one app, so each starts again from the home screen without parked tabs.
    ws().main_tab = ViewTab{HomeScreen{}};
    ws().extra_tabs.clear();
    open(std::move(c.opened));
    // Read after the screens are opened, so that the difference comes from the message alone.
    const auto before = app().graph_sim_generation;
    d.send(m::SelectView{view::Graph{}});
    EXPECT_EQ(tabs(), c.after);
    EXPECT_EQ(app().graph_sim_generation, before + (c.raised ? 1 : 0));
  }
}

TEST_F(Tabs, ClosingTheMainTabShowsTheMostRecentlyParkedOneOrHome) {
  open({tree("I1"), StatsScreen{}, GraphScreen{}, map_of("I1")});
  ASSERT_EQ(tabs(), "Map | Tree Stats Graph");
  auto generation = app().graph_sim_generation;

  inspector().open = true;
  d.send(m::CloseView{view::Stats{}});
  EXPECT_EQ(tabs(), "Map | Tree Graph") << "closing a parked tab leaves the main tab";
  EXPECT_TRUE(inspector().open) << "and the panels";
  d.send(m::CloseView{view::Graph{}});
  EXPECT_EQ(tabs(), "Map | Tree");
  EXPECT_EQ(app().graph_sim_generation, generation) << "a parked graph closing restarts nothing";

  // From "Map | Tree" the graph parks the map and the stats park the graph, which makes the graph
  // the last one parked.
  open({GraphScreen{}, StatsScreen{}});
  ASSERT_EQ(tabs(), "Stats | Tree Map Graph");
  // Read again here, so that opening the graph does not count in the comparison below.
  generation = app().graph_sim_generation;
  d.send(m::CloseView{view::Stats{}});
  EXPECT_EQ(tabs(), "Graph | Tree Map");
  EXPECT_EQ(app().graph_sim_generation, generation + 1) << "the parked graph in front restarts its tick";
  EXPECT_FALSE(inspector().open);

  // Each close takes the last tab of the list to the front: without the graph "Map | Tree",
  // without the map "Tree |".
  d.send(m::CloseView{view::Graph{}});
  d.send(m::CloseView{view::Map{}});
  EXPECT_EQ(tabs(), "Tree |");
  d.send(m::CloseView{view::Tree{}});
  EXPECT_EQ(tabs(), "Home |");
  d.send(m::CloseView{view::Tree{}});
  EXPECT_EQ(tabs(), "Home |") << "closing a key nobody has changes nothing";
}

TEST_F(Tabs, TwoAnalysesCoexistAndCloseOneByOne) {
  // The second "ages" finds its key parked, so the parked one is dropped and "names" is parked in
  // its turn: two tabs, not three.
  open({analysis("ages"), analysis("names"), analysis("ages")});
  EXPECT_EQ(tabs(), "Analysis:ages | Analysis:names");
  d.send(m::CloseView{view::Analysis{"names"}});
  EXPECT_EQ(tabs(), "Analysis:ages |");
  d.send(m::CloseView{view::Analysis{"other"}});
  EXPECT_EQ(tabs(), "Analysis:ages |");
}

TEST_F(Tabs, ClosingAViewTakesItsHistoryAlong) {
  d.send(m::ShowTree{"I1"});
  d.send(m::ShowMap{});
  // There is one history for each kind of view, in the order of the first visits: the tree's at 0,
  // the map's at 1.
  ASSERT_EQ(app().nav_histories.size(), 2u);
  d.send(m::CloseView{view::Tree{}});
  ASSERT_EQ(app().nav_histories.size(), 1u);
  EXPECT_EQ(app().nav_histories[0].first, NavView::Map);
}

TEST_F(Tabs, ClosingTheAddRelativeTabForgetsWhoseRelativeWasAdded) {
  // Set by hand because the screen is opened directly here, without the message that starts adding
  // a relative.
  ws().add_relative_target = "I1";
  open({AddRelativeScreen{"I1"}});
  d.send(m::CloseView{view::AddRelative{}});
  EXPECT_EQ(tabs(), "Home |");
  EXPECT_FALSE(ws().add_relative_target);
}

TEST_F(Tabs, ComparisonsOpenAsTheCompareTab) {
  open({tree("I1")});
  app().founder_picker_open = true;
  // The comparison carries a score and a reason, and both must arrive in the screen unchanged.
  d.send(m::OpenCompare{"I1", "I2", 87, "same name"});
  EXPECT_EQ(tabs(), "Compare | Tree");
  EXPECT_EQ(*ws().main_tab.as<CompareScreen>(), (CompareScreen{"I1", "I2", 87, "same name"}));
  EXPECT_FALSE(app().founder_picker_open);

  // Set beforehand to show that both are cleared even when the comparison itself is refused.
  app().compare_with = "I3";
  app().quick_find_query = "Ann";
  d.send(m::OpenManualCompare{"I3", "I3"});
  EXPECT_EQ(tabs(), "Compare | Tree") << "a person compared with themselves opens nothing";
  EXPECT_FALSE(app().compare_with);
  EXPECT_FALSE(app().quick_find_query);

  d.send(m::OpenManualCompare{"I3", "I1"});
  EXPECT_EQ(tabs(), "Compare | Tree") << "the new comparison replaces the old one in place";
  // A comparison chosen by hand has no score and no reason.
  EXPECT_EQ(*ws().main_tab.as<CompareScreen>(), (CompareScreen{"I3", "I1", std::nullopt, ""}));
}

// The generation goes from 0 to 1 with the first message and stays there: closing, comparing and
// showing a screen must do nothing, not even fail, while there is no workspace to hold tabs.
TEST(TabsWithoutVault, OnlyTheGraphGenerationAndThePickerChange) {
  App app;
  app.founder_picker_open = true;
  app.update(m::SelectView{view::Graph{}});
  EXPECT_EQ(app.graph_sim_generation, 1u);
  EXPECT_FALSE(app.founder_picker_open);
  app.update(m::CloseView{view::Graph{}});
  app.update(m::OpenCompare{"I1", "I2", 50, ""});
  app.show_screen_in_tab(GraphScreen{});
  EXPECT_FALSE(app.vault_open());
  EXPECT_EQ(app.graph_sim_generation, 1u);
}

// --- Back and forward ------------------------------------------------------------

TEST_F(Tabs, BackThenANewVisitCutsTheForwardPart) {
  open({tree("I1")});
  d.send(m::ShowTree{"I1"});
  d.send(m::ShowTree{"I2"});
  d.send(m::NavBack{});
  // A reference into the list of histories, still good after the visit below because that goes
  // into the same tree history and adds no new one. In the messages A is I1 and B is I2.
  const ViewHistory& h = app().nav_histories.at(0).second;
  EXPECT_EQ(h.entries[h.cursor], (NavEntry{NavView::Tree, "I1"})) << "back shows A";
  EXPECT_EQ(h.entries.size(), 2u) << "the replay records nothing";

  // The history is I1, I2 with the cursor at 0 after going back. A new visit cuts what lies after
  // the cursor and appends, which gives I1, I3 with the cursor at 1.
  d.send(m::ShowTree{"I3"});
  const std::vector<NavEntry> expected = {{NavView::Tree, "I1"}, {NavView::Tree, "I3"}};
  EXPECT_EQ(h.entries, expected) << "B is gone";
  EXPECT_EQ(h.cursor, 1u);
}

TEST_F(Tabs, BackAndForwardStopAtTheEndsAndFollowTheViewInFront) {
  d.send(m::ShowTree{"I1"});
  d.send(m::ShowTree{"I2"});
  d.send(m::ShowMap{});
  d.send(m::ShowPersonMap{"I3"});
  d.send(m::GoHome{});  // the tree opened in front; the home screen has no history
  // Two entries in each history, with the cursor at the last: the tree's I1 and I2, the map's
  // plain map and I3. The whole copy is compared later, cursors included.
  const NavHistories recorded = app().nav_histories;

  d.send(m::NavBack{});
  EXPECT_EQ(app().nav_histories, recorded) << "with the home screen in front nothing happens";

  // With the map in front, two steps back reach entry 0 and stay there, and three steps forward
  // reach entry 1 and stay there, so the histories end as recorded.
  open({map_of("I3")});
  d.send(m::NavBack{});
  d.send(m::NavBack{});
  d.send(m::NavForward{});
  d.send(m::NavForward{});
  d.send(m::NavForward{});
  ASSERT_EQ(app().nav_histories.size(), 2u);
  EXPECT_EQ(app().nav_histories[0].second, recorded[0].second) << "the map's steps leave the tree history";
  EXPECT_EQ(app().nav_histories[1].second, recorded[1].second) << "back to the start and forward to the end";

  // Now the tree's history is the one that moves, although the map was visited later.
  open({tree("I2")});
  d.send(m::NavForward{});
  EXPECT_EQ(app().nav_histories, recorded) << "forward at the last entry does nothing";
  d.send(m::NavBack{});
  d.send(m::NavBack{});
  EXPECT_EQ(app().nav_histories[0].second.cursor, 0u) << "back at the first entry stays there";
}

// --- View models after a change of the graph ---------------------------------------

TEST(GraphFit, TheBoundingBoxIsFittedInto880By576) {
  struct Case {
    const char* name;
    std::vector<tk::Point> nodes;
    GraphViewFit fit;
  };
  // The scale is the smaller of 880 / width and 576 / height, kept between 0.05 and 5, and the
  // offset is minus the box's centre times the scale. Wide: 880 / 1760 = 0.5 and the centre (0, 5)
  // give (0, -2.5). Tall: 576 / 1152 = 0.5 and the centre (50, 576) give (-25, -288). A single
  // node would get 576 and is held at 5; the huge one would get 0.0088 and is held at 0.05.
  const std::vector<Case> cases = {
      {"no nodes", {}, {1.0f, {0, 0}}},
      {"single node: width 0 counts as 1", {{10, -4}}, {5.0f, {-50, 20}}},
      {"wide", {{-880, 0}, {880, 10}}, {0.5f, {0, -2.5f}}},
      {"tall", {{0, 0}, {100, 1152}}, {0.5f, {-25, -288}}},
      {"huge: at least 0.05", {{0, 0}, {100000, 0}}, {0.05f, {-2500, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GraphViewFit fit = fit_graph_view(c.nodes);
    EXPECT_FLOAT_EQ(fit.scale, c.fit.scale);
    EXPECT_FLOAT_EQ(fit.offset.x, c.fit.offset.x);
    EXPECT_FLOAT_EQ(fit.offset.y, c.fit.offset.y);
  }
}

TEST_F(Tabs, ARefreshRebuildsEveryOpenTabAndRestartsTheGraphOnce) {
  GraphScreen graph;
  // A simulation almost at rest, with one stray position and a node being dragged: values that a
  // rebuilt network must not show any more.
  graph.sim.alpha = 0.001;
  graph.sim.positions = {{3, 4}};
  graph.dragged_node = 0;
  TreeScreen tree_tab = tree("I1");
  tree_tab.options.horizontal = true;
  // Matches without a filter to go with them, which the refresh has to drop.
  tree_tab.filter_matches = std::set<std::string>{"I1"};
  MapScreen map;
  map.has_geometry = true;
  // The graph comes last so that it is the main tab; the six others have different keys and are
  // all parked.
  open({std::move(tree_tab), StatsScreen{}, TimelineScreen{}, analysis("ages"), std::move(map), SnapshotScreen{},
        std::move(graph)});
  const auto generation = app().graph_sim_generation;

  app().refresh_open_tabs();
  // One step for the whole refresh, however many tabs were rebuilt.
  EXPECT_EQ(app().graph_sim_generation, generation + 1);
  const GraphScreen& g = *ws().main_tab.as<GraphScreen>();
  // The network in front is built again at once from the graph.
  EXPECT_GT(g.sim.alpha, 0.0015) << "a new simulation runs";
  EXPECT_FALSE(g.model_stale);
  EXPECT_EQ(g.sim.positions.size(), g.graph.nodes.size());
  // Compared exactly, since the same function on the same positions gives the same numbers.
  EXPECT_EQ(g.view, fit_graph_view(g.sim.positions)) << "fitted to the new nodes";
  EXPECT_FALSE(g.dragged_node);

  // Parked tabs are not rebuilt here but marked, in the way of their type: as<>() gives null for
  // any other screen, so a tab enters just its own branch.
  for (const ViewTab& tab : ws().extra_tabs) {
    if (const auto* t = tab.as<TreeScreen>()) {
      EXPECT_TRUE(t->model_stale);
      EXPECT_TRUE(t->options.horizontal) << "the tree keeps its options";
      EXPECT_FALSE(t->filter_matches) << "no filter set: no filter set kept";
    }
    if (const auto* s = tab.as<StatsScreen>()) {
      EXPECT_TRUE(s->job.dirty);
    }
    if (const auto* s = tab.as<TimelineScreen>()) {
      EXPECT_TRUE(s->job.dirty);
    }
    if (const auto* s = tab.as<AnalysisScreen>()) {
      EXPECT_TRUE(s->job.dirty);
    }
    if (const auto* s = tab.as<MapScreen>()) {
      EXPECT_TRUE(s->relayout);
      EXPECT_FALSE(s->has_geometry);
    }
    if (const auto* s = tab.as<SnapshotScreen>()) {
      EXPECT_TRUE(s->job.dirty);
    }
  }
}

TEST_F(Tabs, ARefreshWithoutAGraphTabLeavesTheGenerationAndStoresTheYearSpan) {
  spit(ws().vault_root / "Persons" / "I4.md", "");
  // Changed in memory, not in the files. One person has a birth and the other a death, so the span
  // 1850 to 1921 needs both kinds of event and both persons.
  d.app().tree_mut().persons["I1"].birth = Event{};
  d.app().tree_mut().persons["I1"].birth->date = "1850";
  d.app().tree_mut().persons["I2"].death = Event{};
  d.app().tree_mut().persons["I2"].death->date = "1921";
  // The tree parks the snapshot, which is why it is found at index 0 of the extra tabs.
  open({SnapshotScreen{}, tree("I1")});
  const auto generation = app().graph_sim_generation;
  app().refresh_open_tabs();
  EXPECT_EQ(app().graph_sim_generation, generation);
  const SnapshotScreen& s = *ws().extra_tabs.at(0).as<SnapshotScreen>();
  EXPECT_TRUE(s.job.dirty);
  EXPECT_EQ(s.year_span, (std::pair<std::int32_t, std::int32_t>{1850, 1921}));
}

TEST_F(Tabs, QueryPanesRunAtOnceUpTo2000PersonsAndGoStaleAbove) {
  // The two sides of the limit: 2000 persons still run at once, 2001 leave the panes dirty.
  for (const std::size_t persons : {std::size_t{2000}, std::size_t{2001}}) {
    SCOPED_TRACE(persons);
    d.app().tree_mut().persons.clear();
    for (std::size_t i = 0; i < persons; ++i) {
      Person p;
      p.id = fmt::format("P{}", i);
      d.app().tree_mut().persons.emplace(p.id, std::move(p));
    }
    QueryScreen screen;
    QueryPane pane;
    pane.query = SavedQuery::for_entity(QueryEntityKind::People);
    // Neither value is what a fresh run leaves, so a reset of the scroll and of the row count can
    // be seen.
    pane.scroll = 0.7f;
    pane.visible_rows = 1000;
    screen.panes = {pane, pane};
    // The screen is copied into this call because the next line still needs it.
    open({screen, tree("I1")});  // one query tab parked
    app().show_screen_in_tab(std::move(screen));  // and one in front (it replaces the parked one)
    // Added directly to the list, because showing a second query screen would replace the first,
    // their key being the same. This gives one query tab in front and one parked.
    ws().extra_tabs.push_back(ViewTab{QueryScreen{.panes = {pane}}});

    app().refresh_open_tabs();
    const bool at_once = persons <= 2000;
    // The last extra tab is the query pushed above; the tree before it has no panes to look at.
    for (const ViewTab* tab : {&ws().main_tab, &ws().extra_tabs.back()}) {
      for (const QueryPane& p : tab->as<QueryScreen>()->panes) {
        EXPECT_EQ(p.job.dirty, !at_once);
        EXPECT_EQ(p.job.result.has_value(), at_once);
        if (at_once) {
          // The query has no conditions, so it counts every person.
          EXPECT_EQ((*p.job.result)->total, persons);
          EXPECT_EQ(p.job.generation, 1u);
          EXPECT_EQ(p.scroll, 0.0f);
          EXPECT_EQ(p.visible_rows, kQueryVisibleRows);
        }
      }
    }
    // The second turn must not find tabs of the first.
    ws().main_tab = ViewTab{HomeScreen{}};
    ws().extra_tabs.clear();
  }
}

// Both scans start with a result and a running job. The one in view keeps these and is marked
// dirty; the one out of view loses them, and with a hidden panel both do, whichever section is
// chosen.
TEST_F(Tabs, AChangeKeepsAShownScanStaleAndDropsAHiddenOne) {
  struct Case {
    const char* name;
    bool health_visible;
    HealthSection tab;
    bool duplicates_kept;
    bool quality_kept;
  };
  const std::vector<Case> cases = {
      {"quality shown", true, HealthSection::Quality, false, true},
      {"duplicates shown", true, HealthSection::Duplicates, true, false},
      {"panel hidden", false, HealthSection::Quality, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The health panel is the whole layout, so nothing else decides what is visible.
    ws().panel_layout = {PanelSlot{static_cast<std::uint8_t>(PanelId::Health), 300.0f, true, c.health_visible}};
    app().health_tab = c.tab;
    ws().duplicate_scan = {};
    // An empty result will do: the test asks whether there is one, not what it holds.
    ws().duplicate_scan.result = DuplicateScanResult{};
    ws().quality_scan = {};
    ws().quality_scan.result = QualityScanResult{};
    for (JobSlotState* slot : {static_cast<JobSlotState*>(&ws().duplicate_scan),
                               static_cast<JobSlotState*>(&ws().quality_scan)}) {
      slot->generation = 4;
      slot->running = true;
    }
    app().refresh_open_tabs();
    for (const auto& [slot, kept, has_result] :
         {std::tuple{static_cast<JobSlotState*>(&ws().duplicate_scan), c.duplicates_kept,
                     ws().duplicate_scan.result.has_value()},
          std::tuple{static_cast<JobSlotState*>(&ws().quality_scan), c.quality_kept,
                     ws().quality_scan.result.has_value()}}) {
      EXPECT_EQ(slot->dirty, kept);
      EXPECT_EQ(slot->running, kept) << "a kept scan's job runs on";
      // A kept scan stays at 4; a dropped one goes from 4 to 5.
      EXPECT_EQ(slot->generation, kept ? 4u : 5u);
      EXPECT_EQ(has_result, kept) << "a hidden scan drops its result";
    }
  }
}

TEST_F(Tabs, TheQueryPaneAMessageCameFromBecomesActive) {
  QueryScreen screen;
  screen.panes.resize(2);
  open({std::move(screen)});
  // The wrapped message is a plain tick, so the change comes from the pane index around it. Box is
  // needed because a Message cannot hold another one by value.
  d.send(m::QueryInPane{1, Box<Message>(Message{m::StatusTick{}})});
  EXPECT_EQ(ws().main_tab.as<QueryScreen>()->active_pane, 1u);
  // The panes are 0 and 1, so 2 is the first index outside.
  d.send(m::QueryInPane{2, Box<Message>(Message{m::StatusTick{}})});
  EXPECT_EQ(ws().main_tab.as<QueryScreen>()->active_pane, 1u) << "an index past the panes selects nothing";
}

}  // namespace
}  // namespace corvane::ui
