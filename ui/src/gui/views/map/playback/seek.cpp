/*
 * Replaces the shared layout when the map moves to another moment and brings along what depends on
 * it. Both relayouts build the new layout first, test the route run against it and only then swap
 * the caller's pointer, so holders of the old layout keep an unchanged one. fly_to_focus looks the
 * person up in the layout it is given, so it has to come after the relayout to aim at new
 * positions.
 */
#include "gui/views/map/playback/seek.hpp"

#include <cmath>
#include <tuple>

#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/tempo/timing.hpp"

namespace corvane::ui {

std::optional<EraSpan> covering_era(std::span<const EraSpan> eras, std::int32_t year) {
  std::optional<EraSpan> best;
  for (const EraSpan& e : eras) {
    if (e.first > year || year > e.second) continue;
    const std::int64_t span = static_cast<std::int64_t>(e.second) - e.first;
    // For 1855 an era from 1850 to 1860 (span 10) replaces one from 1800 to 1900 (span 100).
    if (!best || span < static_cast<std::int64_t>(best->second) - best->first) best = e;
  }
  return best;
}

bool era_changed(std::span<const EraSpan> eras, std::int32_t old_year, std::int32_t new_year) {
  // Two years without an era compare equal, so a move between them is no change.
  return covering_era(eras, old_year) != covering_era(eras, new_year);
}

std::optional<tk::Point> find_focus_position(const MapLayout& layout, const std::optional<std::string>& key) {
  if (!key) return std::nullopt;
  for (const MapRoute& r : layout.routes)
    if (r.person_id == *key && !r.points.empty()) return tk::Point{r.points.front().x, r.points.front().y};
  const LaidOutEvent* earliest = nullptr;
  for (const LaidOutEvent& e : layout.events)
    if (e.person_id == *key &&
        (!earliest || std::tie(e.year, e.month) < std::tie(earliest->year, earliest->month)))
      earliest = &e;
  if (!earliest) return std::nullopt;
  return tk::Point{earliest->x, earliest->y};
}

bool route_run_fits_layout(const RouteRun& run, const MapLayout& layout) {
  if (layout.routes.empty()) return run.legs.empty();
  for (const RouteLeg& leg : run.legs) {
    bool fits = false;
    // The size test must come before the index: a leg with segment 2 needs at least 4 points,
    // since points[3] is read. One matching route among several is enough.
    for (const MapRoute& r : layout.routes)
      if (r.person_id == leg.person && leg.segment + 1 < r.points.size() &&
          route_point_month(r.points[leg.segment + 1]) == leg.month) {
        fits = true;
        break;
      }
    if (!fits) return false;
  }
  return true;
}

namespace {

void take_fresh_layout(MapLayout fresh, std::shared_ptr<const MapLayout>& layout, std::optional<RouteRun>& run) {
  if (run && !route_run_fits_layout(*run, fresh)) run.reset();
  layout = std::make_shared<const MapLayout>(std::move(fresh));
}

}  // namespace

bool relayout_map_view(const MapLayoutRequest& request, const MapGeometry* geometry,
                       std::shared_ptr<const MapLayout>& layout, std::optional<RouteRun>& run) {
  if (!geometry) return false;
  take_fresh_layout(compute_map_layout(*geometry, request), layout, run);
  return true;
}

bool relayout_map_view(const MapLayoutRequest& request, const std::shared_ptr<const MapGeometry>& geometry,
                       std::shared_ptr<const MapLayout>& layout, std::optional<RouteRun>& run,
                       std::shared_ptr<LayoutTrail>& trail) {
  if (!geometry) return false;
  if (!trail) trail = std::make_shared<LayoutTrail>();
  std::shared_ptr<const PreparedLayout> prepared = trail->prepared;
  if (!prepared || !prepared_layout_serves(*prepared, *geometry, request)) prepared = prepare_map_layout(geometry, request);
  std::shared_ptr<const MapLayout> fresh = lay_out_month(*trail, prepared, request);
  // Tested before the move below, which leaves fresh empty.
  if (run && !route_run_fits_layout(*run, *fresh)) run.reset();
  layout = std::move(fresh);
  return true;
}

bool fly_to_focus(MapCamera& camera, const MapLayout& layout, const std::optional<std::string>& focus,
                  bool follow_centre, tk::Size viewport, float time_factor, Instant now) {
  const std::optional<tk::Point> p = find_focus_position(layout, focus);
  if (!p || camera.flight) return false;
  tk::Size size = viewport;
  tk::Vector offset;
  if (!follow_centre && camera.stage) {
    const Stage& s = *camera.stage;
    size = {s.clear.width, s.clear.height};
    // The distance from the viewport's centre to the clear area's: a clear area from 0 to 700 in a
    // viewport 1000 wide gives 350 - 500 = -150.
    offset = {s.clear.x + s.clear.width / 2 - s.viewport.width / 2, s.clear.y + s.clear.height / 2 - s.viewport.height / 2};
  }
  // Negated so that NaN sizes are refused as well as zero and negative ones.
  if (!(size.width > 0) || !(size.height > 0)) return false;
  const CameraPose target{offset.x + camera.zoom * (layout.world_w / 2 - p->x),
                          offset.y + camera.zoom * (layout.world_h / 2 - p->y), camera.zoom};
  // The distance is measured from the centred pose, so a frame 800 wide allows 400 - 48 = 352.
  // Under 96 px the bound is negative and a flight starts even when the person is already centred.
  if (std::abs(camera.pan.x - target.pan_x) <= size.width / 2 - 48 &&
      std::abs(camera.pan.y - target.pan_y) <= size.height / 2 - 48)
    return false;
  start_map_camera_flight(camera, target, camera.requested_zoom_floor, CameraTransition{time_factor, viewport, now});
  return true;
}

}  // namespace corvane::ui
