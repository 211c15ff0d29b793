#pragma once
// What every display frame and tick does to the film's picture: the
// camera flight advanced, the route run kept (finished legs settled, spent
// markers and flashes pruned), the express camera that frames the story
// reached so far, and the film camera that follows the travelling person
// and frames the whole story at the end. Each step answers whether the
// picture changed, so the caller clears the drawing only then.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "gui/views/map/geometry.hpp"
#include "gui/views/map/playback/film.hpp"

namespace corvane::ui {

// Moves the camera along its flight to `now`; at the flight's end the
// camera lands (kept over the world) and the requested floor becomes the
// active one. True when pan or zoom changed.
bool advance_camera_flight(MapCamera& camera, Instant now);

// Settles finished legs and prunes the run. True when the picture changed.
bool route_run_upkeep(RouteRun& run, Instant now);

// 0 ≤ t: progress of t from s to e, 1 at and after s when e ≤ s.
float time_progress(FilmTime e, FilmTime t, FilmTime s);

// What the film's cameras read of the tab.
struct FilmCameraInput {
  const MapLayout* layout = nullptr;
  const MapGeometry* geometry = nullptr;
  std::pair<std::uint64_t, std::uint64_t> stamp;  // the geometry's identity
  MapLayoutRequest request;       // the tab's moment and filters
  std::optional<std::string> focus;
  tk::Size canvas;                // the canvas size kept from the last layout
  bool follow = true;             // the tab's follow switch
};

// The express camera: in an express story followed whole, the camera
// frames what the film has reached. Took: it placed the camera (or left
// it to the user); changed: the drawing is to be cleared.
struct CameraStep {
  bool took = false;
  bool changed = false;
};
CameraStep frame_express_camera(MapFilm& film, const FilmCameraInput& in, Instant now);

// The run upkeep, then the automatic camera. True when the picture changed.
bool direct_film_camera(MapFilm& film, const FilmCameraInput& in, Instant now);

// A stopped film whose run is over loses it. True when it was dropped.
bool drop_finished_run(MapPlayback& p, Instant now);

// The camera target that follows a leg from `from` to `to` at smoothstep
// s, zooming out from z0 in mid-leg so the whole leg fits the smaller
// frame side less 96 px.
struct FollowPoint {
  tk::Point at;
  float zoom = 1;
};
FollowPoint follow_camera_target(tk::Point from, tk::Point to, float s, float z0, float w, float h);

}  // namespace corvane::ui
