/*
 * Keeps one screen in front and parks the rest. A screen leaving main_tab goes through park_tab to
 * the back of extra_tabs, and closing the front one takes its successor from that same end, so
 * parked tabs return last in, first out. Removing a key's older tab before another is parked or
 * shown keeps keys unique. After a graph change, refresh_open_tabs goes through front and parked
 * tabs alike, then hands over to the query panes and the two health scans. Raising
 * graph_sim_generation accompanies a graph screen coming to the front or being rebuilt.
 */
#include "gui/state/tabs.hpp"

#include <algorithm>
#include <atomic>
#include <span>
#include <utility>

#include "dates/stored_form.hpp"
#include "gui/app/app.hpp"
#include "gui/app/overloaded.hpp"
#include "gui/state/panels.hpp"
#include "gui/views/network/view_model.hpp"
#include "model/year_span.hpp"
#include "query/eval_run.hpp"

namespace corvane::ui {

namespace {

// A visible list keeps its rows until the new scan arrives; a hidden one
// forgets them, and the raised generation turns away a late result.
template <class Result>
void invalidate_scan(JobSlot<Result>& slot, bool shown) {
  if (shown)
    slot.mark_dirty();
  else
    slot.reset();
}

}  // namespace

// Ids start at 1, since fetch_add returns the value before the increase. Relaxed order is enough:
// callers need distinct numbers, not ordering with other memory.
std::uint64_t next_query_pane_id() {
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

void park_tab(VaultWorkspace& ws, ViewTab tab) {
  const auto key = view_key(tab);
  if (!key) return;
  if (MapScreen* map = tab.as<MapScreen>()) map->pause_for_parking();
  // Older tabs of the key go before the push; afterwards the same erase would take the newly
  // parked tab too.
  std::erase_if(ws.extra_tabs, [&](const ViewTab& t) { return tab_has_key(t, *key); });
  ws.extra_tabs.push_back(std::move(tab));
}

// With Stats in front and Tree, Map parked in that order, closing Stats brings Map forward and
// leaves Tree parked. A key that no tab bears changes nothing.
void close_screen_in_tabs(VaultWorkspace& ws, const ViewKind& key) {
  if (!tab_has_key(ws.main_tab, key)) {
    std::erase_if(ws.extra_tabs, [&](const ViewTab& t) { return tab_has_key(t, key); });
    return;
  }
  if (ws.extra_tabs.empty()) {
    ws.main_tab = ViewTab{HomeScreen{}};
    return;
  }
  ws.main_tab = std::move(ws.extra_tabs.back());
  ws.extra_tabs.pop_back();
}

// Starts at 0 but returns the raised value, so the first token is 1.
std::uint64_t GraphScreen::next_network_sim_token() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

GraphViewFit fit_graph_view(const std::vector<tk::Point>& positions) {
  if (positions.empty()) return {};
  tk::Point lo = positions.front(), hi = positions.front();
  for (const tk::Point& p : positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // A side shorter than 1 counts as 1, so a single point or a straight row of points never divides
  // by zero. The tighter of the two ratios wins, so both sides fit unless the lower limit of 0.05
  // applies.
  const float scale = std::clamp(std::min(kGraphFitWidth / std::max(hi.x - lo.x, 1.0f),
                                          kGraphFitHeight / std::max(hi.y - lo.y, 1.0f)),
                                 0.05f, 5.0f);
  // The offset brings the box's centre to the origin after scaling: x from 0 to 200 at scale 0.5
  // gives -(0 + 200) / 2 * 0.5 = -50, and the centre 100 scales to 50.
  return {scale, {-(lo.x + hi.x) / 2 * scale, -(lo.y + hi.y) / 2 * scale}};
}

bool rebuild_tab_view_models(const FamilyTree&, const GraphForcesConfig&, ViewTab& tab) {
  // The screens' subsystems build the models themselves from the graph and
  // the forces; each screen here marks what must be built again.
  return std::visit(Overloaded{
                        [](TreeScreen& s) { s.rebuild(); return false; },
                        [](GraphScreen& s) { s.rebuild(); return true; },
                        [](MapScreen& s) { s.rebuild(); return false; },
                        [](StatsScreen& s) { s.rebuild(); return false; },
                        [](ResearchHealthScreen& s) { s.rebuild(); return false; },
                        [](AnalysisScreen& s) { s.rebuild(); return false; },
                        [](TimelineScreen& s) { s.rebuild(); return false; },
                        // Snapshot and query tabs are refreshed by the refresh
                        // itself; the others show nothing derived.
                        [](auto&) { return false; },
                    },
                    tab.screen);
}

// --- The App's tab operations -------------------------------------------------

void App::show_screen_in_tab(Screen screen) {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  // Both keys are read before `screen` is moved from. They are optionals, and two empty ones
  // compare equal, so a home screen shown over a home screen simply replaces it.
  const auto key = view_key_of_screen(screen);
  const auto main_key = view_key(ws->main_tab);
  if (key == main_key) {
    ws->main_tab = ViewTab{std::move(screen)};
    return;
  }
  if (key) std::erase_if(ws->extra_tabs, [&](const ViewTab& t) { return tab_has_key(t, *key); });
  ViewTab old = std::exchange(ws->main_tab, ViewTab{std::move(screen)});
  park_tab(*ws, std::move(old));
}

void App::select_view(const ViewKind& key) {
  founder_picker_open = false;
  if (VaultWorkspace* ws = workspace()) {
    if (tab_has_key(ws->main_tab, key)) return;
    hide_inspector_panel(*ws);
    const auto found = std::ranges::find_if(ws->extra_tabs, [&](const ViewTab& t) { return tab_has_key(t, key); });
    if (found != ws->extra_tabs.end()) {
      // The tab is moved out and its slot erased before park_tab runs, because parking changes
      // extra_tabs and would invalidate `found`.
      ViewTab chosen = std::move(*found);
      ws->extra_tabs.erase(found);
      ViewTab old = std::exchange(ws->main_tab, std::move(chosen));
      park_tab(*ws, std::move(old));
    }
  }
  if (std::holds_alternative<view::Graph>(key)) ++graph_sim_generation;
  apply_view_panel_layout();
}

void App::close_view(const ViewKind& key) {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  drop_navigation_history(key);
  forget_remembered_layout(*ws, key);
  // Tested before closing, since closing replaces main_tab. A parked tab goes without touching the
  // inspector or the panel layout.
  if (!tab_has_key(ws->main_tab, key)) {
    close_screen_in_tabs(*ws, key);
    return;
  }
  close_screen_in_tabs(*ws, key);
  hide_inspector_panel(*ws);
  // main_tab is already the successor here, so this asks whether a graph has just come to the
  // front.
  if (ws->main_tab.as<GraphScreen>()) ++graph_sim_generation;
  apply_view_panel_layout();
}

void App::open_compare(std::string keep, std::string drop, std::optional<std::uint8_t> score, std::string reason) {
  CompareScreen screen{std::move(keep), std::move(drop), score, std::move(reason)};
  founder_picker_open = false;
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  hide_inspector_panel(*ws);
  show_screen_in_tab(std::move(screen));
  apply_view_panel_layout();
}

void App::open_manual_compare(std::string a, std::string b) {
  // The quick find served as the picker of the second person.
  compare_with.reset();
  quick_find_query.reset();
  // The picker is dismissed above even when the same person was picked twice; only the comparison
  // is skipped.
  if (a == b) return;
  open_compare(std::move(a), std::move(b), std::nullopt, {});
}

void App::refresh_open_tabs() {
  VaultWorkspace* ws = workspace();
  if (ws) {
    bool graph_rebuilt = rebuild_tab_view_models(*ws->tree, graph_forces, ws->main_tab);
    // `|=` always evaluates its right side, so every parked tab is rebuilt even once a graph was
    // found; `||` would stop there. However many graph tabs there are, the generation rises once.
    for (ViewTab& tab : ws->extra_tabs) graph_rebuilt |= rebuild_tab_view_models(*ws->tree, graph_forces, tab);
    if (graph_rebuilt) ++graph_sim_generation;
    // The network in front is built again at once; parked ones when shown.
    if (GraphScreen* g = ws->main_tab.as<GraphScreen>(); g && g->model_stale)
      rebuild_network_screen(*g, *ws->tree, graph_forces, ws->data_revision);

    // The span walks every date: only for an open snapshot tab.
    std::optional<std::optional<std::pair<std::int32_t, std::int32_t>>> span;
    // The outer optional tells whether the span was computed yet, the inner value is the result
    // and may itself be empty. Several snapshot tabs thus share one walk, even when it finds no
    // years.
    auto mark_snapshot = [&](ViewTab& tab) {
      if (SnapshotScreen* s = tab.as<SnapshotScreen>()) {
        if (!span) span = vault_year_span(*ws->tree);
        s->year_span = *span;
        s->job.mark_dirty();
      }
    };
    mark_snapshot(ws->main_tab);
    for (ViewTab& tab : ws->extra_tabs) mark_snapshot(tab);
  }
  recompute_query_panes();
  refresh_quality_audit();
  refresh_duplicate_scan();
}

// The audit counts as shown only when the Health panel is visible and its Quality section is
// chosen.
void App::refresh_quality_audit() {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  invalidate_scan(ws->quality_scan,
                  panel_visible(ws->panel_layout, PanelId::Health) && health_tab == HealthSection::Quality);
}

void App::refresh_duplicate_scan() {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  const bool shown = panel_visible(ws->panel_layout, PanelId::Health) && health_tab == HealthSection::Duplicates;
  invalidate_scan(ws->duplicate_scan, shown);
  // Dropped pairs come back a page at a time.
  if (!shown) ws->health.duplicate_pages = 1;
}

void recompute_query_pane(const VaultWorkspace& ws, QueryPane& pane) {
  // Exactly 2000 persons are still evaluated at once; 2001 leave the pane to its job.
  if (ws.tree->persons.size() > kQueryPaneRecomputeLimit) {
    pane.job.mark_dirty();
    return;
  }
  // Without loaded gap rules the query runs with an empty span. Otherwise the span only borrows
  // the workspace's rules for the length of this call.
  const std::span<const GapRule> rules = ws.gap_rules ? std::span<const GapRule>(ws.gap_rules->rules)
                                                      : std::span<const GapRule>();
  const DateYearFunction year = [](std::string_view t) { return date_year(t); };
  // Stored at once; a job still running for the pane is turned away.
  pane.store_now(run_saved_query(*ws.tree, *ws.place_index, rules, pane.query, year));
}

void App::recompute_query_panes() {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  auto recompute = [&](ViewTab& tab) {
    QueryScreen* screen = tab.as<QueryScreen>();
    if (!screen) return;
    for (QueryPane& pane : screen->panes) recompute_query_pane(*ws, pane);
  };
  recompute(ws->main_tab);
  for (ViewTab& tab : ws->extra_tabs) recompute(tab);
}

TreeScreen new_tree_screen(const App& app, std::optional<std::string> focus) {
  TreeScreen screen;
  screen.focus = std::move(focus);
  // `o` refers into `screen`, so what is set through it is returned with the screen; options not
  // named below keep their TreeOptions defaults.
  TreeOptions& o = screen.options;
  o.depth = 4;
  o.view = TreeView::Hourglass;
  o.life_filter = LifeFilter::Everyone;
  o.chosen_families = ChosenFamilies(app.tree_spouse_choices.begin(), app.tree_spouse_choices.end());
  o.horizontal = app.tree_horizontal;
  o.portraits = app.tree_portraits;
  o.occupation = app.tree_occupation;
  o.birthplace = app.tree_birthplace;
  o.show_all_spouses = app.tree_show_all_spouses;
  o.dim_dead_ends = app.tree_dim_dead_ends;
  o.show_relations = app.tree_show_relations;
  o.relation_colors = app.tree_relation_colors;
  o.relation_labels = app.tree_relation_labels;
  o.marker = app.tree_marker;
  screen.model_stale = true;
  return screen;
}

}  // namespace corvane::ui
