#include "gui/handlers/map_screen.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "gui/app/messages/views.hpp"
#include "gui/handlers/geocode.hpp"
#include "gui/handlers/map_editor/map_editor.hpp"
#include "gui/jobs/deliver.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/framing.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/legacy.hpp"
#include "gui/views/map/playback/clocks.hpp"
#include "gui/views/map/playback/film.hpp"
#include "gui/views/map/tempo/cinema_frames.hpp"
#include "gui/views/openers.hpp"

namespace corvane::ui {

namespace {

// The main tab's map while it holds a layout: the canvas is on screen.
MapScreen* shown_map_canvas(App& app) {
  VaultWorkspace* ws = app.workspace();
  MapScreen* map = ws ? ws->main_tab.as<MapScreen>() : nullptr;
  return map && map->layout ? map : nullptr;
}

void clear_map_strokes(MapScreen& map) {
  if (map.render_cache) map.render_cache->strokes.clear();
}

// The pan kept where the world still covers the canvas the stage reports.
tk::Vector covered_map_pan(const MapScreen& map, tk::Vector pan) {
  if (!map.stage || map.stage->viewport.width <= 0 || map.stage->viewport.height <= 0) return pan;
  return clamp_map_pan(pan, map.zoom, map.stage->viewport, map.stage->world);
}

// The camera fitted to the laid events: in the canvas as it is, with room
// round them for their names and fans; before the canvas has told its
// size, the film frame's framing (770 x 504 pixels). Never below covering
// the canvas. Nothing laid: the camera stays on the whole world.
void fit_map_camera(MapScreen& map) {
  if (!map.layout || map.layout->events.empty()) return;
  if (map.stage && map.stage->viewport.width > 0 && map.stage->viewport.height > 0) {
    const Framing f = framing_in_canvas(*map.layout, map.stage->viewport.width, map.stage->viewport.height);
    map.zoom = std::max(f.zoom, map.min_zoom);
    map.pan = covered_map_pan(map, {f.pan_x * map.zoom / f.zoom, f.pan_y * map.zoom / f.zoom});
    return;
  }
  const Framing f = framing_of_layout(*map.layout);
  map.zoom = std::max(f.zoom, map.min_zoom);
  map.pan = covered_map_pan(map, {f.pan_x * map.zoom / f.zoom, f.pan_y * map.zoom / f.zoom});
}

// Whether any laid event of the layout lies on the canvas at the camera.
bool any_event_on_canvas(const MapScreen& map) {
  if (!map.layout || !map.stage || !(map.zoom > 0)) return false;
  const tk::Size size = map.stage->viewport;
  const float ox = map.pan.x + size.width / 2 - map.layout->world_w / 2 * map.zoom;
  const float oy = map.pan.y + size.height / 2 - map.layout->world_h / 2 * map.zoom;
  return std::ranges::any_of(map.layout->events, [&](const LaidOutEvent& e) {
    const float x = e.x * map.zoom + ox, y = e.y * map.zoom + oy;
    return x >= 0 && x <= size.width && y >= 0 && y <= size.height;
  });
}

void take_map_geometry(App& app, VaultWorkspace& ws, m::MapGeometryReady& ready) {
  for_each_screen_of_kind<MapScreen>(ws, [&](MapScreen& map) {
    if (!ready.v1 || !deliver_result(app, map.geometry_job, ready.v0, ready.v1)) return;
    map.has_geometry = true;
    map.geometry_place_revision = ws.place_revision;
    map.geometry_stale = false;
    map.relayout = false;
    // A run that asked for no portrait leaves the tab's own; none drops it.
    if (ready.v2.state != PortraitState::NotRequested) map.portrait = ready.v2.portrait;
    // A first geometry is shown at December of its last year; a later one
    // (the selection changed) at the moment the slider shows. Either is
    // laid out with the filter record's groups, generations, deceased and
    // points.
    if (map.filters.year == 0 && map.filters.month == 0) {
      map.filters.year = ready.v1->max_year;
      map.filters.month = 12;
    }
    // Nothing fitted yet: the first geometry, or one before that laid
    // nothing (the places had no coordinates until looked up).
    const bool unfitted = !map.layout || map.layout->events.empty();
    map.layout = std::make_shared<const MapLayout>(compute_map_layout(*ready.v1, film_layout_request(map)));
    // The map opens fitted to what it shows (a family in one country opens
    // on that country, not on the whole world), and so does another
    // selection (a person's own map, the whole family again: opening one
    // gives the camera back to the map); a camera the person moved since
    // stays (a geometry built again for the same selection), unless it
    // shows nothing of it at all.
    if (unfitted || !map.camera_moved || !any_event_on_canvas(map)) fit_map_camera(map);
    map.cache.clear();
    if (map.render_cache) {
      map.render_cache->base_map.clear();
      map.render_cache->base_map_key.reset();
      map.render_cache->strokes.clear();
    }
  });
}

}  // namespace

void restore_map_camera(MapScreen& map, const MapScreen::CameraBefore& before) {
  map.zoom = std::max(before.zoom, map.min_zoom);
  map.pan = covered_map_pan(map, before.pan);
  map.camera_moved = before.moved;
  map.camera_flying = false;
  if (map.film) {
    MapCamera& c = map.film->camera;
    c.flight.reset();
    c.pan = map.pan;
    c.zoom = map.zoom;
    map.film->pulled = CameraPose{c.pan.x, c.pan.y, c.zoom};
  }
  map.cache.clear();
  if (map.render_cache) map.render_cache->strokes.clear();
}

std::optional<tk::Task> map_screen_arm(App& app, Message& message) {
  if (auto* m = message.get_if<m::MapShowPanel>()) {
    if (MapScreen* map = shown_map_canvas(app)) map->people_here = m->v0;
    return tk::Task{};
  }
  if (message.get_if<m::MapClosePanel>()) {
    if (MapScreen* map = shown_map_canvas(app)) map->people_here.reset();
    return tk::Task{};
  }
  const auto* person_map = message.get_if<m::ShowPersonMap>();
  const auto* life_story = message.get_if<m::ShowLifeStory>();
  if (message.get_if<m::ShowMap>() || person_map || life_story) {
    if (!app.workspace()) return std::nullopt;
    if (person_map) show_person_on_map(app, person_map->person_id, false);
    else if (life_story) {
      app.workspace()->context_menu_person.reset();
      show_person_on_map(app, life_story->person_id, true);
    }
    else show_person_on_map(app, std::nullopt, false);
    // The canvas's caches belong to the tab from its first showing.
    if (MapScreen* map = app.workspace()->main_tab.as<MapScreen>(); map && !map->render_cache)
      map->render_cache = std::make_shared<MapRenderCache>();
    if (MapScreen* map = app.workspace()->main_tab.as<MapScreen>()) ensure_map_view_basemap(*map);
    // Showing the map looks its places up offline as well.
    return geocode_places_batch(app);
  }
  if (auto* m = message.get_if<m::MapGeometryReady>()) {
    if (VaultWorkspace* ws = app.workspace()) take_map_geometry(app, *ws, *m);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::MapGeometryFailed>()) {
    tk::Task wake;
    if (VaultWorkspace* ws = app.workspace())
      for_each_screen_of_kind<MapScreen>(*ws, [&](MapScreen& map) {
        if (tk::Task t = deliver_failure(app, map.geometry_job, m->v0); !t.is_none()) wake = std::move(t);
      });
    return wake;
  }
  if (const auto* m = message.get_if<m::MapStage>()) {
    MapScreen* map = shown_map_canvas(app);
    if (!map || !m->v0) return std::nullopt;
    const bool first_stage = !map->stage;
    const bool resized = map->stage && (map->stage->viewport.width != m->v0->viewport.width ||
                                        map->stage->viewport.height != m->v0->viewport.height);
    map->stage = *m->v0;
    const float cover = map_cover_zoom(map->stage->viewport);
    if (cover > 0) {
      map->min_zoom = cover;
      map->zoom = std::max(map->zoom, cover);
    }
    map->pan = covered_map_pan(*map, map->pan);
    // Back from the cinema: the camera from before it, set again once the
    // canvas has the size it was taken on (the frame round the map comes
    // back in steps); no refit on the way there.
    if (map->camera_after_cinema) {
      restore_map_camera(*map, *map->camera_after_cinema);
      if (map->camera_after_cinema->size == map->stage->viewport) map->camera_after_cinema.reset();
      clear_map_strokes(*map);
      return tk::Task{};
    }
    // The first size the canvas tells refits the camera opened on the film
    // frame's framing to the canvas as it is; so does every later size (a
    // side panel opened or closed, the window resized) while the person has
    // not moved the camera and no playback steers it.
    if (first_stage || (resized && !map->camera_moved && !map->playback_running && !map->story_plan))
      fit_map_camera(*map);
    clear_map_strokes(*map);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::CanvasPan>()) {
    MapScreen* map = shown_map_canvas(app);
    if (!map) return std::nullopt;
    map->pan = covered_map_pan(*map, m->v0);
    map->camera_moved = true;
    map->camera_after_cinema.reset();
    clear_map_strokes(*map);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::Zoom>()) {
    MapScreen* map = shown_map_canvas(app);
    if (!map) return std::nullopt;
    map->zoom = std::clamp(m->scale, map->min_zoom, kMapMaxZoom);
    map->pan = covered_map_pan(*map, m->offset);
    map->camera_moved = true;
    map->camera_after_cinema.reset();
    clear_map_strokes(*map);
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
