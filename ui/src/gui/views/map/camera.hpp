#pragma once
// The map camera of the film and its flights: a smooth zoom-and-pan path
// (van Wijk and Nuij's optimal view interpolation, curvature √2) between
// two framings, its sampling at an instant, the film plan's estimate of a
// flight, and the one operation that moves the camera.
#include <optional>

#include "gui/app/clock.hpp"
#include "gui/views/map/legacy.hpp"
#include "gui/views/map/stage.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

// A camera setting: pan in pixels, zoom in pixels per world unit.
struct CameraPose {
  float pan_x = 0;
  float pan_y = 0;
  float zoom = 1;
  bool operator==(const CameraPose&) const = default;
};

struct CameraFlight {
  enum class Kind : std::uint8_t { ZoomOnly, ZoomPan };
  Kind kind = Kind::ZoomOnly;
  double r0 = 0;  // ZoomPan only
  double p0_x = 0, p0_y = 0;        // the world point under the reference point at the start
  double delta_x = 0, delta_y = 0;  // to the target's point
  double w0 = 0;  // visible width at the start, world units
  double s = 0;   // path length / ρ, signed
  double d1 = 0;  // |delta|
  Instant start{};
  FilmTime duration{0};
  CameraPose from;
  CameraPose to;
  float view_width = 1;
  float zoom_floor = 0;
  bool operator==(const CameraFlight&) const = default;
};

CameraFlight plan_camera_flight(CameraPose from, CameraPose to, float view_width, float zoom_floor, Instant start);
CameraPose sample_camera_flight(const CameraFlight& flight, Instant now);

struct MapCamera {
  std::optional<CameraFlight> flight;
  tk::Vector pan;
  std::optional<Stage> stage;
  float zoom = 1;
  float zoom_floor = 0;            // the floor of the flight in progress
  float requested_zoom_floor = 0;  // active once the flight ends
  bool user_moved = false;
  float min_zoom = 0;
};

// How long a flight from the framing that shows `centre` at `zoom` (offset
// into the stage rectangle when `stage_offset`) to the target would take;
// 0 without a stage.
FilmTime estimate_camera_flight(const std::optional<Stage>& stage, tk::Point centre, float zoom, bool stage_offset,
                                CameraPose target);

struct CameraTransition {
  float time_factor = 1;  // flights never get longer
  tk::Size viewport;
  Instant start{};
};

// The target kept inside the world, then a flight (with a transition and a
// non-zero duration) or a jump.
void start_map_camera_flight(MapCamera& camera, CameraPose target, float floor,
                             const std::optional<CameraTransition>& transition);

// The target pan kept so that the world covers the stage's viewport (a
// world narrower than it is centred); unchanged without a usable stage.
CameraPose clamp_camera_target(const std::optional<Stage>& stage, CameraPose target);

}  // namespace corvane::ui
