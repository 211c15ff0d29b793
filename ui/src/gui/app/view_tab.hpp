#pragma once
// The records of the tab set: one open screen with its state and view
// models, as the workspace keeps it (the tab rules are gui/state/tabs).
#include <optional>
#include <variant>

#include "gui/app/screens/add_relative.hpp"
#include "gui/app/screens/analysis.hpp"
#include "gui/app/screens/compare.hpp"
#include "gui/app/screens/graph.hpp"
#include "gui/app/screens/history_diff.hpp"
#include "gui/app/screens/home.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/app/screens/query.hpp"
#include "gui/app/screens/research_health.hpp"
#include "gui/app/screens/snapshot.hpp"
#include "gui/app/screens/stats.hpp"
#include "gui/app/screens/timeline.hpp"
#include "gui/app/screens/tree.hpp"
#include "gui/app/view_kind.hpp"

namespace corvane::ui {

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

}  // namespace corvane::ui
