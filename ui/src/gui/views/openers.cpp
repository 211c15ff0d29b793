/*
 * Opens the main screens in the front tab and handles the small inputs that belong to them. An
 * opener fills a screen value first, carrying over options, hidden groups or saved settings where
 * it has them, and then passes it to open_screen, which brings it to the front. The snapshot's
 * year inputs work in two stages: a change updates the screen at once and notes the time, and
 * snapshot_settle_tick marks the job dirty later.
 */
#include "gui/views/openers.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/screens/map_film_settings.hpp"

#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/today.hpp"
#include "gui/jobs/era_bands.hpp"
#include "gui/state/panels.hpp"
#include "gui/views/map/selection.hpp"
#include "gui/views/map/tempo/cinema_frames.hpp"
#include "gui/views/network/graph.hpp"
#include "gui/views/network/view_model.hpp"
#include "gui/views/timeline/layout.hpp"
#include "model/family_walks.hpp"
#include "model/year_span.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// The whole family's map draws births and deaths only; a person's map
// starts with every group shown.
std::set<EventBucket> opening_hidden_buckets(bool for_person) {
  std::set<EventBucket> hidden;
  if (!for_person)
    for (std::uint8_t code : default_hidden_buckets()) hidden.insert(static_cast<EventBucket>(code));
  return hidden;
}

// The steps every screen opener shares: the home picker closes, the
// inspector gives its place back, the screen comes to the front with the
// panels remembered for it.
void open_screen(App& app, VaultWorkspace& ws, Screen screen) {
  app.founder_picker_open = false;
  hide_inspector_panel(ws);
  app.show_screen_in_tab(std::move(screen));
  app.apply_view_panel_layout();
}

// Null when no workspace is open or the main tab shows another screen; the year handlers below
// then do nothing.
SnapshotScreen* active_snapshot(App& app) {
  VaultWorkspace* ws = app.workspace();
  return ws ? ws->main_tab.as<SnapshotScreen>() : nullptr;
}

// A whole 32-bit number with an optional sign, blanks around it allowed;
// anything else (and a number out of range) is none.
std::optional<std::int32_t> parse_year(std::string_view typed) {
  std::string_view text = text::trim(typed);
  // from_chars reads a leading minus but refuses a plus, so the plus is taken off first: " +1850 "
  // gives 1850.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses leftovers: for "18x" from_chars reads 18 and stops before the x, so the
  // result is none.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void show_statistics(App& app) {
  if (VaultWorkspace* ws = app.workspace()) open_screen(app, *ws, StatsScreen{});
}

// A map already open in the main tab or an extra one is selected, not built anew from the saved
// settings.
void show_map(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const ViewKind key = view::Map{};
  const bool open = tab_has_key(ws->main_tab, key) ||
                    std::ranges::any_of(ws->extra_tabs, [&](const ViewTab& t) { return tab_has_key(t, key); });
  if (open) {
    app.select_view(key);
    return;
  }
  // A new map starts from the saved film settings and look.
  MapScreen map;
  seed_map_view(map.view, map.filters, app.life_story, corvane::load_app_config().map_look);
  map.filters.hidden_buckets = opening_hidden_buckets(false);
  open_screen(app, *ws, std::move(map));
}

// Relies on show_map to put a map in front, then points it at one person, at a life story or,
// without an id, at the whole family. An id the tree does not hold changes nothing, not even the
// tab.
void show_person_on_map(App& app, const std::optional<std::string>& person_id, bool life_story) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || (person_id && (!ws->tree || !ws->tree->persons.contains(*person_id)))) return;
  show_map(app);
  MapScreen* map = ws->main_tab.as<MapScreen>();
  if (!map) return;
  if (!person_id && !map->person && !map->life_story) return;  // the whole family already
  map->life_story = person_id && life_story;
  map->person = person_id;
  // The narrowing filters are all cleared first, so that one mode's filter cannot linger in
  // another: a story then sets the lineage and its root, a single person sets `only`, and the
  // whole family sets none.
  map->filters.only.reset();
  map->filters.lineage.reset();
  map->filters.lineage_root.reset();
  map->filters.hidden_buckets = opening_hidden_buckets(person_id.has_value());
  if (person_id && life_story) {
    // The story follows the person's descendants, each through the parent
    // it was reached by.
    std::map<std::string, std::string> lineage;
    // emplace keeps the first entry for an id, so a descendant listed twice stays with the parent
    // of the first entry. The root is left out here and stored in lineage_root.
    for (const RelativeEntry& entry : reachable_relatives(*ws->tree, *person_id, false, true))
      if (entry.linked_to && entry.id != *person_id) lineage.emplace(entry.id, *entry.linked_to);
    map->filters.lineage = std::move(lineage);
    map->filters.lineage_root = person_id;
  } else if (person_id) {
    map->filters.only = std::set<std::string>{*person_id};
  }
  // The geometry job builds from the selection: the person's or the
  // story's, not the whole family's.
  map->selection = std::make_shared<const MapSelection>(map_filter_snapshot(map->filters));
  map->film.reset();
  // Another selection opens on its own events: nothing of a camera moved
  // for the last one is kept (it framed other places, or one place deep).
  map->camera_moved = false;
  map->camera_before_cinema.reset();
  map->camera_after_cinema.reset();
  // Asked for last, once the filters, the selection and the camera flags hold their new state.
  map->rebuild();
}

void show_research_health(App& app) {
  if (VaultWorkspace* ws = app.workspace()) open_screen(app, *ws, ResearchHealthScreen{});
}

// Opens an analysis only if the profile lists its id; with no workspace, no profile or no match
// nothing happens.
void show_analysis(App& app, std::string_view id) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || !app.profile) return;
  for (const AnalysisEntry& entry : app.profile->analyses()) {
    if (entry.id != id) continue;
    AnalysisScreen screen;
    screen.id = entry.id;
    open_screen(app, *ws, std::move(screen));
    return;
  }
}

void show_snapshot(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  SnapshotScreen screen;
  screen.year_span = vault_year_span(*ws->tree);
  // Starts on the second year of the span, so (1820, 1994) opens on 1994; without a span it is the
  // clock's current year at a zero offset.
  screen.year = screen.year_span ? screen.year_span->second
                                 : civil_date_at(app.clock->wall_now(), std::chrono::seconds(0)).year;
  screen.year_text = fmt::format("{}", screen.year);
  open_screen(app, *ws, std::move(screen));
}

void set_snapshot_year(App& app, std::int32_t year) {
  SnapshotScreen* screen = active_snapshot(app);
  if (!screen) return;
  screen->year = year;
  screen->year_text = fmt::format("{}", year);
  // Each change restarts the quiet period, so a quick run of changes leads to one rebuild after
  // the last of them.
  screen->settle_at = app.clock->now();
}

void snapshot_year_typed(App& app, std::string text) {
  SnapshotScreen* screen = active_snapshot(app);
  if (!screen) return;
  const std::optional<std::int32_t> year = parse_year(text);
  // The text is kept even when it is no year, so a half-typed "-" stays in the field while the
  // screen holds its last valid year. It is moved only after parsing has read it.
  screen->year_text = std::move(text);
  if (!year) return;
  screen->year = *year;
  screen->settle_at = app.clock->now();
}

// Ends the wait early: the next tick acts on `pending` without the quiet period. With no change
// waiting, a release does nothing.
void snapshot_year_released(App& app) {
  SnapshotScreen* screen = active_snapshot(app);
  if (!screen || !screen->settle_at) return;
  screen->settle_at.reset();
  screen->pending = true;
}

void snapshot_settle_tick(App& app, Instant now) {
  SnapshotScreen* screen = active_snapshot(app);
  if (!screen) return;
  const bool settled = screen->settle_at && now - *screen->settle_at >= kSnapshotSettleQuiet;
  if (!screen->pending && !settled) return;
  // Both marks are cleared before the job is marked, so one change marks it once and later ticks
  // return early.
  screen->pending = false;
  screen->settle_at.reset();
  screen->job.mark_dirty();
}

namespace {

// Only the main tab is asked; with any other screen there the defaults apply.
NetworkOptions network_options_in_front(const VaultWorkspace& ws) {
  const GraphScreen* shown = ws.main_tab.as<GraphScreen>();
  return shown ? shown->options : NetworkOptions{};
}

}  // namespace

void show_network(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const NetworkOptions options = network_options_in_front(*ws);
  GraphScreen screen = fit_network_layout(
      build_network_graph(*network_vault_index_of(*ws->tree, ws->data_revision), std::nullopt, options), options,
      app.graph_forces);
  // fit_network_layout leaves this call to its caller, while rebuild_network_screen, used for a
  // person's graph, makes it itself.
  screen.replace_simulation();
  ++app.graph_sim_generation;
  ws->context_menu_person.reset();
  open_screen(app, *ws, std::move(screen));
}

void show_person_graph(App& app, std::string person_id) {
  if (!app.vault_open()) return;
  app.close_edit_keeping_changed_drafts();
  app.set_focus_person_remembered(person_id);
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  GraphScreen screen;
  screen.options = network_options_in_front(*ws);
  // Set before the rebuild, which centres the graph on screen.focus and takes the highlight from
  // it. The id is moved only here, as the call above still needs it.
  screen.focus = std::move(person_id);
  rebuild_network_screen(screen, *ws->tree, app.graph_forces, ws->data_revision);
  ++app.graph_sim_generation;
  ws->context_menu_person.reset();
  open_screen(app, *ws, std::move(screen));
}

void show_timeline(App& app, std::optional<std::string> focus) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  TimelineScreen screen;
  const TimelineScreen* from = ws->main_tab.as<TimelineScreen>();
  // The main tab's timeline comes first, then the first extra tab that has one; its hidden groups
  // and bands carry over.
  for (std::size_t i = 0; !from && i < ws->extra_tabs.size(); ++i) from = ws->extra_tabs[i].as<TimelineScreen>();
  if (from) {
    screen.hidden = from->hidden;
    screen.bands = from->bands;
  }
  screen.person = std::move(focus);
  TimelineLayout layout = compute_timeline_layout(
      *ws->tree, screen.person ? std::optional<std::string_view>(*screen.person) : std::nullopt, screen.hidden,
      installed_era_pack_list(), *ws->dashboard.shared_events);
  // Subtracted in 64 bits, so years far apart cannot overflow.
  const std::int64_t span = std::int64_t{layout.max_year} - layout.min_year;
  const double years = span < 2 ? 1.0 : static_cast<double>(span);
  // A longer span gets a smaller scale, within limits: 200 years give 1012 / 1400, about 0.72; 50
  // years give 2.89, held to 1.5; 400 years give 0.36, raised to 0.45.
  screen.scale = static_cast<float>(std::clamp(1012.0 / (7.0 * years), 0.45, 1.5));
  // The layout is moved away here, so its years must be read before this line.
  screen.job.store_now(std::move(layout));
  open_screen(app, *ws, std::move(screen));
}

TimelineZoom step_timeline_zoom(float scale, tk::Vector pan, bool zoom_in) {
  // The ratio is taken after the clamp, so the pan follows the zoom really applied: scale 1 with
  // pan.x 100 becomes 1.25 with 125, while at scale 20 zooming in changes neither. A scale of zero
  // or less becomes 0.05 and leaves the pan alone.
  const float next = std::clamp(zoom_in ? scale * 1.25f : scale / 1.25f, 0.05f, 20.0f);
  const float ratio = scale > 0 ? next / scale : 1.0f;
  return {next, {pan.x * ratio, pan.y}};
}

void toggle_timeline_bucket(std::set<EventBucket>& hidden, EventBucket bucket) {
  // erase returns the number removed; zero means the bucket was shown, so it is now hidden.
  if (!hidden.erase(bucket)) hidden.insert(bucket);
}

}  // namespace corvane::ui
