#pragma once
// The tab set: the screen in the main place and the screens the user left,
// kept with their view models so that selecting one again shows it as it
// was. Tabs are unique by view key; the home screen has none and is never
// kept.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gui/app/view_kind.hpp"
#include "gui/app/view_tab.hpp"

namespace corvane {
struct FamilyTree;
struct GraphForcesConfig;
}  // namespace corvane

namespace corvane::ui {

struct VaultWorkspace;
struct App;

// Moves a tab that leaves the main place to the end of the extra tabs: a
// home tab is dropped, a playing map is paused, and an older tab of the
// same key goes.
void park_tab(VaultWorkspace& ws, ViewTab tab);
// The tab-set part of closing `key`: a main tab of that key gives way to the
// most recently parked tab (or the home screen); otherwise the extra tabs
// of that key go.
void close_screen_in_tabs(VaultWorkspace& ws, const ViewKind& key);

// A new tree tab on `focus` from the App's defaults: depth 4, the
// hourglass, no filters, the nine switches and the marker, and a copy of
// the chosen spouses. Its model is built by whoever shows it.
TreeScreen new_tree_screen(const App& app, std::optional<std::string> focus);

// Brings one tab's view models in line with a changed graph; true when a
// graph tab was rebuilt (its simulation restarted).
bool rebuild_tab_view_models(const FamilyTree& tree, const GraphForcesConfig& forces, ViewTab& tab);

// Above this many persons query panes are only marked stale after a change;
// the query screen recomputes them through its job.
inline constexpr std::size_t kQueryPaneRecomputeLimit = 2000;

struct QueryPane;
// One pane after its query changed: evaluated at once up to that many
// persons, else marked stale for its job.
void recompute_query_pane(const VaultWorkspace& ws, QueryPane& pane);

}  // namespace corvane::ui
