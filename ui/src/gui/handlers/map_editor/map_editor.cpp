#include "gui/handlers/map_editor/map_editor.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/app/workspace.hpp"
#include "gui/background/spawn.hpp"
#include "gui/state/panels.hpp"
#include "gui/views/map/basemap/overlay_file.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/canvas.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kMapEditorLog = "corvane_ui::gui::handlers::map_editor";

using Kind = MapEditTool::Kind;

MapOverlay current_overlay_copy() {
  const std::shared_ptr<const MapOverlay> list = current_map_overlay();
  return list ? *list : MapOverlay{};
}

// The distinct corners of a polygon: a closing click on the start point
// does not count.
std::size_t distinct_corners(const std::vector<LatLon>& points) {
  if (points.size() >= 2 && points.back() == points.front()) return points.size() - 1;
  return points.size();
}

void clear_pending(MapEditorState& e) {
  e.vertices.clear();
  e.pending_name.clear();
}

// Starts the write of `list`; its end comes back as Committed. Changes
// wait while a write runs: a second one would build on the list before the
// first (an element appended twice, a deletion undone).
tk::Task commit_overlay_change(App& app, MapOverlay list, std::string status_key, bool clear) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  if (ws->map_editor.saving) {
    app.set_status(status_line_error(lookup_text("mapedit.busy")));
    return {};
  }
  ws->map_editor.saving = true;
  auto root = ws->vault_root;
  auto shared = std::make_shared<const MapOverlay>(std::move(list));
  auto to_message = [clear, status_key](OverlayWriteEnd end) {
    return m::MapEdit{std::make_shared<const MapEditMsg>(
        MapEditMsg{map_edit::Committed{std::move(end), clear, status_key}})};
  };
  return spawn_job([root, shared] { return overlay_write_shared_job(root, shared); }, to_message,
                   [to_message](std::string why) {
                     return to_message(OverlayWriteEnd{OverlayWriteEnd::Kind::Failed, std::move(why)});
                   });
}

void committed(App& app, MapEditorState& e, const map_edit::Committed& c) {
  e.saving = false;
  using EK = OverlayWriteEnd::Kind;
  if (c.result.kind == EK::Written) {
    if (c.clear_pending) clear_pending(e);
    e.error_key.reset();
    refresh_map_views_overlay_store(app);
    app.set_status(StatusLine::ordinary(lookup_text(c.status_key)));
    return;
  }
  std::string key;
  switch (c.result.kind) {
    case EK::ChangedOutside:
      key = "mapedit.changed_outside";
      // The file's own version is now the current overlay: show it.
      refresh_map_views_overlay_store(app);
      e.selected.reset();
      e.move_armed = false;
      break;
    case EK::Unreadable:
      // The map shows no drawing while its file does not read.
      refresh_map_views_overlay_store(app);
      e.selected.reset();
      e.move_armed = false;
      if (!c.result.error.empty()) {
        e.error_key = "mapedit.unreadable";
        app.set_status(status_line_error(lookup_text_with_args("mapedit.unreadable_why", {{"why", c.result.error}})));
        return;
      }
      key = "mapedit.unreadable";
      break;
    case EK::TooLarge: key = "mapedit.too_large"; break;
    default:
      LOG_WARN(kMapEditorLog, "map overlay save failed: {}", c.result.error);
      key = "mapedit.save_failed";
      break;
  }
  e.error_key = key;
  app.set_status(status_line_error(lookup_text(key)));
}

}  // namespace

std::variant<OverlayFeature, std::string> build_feature_from_pending(const MapEditorState& state) {
  const std::string name(text::trim(state.pending_name));
  const std::vector<LatLon>& pts = state.vertices;
  const std::string too_few = "mapedit.too_few_points";
  switch (state.tool.kind) {
    case Kind::Poi:
      if (pts.empty()) return too_few;
      if (name.empty()) return std::string("mapedit.need_name");
      return OverlayFeature{OverlayFeature::Poi{state.tool.poi, pts[0].lat, pts[0].lon, name}};
    case Kind::River:
      if (pts.size() < 2) return too_few;
      return OverlayFeature{
          OverlayFeature::River{name.empty() ? std::nullopt : std::optional<std::string>(name), pts}};
    case Kind::Country:
    case Kind::Land: {
      const std::size_t corners = distinct_corners(pts);
      if (corners < 3) return too_few;
      if (state.tool.kind == Kind::Country && name.empty()) return std::string("mapedit.need_name");
      Ring ring(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(corners));
      if (state.tool.kind == Kind::Land) return OverlayFeature{OverlayFeature::Land{{std::move(ring)}}};
      return OverlayFeature{OverlayFeature::Country{name, {std::move(ring)}}};
    }
    case Kind::None:
    case Kind::Select: break;
  }
  return too_few;
}

std::optional<std::size_t> selected_feature_index(const MapEditorState& state) {
  const std::shared_ptr<const MapOverlay> list = current_map_overlay();
  if (!list || !state.selected || *state.selected >= list->size()) return std::nullopt;
  return state.selected;
}

std::optional<std::string> overlay_feature_name(std::size_t index, const MapOverlay& list) {
  if (index >= list.size()) return std::nullopt;
  return std::visit(
      [](const auto& f) -> std::optional<std::string> {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, OverlayFeature::Land>) return std::nullopt;
        else if constexpr (std::is_same_v<F, OverlayFeature::River>) return f.name;
        else return f.name.empty() ? std::nullopt : std::optional<std::string>(f.name);
      },
      list[index].shape);
}

void move_overlay_element(MapOverlay& list, std::size_t index, double lat, double lon) {
  if (index >= list.size()) return;
  std::vector<LatLon*> points;
  std::visit(
      [&](auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, OverlayFeature::Poi>) return;
        else if constexpr (std::is_same_v<F, OverlayFeature::River>) {
          for (LatLon& p : f.points) points.push_back(&p);
        } else {
          for (Ring& r : f.rings)
            for (LatLon& p : r) points.push_back(&p);
        }
      },
      list[index].shape);
  auto clamp_lat = [](double v) { return std::clamp(v, -90.0, 90.0); };
  if (auto* poi = std::get_if<OverlayFeature::Poi>(&list[index].shape)) {
    // The anchor is the point itself: the shift lands it on the target.
    poi->lat = clamp_lat(poi->lat + (lat - poi->lat));
    poi->lon = poi->lon + (lon - poi->lon);
    return;
  }
  if (points.empty()) return;
  double sum_lat = 0, sum_lon = 0;
  for (const LatLon* p : points) sum_lat += p->lat, sum_lon += p->lon;
  const double n = static_cast<double>(points.size());
  const double d_lat = lat - sum_lat / n, d_lon = lon - sum_lon / n;
  for (LatLon* p : points) {
    p->lat = clamp_lat(p->lat + d_lat);
    p->lon += d_lon;
  }
}

void rename_overlay_element(MapOverlay& list, std::size_t index, std::string_view text) {
  if (index >= list.size()) return;
  const std::string name(text::trim(text));
  std::visit(
      [&](auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, OverlayFeature::River>)
          f.name = name.empty() ? std::nullopt : std::optional<std::string>(name);
        else if constexpr (!std::is_same_v<F, OverlayFeature::Land>)
          f.name = name;
      },
      list[index].shape);
}

void refresh_map_views_overlay_store(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  // The published store is what every map view draws from; their caches go
  // so that the next frame takes it.
  renew_map_view_basemaps(*ws);
}

void ensure_map_view_basemap(MapScreen& map) {
  if (!map.basemap) map.basemap = std::make_shared<const WorldBasemap>(map_view_basemap());
}

void renew_map_view_basemaps(VaultWorkspace& ws) {
  const std::shared_ptr<const EraStore> eras = shared_era_store();
  const std::shared_ptr<const OverlayStore> overlay = shared_overlay_store();
  auto renew = [&](ViewTab& tab) {
    MapScreen* map = tab.as<MapScreen>();
    if (!map || !map->basemap) return;
    if (map->basemap->eras == eras && map->basemap->overlay == overlay) return;
    WorldBasemap copy = *map->basemap;
    copy.eras = eras;
    copy.overlay = overlay;
    map->basemap = std::make_shared<const WorldBasemap>(std::move(copy));
    if (map->render_cache) {
      map->render_cache->base_map.clear();
      map->render_cache->base_map_key.reset();
    }
  };
  renew(ws.main_tab);
  for (ViewTab& tab : ws.extra_tabs) renew(tab);
  clear_map_overlay_caches(ws);
}

HandlerOutcome handle_map_edit_message(App& app, Message message) {
  auto* m = message.get_if<m::MapEdit>();
  if (!m) return HandlerOutcome::pass(std::move(message));
  VaultWorkspace* ws = app.workspace();
  if (!ws || !app.vault_open() || !m->v0) return HandlerOutcome::consumed();
  MapEditorState& e = ws->map_editor;
  const MapEditAction& action = m->v0->action;
  tk::Task task;
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, map_edit::Tool>) {
          e.tool = e.tool == a.tool ? MapEditTool{} : a.tool;
          clear_pending(e);
          e.error_key.reset();
          clear_map_overlay_caches(*ws);
        } else if constexpr (std::is_same_v<A, map_edit::AddVertex>) {
          switch (e.tool.kind) {
            case Kind::Poi: e.vertices = {{a.lat, a.lon}}, e.error_key.reset(); break;
            case Kind::River:
            case Kind::Country:
            case Kind::Land: e.vertices.push_back({a.lat, a.lon}), e.error_key.reset(); break;
            default: break;
          }
          clear_map_overlay_caches(*ws);
        } else if constexpr (std::is_same_v<A, map_edit::PopVertex>) {
          if (!e.vertices.empty()) e.vertices.pop_back();
          clear_map_overlay_caches(*ws);
        } else if constexpr (std::is_same_v<A, map_edit::Name>) {
          e.pending_name = a.text;
          e.error_key.reset();
        } else if constexpr (std::is_same_v<A, map_edit::Finish>) {
          auto built = build_feature_from_pending(e);
          if (auto* key = std::get_if<std::string>(&built)) {
            e.error_key = *key;
            return;
          }
          MapOverlay list = current_overlay_copy();
          list.push_back(std::move(std::get<OverlayFeature>(built)));
          task = commit_overlay_change(app, std::move(list), "mapedit.saved", true);
        } else if constexpr (std::is_same_v<A, map_edit::Cancel>) {
          clear_pending(e);
          e.error_key.reset();
          clear_map_overlay_caches(*ws);
        } else if constexpr (std::is_same_v<A, map_edit::Delete>) {
          if (e.saving) {
            app.set_status(status_line_error(lookup_text("mapedit.busy")));
            return;
          }
          e.selected.reset();
          e.rename_text.clear();
          e.move_armed = false;
          MapOverlay list = current_overlay_copy();
          // An index past the end (a list changed since the click) removes
          // nothing: nothing is written and nothing is said.
          if (a.index >= list.size()) return;
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(a.index));
          task = commit_overlay_change(app, std::move(list), "mapedit.deleted", false);
        } else if constexpr (std::is_same_v<A, map_edit::Select>) {
          const std::shared_ptr<const MapOverlay> list = current_map_overlay();
          const std::size_t n = list ? list->size() : 0;
          e.selected = a.index && *a.index < n ? a.index : std::nullopt;
          e.move_armed = false;
          e.rename_text = e.selected ? overlay_feature_name(*e.selected, *list).value_or("") : "";
          e.error_key.reset();
          clear_map_overlay_caches(*ws);
        } else if constexpr (std::is_same_v<A, map_edit::RenameInput>) {
          e.rename_text = a.text;
        } else if constexpr (std::is_same_v<A, map_edit::RenameCommit>) {
          const std::optional<std::size_t> i = selected_feature_index(e);
          if (!i) return;
          MapOverlay list = current_overlay_copy();
          rename_overlay_element(list, *i, e.rename_text);
          task = commit_overlay_change(app, std::move(list), "mapedit.renamed", false);
        } else if constexpr (std::is_same_v<A, map_edit::ArmMove>) {
          e.move_armed = e.selected ? !e.move_armed : false;
        } else if constexpr (std::is_same_v<A, map_edit::MoveTo>) {
          e.move_armed = false;
          const std::optional<std::size_t> i = selected_feature_index(e);
          if (!i) return;
          MapOverlay list = current_overlay_copy();
          move_overlay_element(list, *i, a.lat, a.lon);
          task = commit_overlay_change(app, std::move(list), "mapedit.moved", false);
        } else if constexpr (std::is_same_v<A, map_edit::Committed>) {
          committed(app, e, a);
        }
      },
      action);
  return HandlerOutcome::consumed(std::move(task));
}

}  // namespace corvane::ui
