#pragma once
// The tab set: the screen in the main place and the screens the user left,
// kept with their view models so that selecting one again shows it as it
// was. Tabs are unique by view key; the home screen has none and is never
// kept.
#include <optional>
#include <variant>
#include <vector>

#include "gui/app/view_kind.hpp"
#include "gui/screens/add_relative.hpp"
#include "gui/screens/analysis.hpp"
#include "gui/screens/compare.hpp"
#include "gui/screens/graph.hpp"
#include "gui/screens/history_diff.hpp"
#include "gui/screens/home.hpp"
#include "gui/screens/map.hpp"
#include "gui/screens/query.hpp"
#include "gui/screens/research_health.hpp"
#include "gui/screens/snapshot.hpp"
#include "gui/screens/stats.hpp"
#include "gui/screens/timeline.hpp"
#include "gui/screens/tree.hpp"

namespace corvane {
struct FamilyTree;
struct GraphForcesConfig;
}  // namespace corvane

namespace corvane::ui {

struct VaultWorkspace;

using Screen = std::variant<HomeScreen, TreeScreen, GraphScreen, MapScreen, StatsScreen, SnapshotScreen,
                            ResearchHealthScreen, QueryScreen, AnalysisScreen, TimelineScreen, HistoryDiffScreen,
                            CompareScreen, AddRelativeScreen>;

// One open screen with its state and view models.
struct ViewTab {
  Screen screen;
  bool is_home() const { return std::holds_alternative<HomeScreen>(screen); }
  template <class S>
  S* as() {
    return std::get_if<S>(&screen);
  }
  template <class S>
  const S* as() const {
    return std::get_if<S>(&screen);
  }
};

// The key of what a screen shows; none for the home screen. A map is
// LifeStory in life-story mode, an analysis carries its identifier.
std::optional<ViewKind> view_key_of_screen(const Screen& screen);
inline std::optional<ViewKind> view_key(const ViewTab& tab) { return view_key_of_screen(tab.screen); }
// Whether the tab shows `key` (a home tab shows none).
bool tab_has_key(const ViewTab& tab, const ViewKind& key);

// Moves a tab that leaves the main place to the end of the extra tabs: a
// home tab is dropped, a playing map is paused, and an older tab of the
// same key goes.
void park_tab(VaultWorkspace& ws, ViewTab tab);
// The tab-set part of closing `key`: a main tab of that key gives way to the
// most recently parked tab (or the home screen); otherwise the extra tabs
// of that key go.
void close_screen_in_tabs(VaultWorkspace& ws, const ViewKind& key);

// Brings one tab's view models in line with a changed graph; true when a
// graph tab was rebuilt (its simulation restarted).
bool rebuild_tab_view_models(const FamilyTree& tree, const GraphForcesConfig& forces, ViewTab& tab);

// Above this many persons query panes are only marked stale after a change;
// the query screen recomputes them through its job.
inline constexpr std::size_t kQueryPaneRecomputeLimit = 2000;

}  // namespace corvane::ui
