#pragma once
// The map screen, in map or life-story mode. Its geometry, playback and
// story plan are built by the map screen's own jobs; the tab keeps what the
// tab set, the subscriptions and the side panels read.
#include <memory>
#include <optional>
#include <string>

#include "gui/app/job_token.hpp"
#include "gui/app/revision.hpp"
#include "gui/app/screens/map_view.hpp"
#include "gui/views/map/stage.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

struct MapFilm;
struct MapGeometry;
struct MapLayout;
struct MapPanel;
struct MapRenderCache;
struct MapSelection;
struct Portrait;
struct WorldBasemap;

struct MapScreen {
  bool life_story = false;
  std::optional<std::string> person;
  bool playback_running = false;
  // A story plan is held; waiting: its frame clock has not started yet.
  bool story_plan = false;
  bool story_plan_waiting = false;
  bool view_transition = false;  // the 0.45-second view transition is set
  bool camera_flying = false;
  // The geometry must be laid out again; has_geometry: the computed map
  // geometry is held (the map's job builds it again once dropped).
  bool relayout = false;
  bool has_geometry = false;
  // The place revision the held geometry was laid out for; stale: laid out
  // for older places, to be laid out again.
  Revision geometry_place_revision = 0;
  bool geometry_stale = false;
  tk::canvas::Cache cache;

  // What the map shows: none is the whole vault (the filters panel fills it).
  std::shared_ptr<const MapSelection> selection;
  // The geometry of the selection, built by the map's job; the portrait of
  // the tab's person (kept when a run does not ask for one); the layout of
  // the map clock's moment.
  JobSlot<std::shared_ptr<const MapGeometry>> geometry_job;
  std::shared_ptr<const Portrait> portrait;
  std::shared_ptr<const MapLayout> layout;
  // Camera: pan in screen pixels, zoom in pixels per world unit; 0 until the
  // canvas reports its stage, which sets both zooms to cover the canvas.
  tk::Vector pan;
  float zoom = 0;
  float min_zoom = 0;
  // The person panned or zoomed the map: it no longer refits the camera
  // to a new size of the canvas or to another selection.
  bool camera_moved = false;
  // The camera as it was when the cinema began, given back when it ends
  // (the film leaves the camera where its last flight took it).
  struct CameraBefore {
    tk::Vector pan;
    float zoom = 0;
    bool moved = false;
    tk::Size size;  // the canvas it was taken on
  };
  std::optional<CameraBefore> camera_before_cinema;
  // The same, given back once the canvas has its size from before the
  // cinema again (the frame round the map comes back after the cinema).
  std::optional<CameraBefore> camera_after_cinema;
  std::optional<Stage> stage;
  // The canvas's caches and last size, one per tab (set on first view).
  std::shared_ptr<MapRenderCache> render_cache;
  std::shared_ptr<tk::Size> last_bounds = std::make_shared<tk::Size>();

  // The people-here card of the place last clicked; none when closed.
  std::shared_ptr<const MapPanel> people_here;

  // The map's switches and its filter record (the side panel's).
  MapViewState view;
  MapFilterState filters;

  // The film: its playback, clocks and camera (views/map/playback/film),
  // made by the first film handler that touches the tab. Shared like the
  // render cache: a moved tab keeps its film.
  std::shared_ptr<MapFilm> film;
  // The view's own copy of the world basemap, made when the map is first
  // shown, carrying the era and overlay stores current then; renewed when
  // either store is published again. The map SVG export draws from it.
  std::shared_ptr<const WorldBasemap> basemap;

  // Only the main tab's map plays: a map leaving the main place stops its
  // playback and drops its story plan.
  void pause_for_parking() {
    if (!playback_running && !story_plan) return;
    playback_running = false;
    story_plan = false;
    story_plan_waiting = false;
    cache.clear();
  }

  // After a change of the graph.
  void rebuild() {
    relayout = true;
    cache.clear();
    has_geometry = false;
    geometry_job.mark_dirty();
  }
};

}  // namespace corvane::ui
