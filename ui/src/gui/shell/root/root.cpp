// App::view: which of the four vault states fills the window, the open
// vault's frame, switcher, active screen and quick find, and the status
// banners under every state, all of it scrolling both ways in a window
// smaller than the layout fits. It reads the App and the clock, nothing else.
#include "gui/shell/root/root.hpp"

#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/query/query_view.hpp"
#include "gui/shell/frame/frame.hpp"
#include "gui/shell/home/home.hpp"
#include "gui/shell/panels/host.hpp"
#include "gui/state/unsaved_persons.hpp"
#include "gui/views/screens/person_screens.hpp"
#include "gui/views/screens/screens.hpp"
#include "gui/views/map/render/card.hpp"
#include "gui/views/map/screen.hpp"
#include "gui/views/network/screen.hpp"
#include "gui/views/timeline/screen.hpp"
#include "gui/views/tree/screen.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// A screen whose views have not been built yet: an empty area of its own,
// so the switcher and the frame around it behave as they will.
tk::Element screen_placeholder() {
  // Fills both ways so that the column in open_vault_view gives it all the room below the
  // switcher. active_screen falls back on it for a map without a layout and for a screen type it
  // has no branch for.
  return tk::element(
      tk::container(tk::Space(tk::fill(), tk::fill())).width(tk::fill()).height(tk::fill()).id("screen-placeholder"));
}

// What the map screen reads of the App besides its tab. The cinema's clean
// frame and the people-here card are not held by the App yet.
// The map's cinema shows the screen alone: the cinema is on, the main tab
// plays the life story of the person it was switched on for, and no quick
// find, overlay or person menu stands over it.
bool map_cinema_active(const App& app, const VaultWorkspace& ws) {
  // The person must be set as well: without this test, a map tab of no person would compare equal
  // to a missing person two lines down and pass for the one being played.
  if (!app.life_story_sound || !app.life_story_sound_person) return false;
  const MapScreen* map = ws.main_tab.as<MapScreen>();
  // A life story of another person does not count. The answer is worked out anew for each view, so
  // changing tabs ends the bare screen with no state to reset.
  if (!map || !map->life_story || map->person != app.life_story_sound_person) return false;
  // Each of these is drawn by the shell frame or by the quick-find layer, which open_vault_view
  // skips when this holds; without the test they would be open but unseen.
  return !app.quick_find_query && !ws.overlay && !ws.context_menu_person;
}

// The result holds bare pointers to the screen, the tree and the map editor, so it must not
// outlive the App it was filled from.
MapScreenInputs map_screen_inputs(const App& app, const VaultWorkspace& ws, const MapScreen& screen) {
  MapScreenInputs in;
  in.screen = &screen;
  in.vault = ws.tree.get();
  in.now = app.clock->now();
  // A missing tree is not an empty one: the empty state needs a tree with no persons in it, and a
  // user who has not dismissed it.
  in.show_empty_state = !app.map_empty_dismissed && ws.tree && ws.tree->persons.empty();
  if (app.profile) {
    in.product_name = app.profile->app_identity().display_name;
    in.earth_radius_km = app.profile->earth_radius_km();
    in.watermark_logo = map_watermark_logo(*app.profile);
  }
  in.editor = &ws.map_editor;
  in.label_settings.label_limit = app.map_label_limit;
  in.label_settings.cluster_above = app.map_cluster_above;
  // The two recent-label values are handed over only while their switches are on; otherwise the
  // defaults of the label settings stand, whatever value the App still keeps.
  if (app.map_recent_labels_life_on) in.label_settings.recent_labels_life = app.map_recent_labels_life;
  if (app.map_recent_labels_on) in.label_settings.recent_labels = app.map_recent_labels;
  in.people_here = screen.people_here.get();
  // The same test by which open_vault_view drops the shell, so the map and the window around it
  // agree.
  in.clean_frame = map_cinema_active(app, ws);
  in.pixel_scale = app.window.scale;
  return in;
}

tk::Element active_screen(const App& app, const VaultWorkspace& ws) {
  // The branches are chosen at compile time by the screen's type. A new type still compiles
  // without one of its own, but then shows the placeholder from the last branch.
  return std::visit(
      [&](const auto& screen) -> tk::Element {
        using S = std::decay_t<decltype(screen)>;
        if constexpr (std::is_same_v<S, HomeScreen>) {
          if (!app.profile) return tk::element(tk::column({}));
          return home_view(home_inputs_of(app), *app.profile);
        } else if constexpr (std::is_same_v<S, TreeScreen>) {
          return tree_screen_view(screen, ws.vault_root,
                                  {history_has_back(app.nav_histories, NavView::Tree),
                                   history_has_forward(app.nav_histories, NavView::Tree)});
        } else if constexpr (std::is_same_v<S, MapScreen>) {
          // The map passes through stages: without geometry the computing notice shows, with
          // geometry and a layout the map itself, and with geometry alone an empty area.
          if (!screen.has_geometry) return computing_placeholder();
          if (screen.layout) return map_screen_view(map_screen_inputs(app, ws, screen));
          return screen_placeholder();
        } else if constexpr (std::is_same_v<S, StatsScreen>) {
          return stats_screen_view(screen);
        } else if constexpr (std::is_same_v<S, ResearchHealthScreen>) {
          return health_screen_view(screen);
        } else if constexpr (std::is_same_v<S, SnapshotScreen>) {
          return year_snapshot_view(screen);
        } else if constexpr (std::is_same_v<S, HistoryDiffScreen>) {
          return history_diff_view(screen);
        } else if constexpr (std::is_same_v<S, AnalysisScreen>) {
          return analysis_screen_view(screen, app.profile.get());
        } else if constexpr (std::is_same_v<S, QueryScreen>) {
          return query_screen_view(screen, &ws.term_index);
        } else if constexpr (std::is_same_v<S, AddRelativeScreen>) {
          // This screen and the compare screen dereference the tree, so either may be the main tab
          // only while the workspace holds one.
          return add_relative_view(screen, *ws.tree, ws.vault_root, ws.dashboard,
                                   unsaved_person_labels(ws.edit_states));
        } else if constexpr (std::is_same_v<S, CompareScreen>) {
          return compare_screen_view(screen, *ws.tree, ws.vault_root, ws.dashboard);
        } else if constexpr (std::is_same_v<S, TimelineScreen>) {
          return timeline_screen_view(screen, {history_has_back(app.nav_histories, NavView::Timeline),
                                               history_has_forward(app.nav_histories, NavView::Timeline)});
        } else if constexpr (std::is_same_v<S, GraphScreen>) {
          return network_screen_view(screen, {history_has_back(app.nav_histories, NavView::Graph),
                                              history_has_forward(app.nav_histories, NavView::Graph),
                                              app.tree_dim_dead_ends});
        } else {
          return screen_placeholder();
        }
      },
      ws.main_tab.screen);
}

tk::Element open_vault_view(const App& app, const VaultWorkspace& ws) {
  // One sample of the clock serves both the inspector's fade and the panels' openness, so that a
  // single view shows them at the same moment.
  const Instant now = app.clock->now();
  const std::optional<ViewKind> current = view_key(ws.main_tab);

  // Leaves before the switcher, the side panels and the quick find are built; the screen then
  // stands directly under the status banners.
  if (map_cinema_active(app, ws)) return active_screen(app, ws);

  tk::Element divider = tk::element(tk::container(tk::Space(tk::fill(), tk::fixed(1)))
                                        .width(tk::fill())
                                        .height(tk::fixed(1))
                                        .style(weak_rule_style));
  // Without a profile there is no button row, as the switcher needs one for its analyses; the
  // empty column keeps the divider and the screen in their places.
  tk::Element switcher = app.profile ? screen_switcher_row(current, open_tabs_of(ws), *app.profile)
                                     : tk::element(tk::column({}));
  tk::Element body = tk::element(
      tk::column({tk::element(tk::column({std::move(switcher), std::move(divider)}).width(tk::fill())),
                  active_screen(app, ws)})
          .width(tk::fill())
          .height(tk::fill()));

  const float fade = fade_progress(app.inspector_changed_at, now);
  // A local whose address goes into the frame's input below: the pointer is good only until this
  // function returns, so the frame may read it while building but not keep it.
  const ShellViewContext host = shell_view_context(app, fade);

  ShellFrameInput input;
  input.content = std::move(body);
  input.view_kind = current;
  input.panels = &ws.panel_layout;
  input.panel_openness = panel_openness_at(app, now);
  input.has_edit_states = !ws.edit_states.empty();
  input.app = &app;
  if (ws.context_menu_person)
    input.context_menu = ContextMenuAt{*ws.context_menu_person, ws.context_menu_x, ws.context_menu_y};
  // Every state of the resize other than idle counts as resizing.
  input.resizing = !std::holds_alternative<PanelResizeIdle>(app.panel_resize);
  input.family = ws.tree.get();
  input.host = &host;
  if (ws.overlay) input.overlay = &*ws.overlay;
  input.overlay_inputs.app = &app;
  tk::Element frame = shell_frame_view(std::move(input));

  // Wrapped around the finished frame, not put into it, so the search card also lies above the
  // side panels and any overlay.
  if (app.quick_find_query) return quick_find_layer(std::move(frame), app);
  return frame;
}

}  // namespace

// A panel without a record has no entry in the result. A running animation is clamped, so a curve
// that overshoots to 1.04 reads as 1; a finished one gives its target as it stands.
std::map<PanelId, float> panel_openness_at(const App& app, Instant now) {
  std::map<PanelId, float> openness;
  for (const auto& [kind, animation] : app.panel_transitions)
    openness[kind] = animation.is_animating(now) ? std::clamp(animation.value(now), 0.0f, 1.0f) : animation.target();
  return openness;
}

// A fade started at 10.0 s reads 0.3 / 0.6 = 0.5 at 10.3 s, and stays at 1 from 10.6 s on. No
// start means nothing is fading, hence the finished value.
float fade_progress(std::optional<Instant> start, Instant now) {
  if (!start) return 1.0f;
  if (now < *start) return 0.0f;
  const double seconds = std::chrono::duration<double>(now - *start).count();
  return static_cast<float>(std::min(1.0, seconds / 0.6));
}

// Takes the workspace as an argument and does not look at the App's phase, so it works before the
// vault is open. It wraps the view just as App::view does; the two must stay alike, or what is
// prepared here is not what the window then shows.
tk::Element opened_vault_stand_in(const App& app, const VaultWorkspace& ws, const StatusLine* status) {
  return tk::element(tk::scroll_below(kSmallestLayout, status_banner_column(open_vault_view(app, ws), app, status)));
}

// The last branch takes any remaining phase for an open vault and reads its workspace, so a new
// phase without that member fails to compile until it gets a branch here.
tk::Element App::view() const {
  tk::Element state = std::visit(
      [&](const auto& phase) -> tk::Element {
        using P = std::decay_t<decltype(phase)>;
        if constexpr (std::is_same_v<P, NoVault>) {
          return vault_picker_view(*this);
        } else if constexpr (std::is_same_v<P, Loading>) {
          return loading_screen_view(*this);
        } else if constexpr (std::is_same_v<P, Failed>) {
          return vault_error_view(*this);
        } else {
          return open_vault_view(*this, phase.workspace);
        }
      },
      phase);
  // The banners sit inside the scrolled area: they take their share of the smallest layout and
  // move along with the view in a small window.
  return tk::element(tk::scroll_below(kSmallestLayout, status_banner_column(std::move(state), *this)));
}

}  // namespace corvane::ui
