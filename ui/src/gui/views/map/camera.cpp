/*
 * Plans a camera move as a self-contained CameraFlight, samples that record at an instant, and
 * applies a move to the MapCamera. start_map_camera_flight clamps the target first, then plans
 * from the camera's current pose, and either stores the flight or jumps when no time is left for
 * it. While a flight is stored, the camera's own pan and zoom are not advanced here; the pose
 * comes from sample_camera_flight. Planning and sampling work on world points, and pixel pans are
 * converted on the way in and out.
 */
#include "gui/views/map/camera.hpp"

#include <algorithm>
#include <cmath>

#include "gui/views/map/canvas.hpp"
#include "gui/views/map/tempo/timing.hpp"

namespace corvane::ui {

namespace {

constexpr double kCameraRho = 1.4142135623730951;
constexpr double kCameraRho2 = kCameraRho * kCameraRho;
constexpr double kCameraRho4 = kCameraRho2 * kCameraRho2;

FilmTime camera_seconds(double s) { return FilmTime{static_cast<std::int64_t>(s * 1e9)}; }

}  // namespace

CameraFlight plan_camera_flight(CameraPose from, CameraPose to, float view_width, float zoom_floor, Instant start) {
  CameraFlight f;
  // Both visible widths are divided and put through a logarithm below, so a zero width must not
  // reach them.
  const float width = std::max(view_width, 1.0f);
  // Pan moves the world against the camera, hence the sign: a pan of -200 pixels at zoom 4 is
  // world point 50.
  f.p0_x = -static_cast<double>(from.pan_x) / from.zoom;
  f.p0_y = -static_cast<double>(from.pan_y) / from.zoom;
  const double p1_x = -static_cast<double>(to.pan_x) / to.zoom;
  const double p1_y = -static_cast<double>(to.pan_y) / to.zoom;
  f.delta_x = p1_x - f.p0_x;
  f.delta_y = p1_y - f.p0_y;
  const double u2 = f.delta_x * f.delta_x + f.delta_y * f.delta_y;
  f.w0 = width / static_cast<double>(from.zoom);
  const double w1 = width / static_cast<double>(to.zoom);
  // The pan formulas divide by the distance, so a move under a millionth of a world unit takes the
  // pure zoom path. Zooming from 1 to 2 halves the width and gives s = ln 0.5 / √2, about -0.49;
  // the sign carries the direction.
  if (u2 < 1e-12) {
    f.kind = CameraFlight::Kind::ZoomOnly;
    f.s = std::log(w1 / f.w0) / kCameraRho;
    f.d1 = 0;
  } else {
    f.kind = CameraFlight::Kind::ZoomPan;
    f.d1 = std::sqrt(u2);
    const double b0 = (w1 * w1 - f.w0 * f.w0 + kCameraRho4 * u2) / (2 * f.w0 * kCameraRho2 * f.d1);
    const double b1 = (w1 * w1 - f.w0 * f.w0 - kCameraRho4 * u2) / (2 * w1 * kCameraRho2 * f.d1);
    f.r0 = std::log(std::sqrt(b0 * b0 + 1) - b0);
    const double r1 = std::log(std::sqrt(b1 * b1 + 1) - b1);
    f.s = (r1 - f.r0) / kCameraRho;
  }
  f.start = start;
  f.from = from;
  f.to = to;
  f.view_width = width;
  f.zoom_floor = zoom_floor;
  const bool still = std::abs(from.pan_x - to.pan_x) < 0.001f && std::abs(from.pan_y - to.pan_y) < 0.001f &&
                     std::abs(from.zoom - to.zoom) < 1e-5f;
  // The path length is read as seconds and held between 0.6 and 2.2, so the -0.49 above lasts 600
  // ms.
  if (view_width <= 0 || still)
    f.duration = FilmTime{0};
  else
    f.duration = std::clamp(camera_seconds(std::abs(f.s)), FilmTime{std::chrono::milliseconds(600)},
                            FilmTime{std::chrono::milliseconds(2200)});
  return f;
}

CameraPose sample_camera_flight(const CameraFlight& f, Instant now) {
  const FilmTime elapsed = now > f.start ? std::chrono::duration_cast<FilmTime>(now - f.start) : FilmTime{0};
  // This also catches a zero duration before the division below, and ends on the exact target
  // instead of a rounded one.
  if (elapsed >= f.duration) return f.to;
  const double g = std::chrono::duration<double>(elapsed).count() / std::chrono::duration<double>(f.duration).count();
  if (g <= 0) return f.from;
  // Cubic ease in and out: a quarter of the time covers 0.0625 of the path, three quarters cover
  // 0.9375.
  const double e = g < 0.5 ? 4 * g * g * g : 1 - std::pow(2 - 2 * g, 3) / 2;
  const double s = f.s * e;
  double px = 0, py = 0, w = 0;
  if (f.kind == CameraFlight::Kind::ZoomPan) {
    const double u = f.w0 / (kCameraRho2 * f.d1) * (std::cosh(f.r0) * std::tanh(kCameraRho * s + f.r0) - std::sinh(f.r0));
    px = f.p0_x + u * f.delta_x;
    py = f.p0_y + u * f.delta_y;
    w = f.w0 * std::cosh(f.r0) / std::cosh(kCameraRho * s + f.r0);
  } else {
    px = f.p0_x + e * f.delta_x;
    py = f.p0_y + e * f.delta_y;
    w = f.w0 * std::exp(kCameraRho * s);
  }
  float zoom = static_cast<float>(f.view_width / w);
  // The path may widen beyond the floor. The pan below uses the corrected zoom, so the same world
  // point stays under the reference point.
  if (std::isnan(zoom) || zoom < f.zoom_floor) zoom = f.zoom_floor;
  return {static_cast<float>(-px * zoom), static_cast<float>(-py * zoom), zoom};
}

CameraPose clamp_camera_target(const std::optional<Stage>& stage, CameraPose target) {
  // The negated comparisons also reject a NaN size.
  if (!stage || !(stage->viewport.width > 0) || !(stage->viewport.height > 0)) return target;
  const tk::Vector pan = clamp_map_pan({target.pan_x, target.pan_y}, target.zoom, stage->viewport, stage->world);
  return {pan.x, pan.y, target.zoom};
}

FilmTime estimate_camera_flight(const std::optional<Stage>& stage, tk::Point centre, float zoom, bool stage_offset,
                                CameraPose target) {
  if (!stage) return FilmTime{0};
  tk::Vector offset;
  if (stage_offset)
    offset = {stage->clear.x + stage->clear.width / 2 - stage->viewport.width / 2,
              stage->clear.y + stage->clear.height / 2 - stage->viewport.height / 2};
  // This is the pan that brings `centre` to the middle: in a world 2000 wide, x 1200 at zoom 2
  // gives -400.
  CameraPose from{zoom * (stage->world.width / 2 - centre.x) + offset.x,
                  zoom * (stage->world.height / 2 - centre.y) + offset.y, zoom};
  from = clamp_camera_target(stage, from);
  target = clamp_camera_target(stage, target);
  float floor = std::min(zoom, target.zoom);
  if (std::isnan(floor)) floor = zoom;
  return plan_camera_flight(from, target, stage->viewport.width, floor, Instant{}).duration;
}

void start_map_camera_flight(MapCamera& camera, CameraPose target, float floor,
                             const std::optional<CameraTransition>& transition) {
  target = clamp_camera_target(camera.stage, target);
  camera.flight.reset();
  camera.requested_zoom_floor = floor;
  if (transition) {
    // The lower floor holds during the flight, so that neither end is cut off; the requested one
    // waits in requested_zoom_floor.
    const float flight_floor = floor < camera.zoom_floor ? floor : camera.zoom_floor;
    CameraFlight f = plan_camera_flight({camera.pan.x, camera.pan.y, camera.zoom}, target, transition->viewport.width,
                                        flight_floor, transition->start);
    f.duration = scaled_below_one(f.duration, transition->time_factor);
    // Tested after scaling, because the factor can shrink a flight to nothing.
    if (f.duration.count() != 0) {
      camera.zoom_floor = flight_floor;
      camera.flight = f;
      return;
    }
  }
  camera.pan = {target.pan_x, target.pan_y};
  camera.zoom = target.zoom;
  camera.zoom_floor = floor;
}

}  // namespace corvane::ui
