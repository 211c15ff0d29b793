/*
 * Directs the film camera and tidies the route run as the film plays. direct_film_camera first
 * lets route_run_upkeep retire what has finished, then notes a move by the user, and starts
 * nothing while a flight is under way. After that it tries the express framing, the closing
 * framing once the legacy stops are passed, the leg being travelled, and at last the closing
 * framing after the final stop. advance_camera_flight is the step that applies a flight to the
 * camera's pan and zoom. Run times are film times, while flights use the App clock, so the helpers
 * convert between them.
 */
#include "gui/views/map/playback/direct.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <variant>

#include "gui/views/map/framing.hpp"
#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/playback/fit.hpp"
#include "gui/views/map/render/links.hpp"
#include "gui/views/map/render/paths.hpp"
#include "gui/views/map/tempo/cinema_frames.hpp"

namespace corvane::ui {

namespace {

constexpr FilmTime kDirectFlash = RouteFlash::duration;
// A camera within this distance of a leg's departure point needs no approach flight.
constexpr float kNearPixels = 24;
constexpr float kFollowMargin = 96;

bool direct_differs(float a, float b) { return !(a == b); }

// The zoom that fits a box of extents (ex, ey) into 80 % of the frame.
float direct_fit_zoom(float ex, float ey, float w, float h) {
  // An axis without extent yields 150, above the cap of 40, so the other axis decides or the cap
  // does. A 40 × 20 box in an 800 × 600 frame gives 640 / 40 = 16 and 480 / 20 = 24, hence 16.
  const float zx = ex > 0 ? 0.8f * w / ex : 150.0f;
  const float zy = ey > 0 ? 0.8f * h / ey : 150.0f;
  const float z = zy < zx ? zy : zx;
  return std::clamp(z, 0.5f, 40.0f);
}
float direct_fit_zoom(const FramingBox& b, float w, float h) {
  return direct_fit_zoom(b.max_x - b.min_x, b.max_y - b.min_y, w, h);
}

// The stage offset that centres a point in the stage rectangle.
tk::Vector direct_stage_offset(const MapCamera& c, bool stage_wanted) {
  // With a viewport 1000 wide and a clear part from 300 to 1000, the clear centre 650 less 500
  // gives an offset of 150.
  if (!stage_wanted || !c.stage) return {};
  const Stage& s = *c.stage;
  return {s.clear.x + s.clear.width / 2 - s.viewport.width / 2, s.clear.y + s.clear.height / 2 - s.viewport.height / 2};
}

// Pan is measured from the world's centre in zoomed pixels, so the distance is scaled by z while
// the stage offset, already in pixels, is not. In a world 360 wide, x = 100 at zoom 2 gives a pan
// of 160 plus the offset.
CameraPose direct_centring(const MapCamera& c, const MapLayout& l, float x, float y, float z, bool stage_wanted) {
  const tk::Vector o = direct_stage_offset(c, stage_wanted);
  return {(l.world_w / 2 - x) * z + o.x, (l.world_h / 2 - y) * z + o.y, z};
}

bool direct_limited_express(const MapPlayback& p) {
  return p.film.express && !p.film.whole_story && !std::holds_alternative<film::Unlimited>(p.film.film_length);
}

// The lead and the month progress of the focus person's legs of month M.
struct DirectLegProgress {
  float a = 0, b = 0;
};
// Spans the earliest start to the latest end of the person's moving legs in the month. For legs
// from 4 s to 6 s, a lead of 1 s and t = 5 s, b is 1/2 and a is 2/3. None when no such leg is in
// the run.
std::optional<DirectLegProgress> direct_month_leg_progress(const RouteRun* run, std::optional<FilmTime> t,
                                                           const std::string& focus, FilmTime lead, std::int32_t month) {
  if (!run || !t) return std::nullopt;
  std::optional<FilmTime> s, e;
  for (const RouteLeg& leg : run->legs) {
    if (leg.person != focus || leg.month != month || leg.travel.count() == 0) continue;
    s = s ? std::min(*s, leg.start) : leg.start;
    e = e ? std::max(*e, leg.start + leg.travel) : leg.start + leg.travel;
  }
  if (!s) return std::nullopt;
  const FilmTime s_lead = film_time_after(*s, lead);
  return DirectLegProgress{time_progress(*e, *t, s_lead), time_progress(*e, *t, *s)};
}

// Legs without travel time count here, though direct_month_leg_progress skips them.
bool direct_month_has_focus_legs(const RouteRun* run, const std::string& focus, std::int32_t month) {
  if (!run) return false;
  return std::any_of(run->legs.begin(), run->legs.end(),
                     [&](const RouteLeg& l) { return l.person == focus && l.month == month; });
}

// True from the last stop below the bound until the next stop, and only if no legacy card takes
// time. With that stop at month number 20 and another at 30, k from 20 to 29 passes and 19 or 30
// does not, provided e lies beyond 20.
bool direct_legacy_stops_passed(const MapPlayback& p, const MapLayout& layout, std::int32_t e, std::int32_t k) {
  const std::uint8_t gens = p.film.journey_generations;
  if (film_descendants(p.film, gens) == 0 || std::holds_alternative<legacy::Off>(p.film.legacy_length) ||
      p.film.whole_story)
    return false;
  const std::optional<LegacyHold> hold = film_legacy_hold(p.film, gens);
  if (hold && hold->card_time.count() != 0) return false;
  const std::optional<std::int32_t> l = last_stop_below_bound(layout);
  if (!l || *l >= e || k < *l) return false;
  for (std::int32_t f : story_stop_months(layout))
    if (*l < f && f <= k) return false;
  return true;
}

// `leg` points into the run's legs, so it must not be used after that vector changes.
struct DirectFollowed {
  const RouteLeg* leg = nullptr;
  tk::Point from, to;
  float progress = 0;
  bool first_seen = false;
};

// Follows the focus person if they have a story leg, otherwise the person of the first story leg.
// The search then covers all moving legs of that person, whether marked as story or not.
std::optional<DirectFollowed> direct_followed_leg(RouteRun& run, Instant now, const std::optional<std::string>& focus) {
  const FilmTime t = film_time(run, now);
  const RouteLeg* first_story = nullptr;
  const RouteLeg* focus_story = nullptr;
  for (const RouteLeg& l : run.legs) {
    if (!l.story) continue;
    if (!first_story) first_story = &l;
    if (focus && l.person == *focus && !focus_story) focus_story = &l;
  }
  const RouteLeg* who = focus_story ? focus_story : first_story;
  if (!who) return std::nullopt;
  const std::string person = who->person;
  RouteLeg* chosen = nullptr;
  RouteLeg* earliest = nullptr;
  for (RouteLeg& l : run.legs) {
    if (l.person != person || l.travel.count() == 0 || !(leg_end(l) > t)) continue;
    // The latest started leg wins, or the earliest upcoming one if none has started. With
    // unfinished legs starting at 2, 5 and 9 s, t = 6 s picks the second and t = 1 s the first.
    if (l.start <= t && (!chosen || l.start >= chosen->start)) chosen = &l;
    if (!earliest || l.start <= earliest->start) earliest = &l;
  }
  if (!chosen) chosen = earliest;
  if (!chosen) return std::nullopt;
  DirectFollowed out;
  out.leg = chosen;
  // Read before the leg is marked, so it is true once per leg and the caller begins its approach
  // only once.
  out.first_seen = chosen->seen == 0;
  chosen->seen = 1;
  out.progress = t <= chosen->start ? 0.0f
                                    : std::min(std::chrono::duration<float>(t - chosen->start).count() /
                                                   std::chrono::duration<float>(chosen->travel).count(),
                                               1.0f);
  out.from = {chosen->from_x, chosen->from_y};
  out.to = {chosen->to_x, chosen->to_y};
  // Moves the end by whole periods to the copy nearest the start, so the camera takes the short
  // way: with period 360, from 170 to -170 becomes from 170 to 190.
  if (const float period = map_wrap_period(); period > 0)
    out.to.x -= std::round((out.to.x - out.from.x) / period) * period;
  return out;
}

// None when the person has no route or the segment has no end point; the caller then stays on the
// straight line between the leg's ends.
std::optional<tk::Point> direct_point_on_route(const MapLayout& layout, std::uint64_t k, float s, float z,
                                               const std::string& key) {
  for (std::size_t r = 0; r < layout.routes.size(); ++r) {
    const MapRoute& route = layout.routes[r];
    if (route.person_id != key) continue;
    if (k + 1 >= route.points.size()) return std::nullopt;
    std::vector<tk::Point> points;
    points.reserve(route.points.size());
    for (const RoutePoint& p : route.points) points.push_back({p.x, p.y});
    const float period = map_wrap_period();
    // The points are unwrapped before the split so that a segment over the map's edge stays short;
    // the result is brought back into one period afterwards.
    points = unwrap_polyline_longitudes(points, period);
    float bend = 0;
    if (r < layout.route_bends.size() && k < layout.route_bends[r].size()) bend = layout.route_bends[r][k];
    tk::Point p = split_route_segment(points, static_cast<std::size_t>(k), s, bend / z).s;
    if (period > 0) p.x -= std::floor(p.x / period) * period;
    return p;
  }
  return std::nullopt;
}

std::optional<Instant> direct_flight_end(const MapCamera& c) {
  if (!c.flight) return std::nullopt;
  return c.flight->start + c.flight->duration;
}

// Shifts the origin so that the present film time falls on `end`: at film time 3 s and an end at
// 20 s, the origin becomes 17 s. A hold that already lasts as long is left alone.
void direct_hold_run_until(RouteRun& run, Instant now, Instant end) {
  const Instant h = std::max(now, run.hold_until);
  if (!(end > h)) return;
  const FilmTime f = film_time(run, now);
  run.origin = end - f;
  run.hold_until = end;
}

// min_end is a film time and is only ever raised: at film time 8 s, an end 2 s ahead asks for at
// least 10 s.
void direct_extend_min_end(RouteRun& run, Instant now, Instant end) {
  const FilmTime extra = end > now ? std::chrono::duration_cast<FilmTime>(end - now) : FilmTime{0};
  run.min_end = std::max(run.min_end, film_time(run, now) + extra);
}

// Flies to the framing of the story at December of its last year.
bool direct_final_framing(MapFilm& film, const FilmCameraInput& in, Instant now, bool no_zoom_in) {
  if (film.final_framed || !in.geometry) return false;
  const Framing f = framing_of_layout(layout_at_year_end(*in.geometry, in.request, in.layout->max_year));
  MapCamera& c = film.camera;
  float z = f.zoom;
  CameraPose target{f.pan_x, f.pan_y, f.zoom};
  if (no_zoom_in) {
    z = c.zoom < f.zoom ? c.zoom : f.zoom;
    // Pan is in zoomed pixels and shrinks with the zoom: a framing at zoom 4 and pan 100, held to
    // the camera's zoom 2, gets pan 50.
    target = {f.pan_x * z / f.zoom, f.pan_y * z / f.zoom, z};
  }
  start_map_camera_flight(c, target, std::min(z, 2.5f),
                          CameraTransition{film.playback.film_fit.approach_scale, in.canvas, now});
  film.final_framed = true;
  return true;
}

}  // namespace

// The arguments run end, time, start. From 2 s to 6 s, a time of 5 s gives 0.75 and 8 s gives 1.5,
// so callers must clamp the top. An empty span jumps from 0 to 1 at its start, which avoids a
// division by zero.
float time_progress(FilmTime e, FilmTime t, FilmTime s) {
  if (e <= s) return t >= s ? 1.0f : 0.0f;
  return std::chrono::duration<float>(film_time_after(t, s)).count() / std::chrono::duration<float>(e - s).count();
}

bool advance_camera_flight(MapCamera& camera, Instant now) {
  if (!camera.flight) return false;
  // Copied because the flight is reset below and still sampled after that.
  const CameraFlight flight = *camera.flight;
  const tk::Vector pan = camera.pan;
  const float zoom = camera.zoom;
  const FilmTime elapsed = now > flight.start ? std::chrono::duration_cast<FilmTime>(now - flight.start) : FilmTime{0};
  CameraPose pose;
  if (elapsed < flight.duration) {
    pose = sample_camera_flight(flight, now);
  } else {
    camera.flight.reset();
    camera.zoom_floor = camera.requested_zoom_floor;
    pose = sample_camera_flight(flight, now);
    // Only the landing pose is clamped, and only against a stage whose viewport has a size.
    if (camera.stage && camera.stage->viewport.width > 0 && camera.stage->viewport.height > 0)
      pose = clamp_camera_target(camera.stage, pose);
  }
  camera.pan = {pose.pan_x, pose.pan_y};
  camera.zoom = pose.zoom;
  return direct_differs(camera.pan.x, pan.x) || direct_differs(camera.pan.y, pan.y) ||
         direct_differs(camera.zoom, zoom);
}

// Reports whether anything visible ended or was removed since the last pass. The order matters:
// legs settle first, markers are then judged by the legs left, and flashes and settled legs go by
// the markers left.
bool route_run_upkeep(RouteRun& run, Instant now) {
  const FilmTime f = film_time(run, now);
  const FilmTime p = run.last_scanned;
  // The open lower bound makes each ending count once, even between passes: with scans at 1.0 s
  // and 1.4 s, a leg done at 1.2 s is reported by the second alone.
  auto within = [&](FilmTime x) { return p < x && x <= f; };
  bool changed = std::any_of(run.legs.begin(), run.legs.end(), [&](const RouteLeg& l) { return within(leg_done_at(l)); }) ||
                 std::any_of(run.markers.begin(), run.markers.end(),
                             [&](const RouteMarker& m) { return within(m.at + m.beat); }) ||
                 std::any_of(run.flashes.begin(), run.flashes.end(),
                             [&](const RouteFlash& fl) { return within(fl.at + kDirectFlash); });
  // Never moved back, so a film time that drops does not report the same endings again.
  run.last_scanned = std::max(p, f);
  const std::size_t legs = run.legs.size(), markers = run.markers.size(), flashes = run.flashes.size();

  auto active = [&](const RouteLeg& l) { return leg_done_at(l) > f || (l.story && leg_end(l) > f); };
  std::unordered_map<std::string, std::uint64_t> lowest;
  for (const RouteLeg& l : run.legs)
    if (active(l)) {
      auto [it, fresh] = lowest.try_emplace(l.person, l.segment);
      if (!fresh) it->second = std::min(it->second, l.segment);
    }
  std::vector<RouteLeg> kept;
  kept.reserve(run.legs.size());
  for (RouteLeg& l : run.legs) {
    const auto it = lowest.find(l.person);
    // A finished leg waits while an earlier segment of the same person is still active, so that a
    // person's legs do not settle out of order.
    if (active(l) || (it != lowest.end() && it->second < l.segment)) {
      kept.push_back(std::move(l));
      continue;
    }
    run.settled.push_back(SettledLeg{l.person, leg_arrival(l), l.to_x, l.to_y, l.read_extended, l.reading_pct, l.month});
  }
  run.legs = std::move(kept);

  // A marker outlives its beat while a story pause, a leg of its month or a flash of its month is
  // still running.
  std::erase_if(run.markers, [&](const RouteMarker& m) {
    if (m.at + m.beat > f) return false;
    if (m.in_story && m.at + m.beat + m.pause > f) return false;
    if (std::any_of(run.legs.begin(), run.legs.end(), [&](const RouteLeg& l) { return l.month == m.month; }))
      return false;
    if (std::any_of(run.flashes.begin(), run.flashes.end(),
                    [&](const RouteFlash& fl) { return fl.month == m.month && fl.at + kDirectFlash > f; }))
      return false;
    return true;
  });
  auto has_marker = [&](std::int32_t month) {
    return std::any_of(run.markers.begin(), run.markers.end(), [&](const RouteMarker& m) { return m.month == month; });
  };
  std::erase_if(run.flashes, [&](const RouteFlash& fl) { return !has_marker(fl.month); });
  std::erase_if(run.settled, [&](const SettledLeg& s) { return !has_marker(s.month); });
  return changed || legs != run.legs.size() || markers != run.markers.size() || flashes != run.flashes.size();
}

// Frames the story so far by blending the schedule's boxes as the focus person travels. An empty
// step hands the camera back to direct_film_camera; a step that took it ends that pass there.
CameraStep frame_express_camera(MapFilm& film, const FilmCameraInput& in, Instant now) {
  MapPlayback& p = film.playback;
  if (!in.layout || p.film.follow_target != FollowTarget::Whole || p.film.whole_story) return {};
  MapCamera& c = film.camera;
  const MapLayout& layout = *in.layout;
  float w = in.canvas.width, h = in.canvas.height;
  if (c.stage) {
    w = c.stage->clear.width;
    h = c.stage->clear.height;
  }
  if (!(w > 0) || !(h > 0)) return {};
  // The framing ends in December of the last year, or at the last stop below the bound if that is
  // earlier and the legacy part is on.
  std::int32_t j = month_number(layout.max_year, 12);
  if (!std::holds_alternative<legacy::Off>(p.film.legacy_length))
    if (const std::optional<std::int32_t> l = last_stop_below_bound(layout); l && *l < j) j = *l;
  const std::int32_t k = month_number(in.request.year, in.request.month);
  if (k >= j && !express_runs_at_end_month(p, p.film.journey_generations, k, j, now)) return {};
  const FramingSchedule* schedule =
      express_framing_schedule(film.framing_cache, layout.max_year, in.geometry, in.request, in.stamp,
                               film.layout_trail ? film.layout_trail->prepared.get() : nullptr);
  if (!schedule) return {};
  const std::optional<FilmTime> t = p.run ? std::optional(film_time(*p.run, now)) : std::nullopt;
  const FilmTime lead = direct_limited_express(p) ? FilmTime{std::chrono::seconds(1)} : FilmTime{0};
  const FramingBox& whole = schedule->whole;
  const float za = direct_fit_zoom(whole, w, h);
  const std::vector<FramingKeyframe>& frames = *schedule->keyframes;
  std::size_t n = 0;
  while (n < frames.size() && frames[n].month <= j) ++n;
  // The last keyframe within the end month is replaced by the whole box, so the blend finishes on
  // the full extent.
  auto box = [&](std::size_t i) { return i + 1 < n ? frames[i].box : whole; };
  FramingBox b = whole;
  float zoom = za;
  if (n > 0) {
    // Boxes that would fill less than a quarter of the frame even at zoom 40 are skipped as a
    // start. In a frame 800 wide, 5 units are enough: 5 * 40 / 800 = 0.25.
    std::size_t start = n - 1;
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const FramingBox bi = box(i);
      const float sx = (bi.max_x - bi.min_x) * 40 / w;
      const float sy = (bi.max_y - bi.min_y) * 40 / h;
      const float size = sy > sx ? sy : sx;
      if (size >= 0.25f) {
        start = i;
        break;
      }
    }
    std::size_t reached = 0;
    while (reached < n && frames[reached].month <= k) ++reached;
    b = box(start);
    for (std::size_t m = start; m + 1 < n; ++m) {
      const std::int32_t month = frames[m + 1].month;
      float weight = 1;
      // Steps into keyframes before the last reached one are complete. With five reached, the
      // steps into indices 1 to 3 weigh 1, and from index 4 on the legs decide.
      if (!(m + 2 < reached)) {
        const std::optional<DirectLegProgress> prog =
            direct_month_leg_progress(p.run ? &*p.run : nullptr, t, schedule->focus_key, lead, month);
        if (!prog) {
          weight = k >= month ? 1.0f : 0.0f;
        } else {
          const float zc = direct_fit_zoom(frames[m].box, w, h);
          const float zn = direct_fit_zoom(box(m + 1), w, h);
          const float r = std::max(zc / zn, 1.0f);
          const float a = std::clamp(prog->a, 0.0f, 1.0f);
          // Box extents grow linearly with the weight, so this curve makes the zoom change by an
          // even factor. For r = 4 and a = 0.5 it gives (2 - 1) / 3, an extent of twice the first
          // and half its zoom. Near r = 1 the quotient would approach 0 / 0, so a is used
          // directly.
          const float g = r > 1.0001f ? (std::pow(r, a) - 1) / (r - 1) : a;
          const float bb = std::clamp(prog->b, 0.0f, 1.0f);
          const float s = (3 - 2 * bb) * bb * bb;
          // The larger weight wins: the led curve starts ahead of the travel, and both reach 1
          // when it ends.
          weight = s > g ? s : g;
        }
      }
      // An unstarted step ends the blend, but with a lead a month without focus legs is passed
      // over, since a later month may already have begun.
      if (!(weight > 0) &&
          (direct_month_has_focus_legs(p.run ? &*p.run : nullptr, schedule->focus_key, month) || lead.count() == 0))
        break;
      const FramingBox next = box(m + 1);
      // Adds the weighted change to the box so far: a min_x going from 10 to 6 at weight 0.5 gives
      // 8.
      b.min_x += (next.min_x - frames[m].box.min_x) * weight;
      b.min_y += (next.min_y - frames[m].box.min_y) * weight;
      b.max_x += (next.max_x - frames[m].box.max_x) * weight;
      b.max_y += (next.max_y - frames[m].box.max_y) * weight;
    }
    zoom = std::max(za, direct_fit_zoom(b, w, h));
  }
  film.final_framed = false;
  // While the user holds the camera, the step is still taken, so no other framing moves it, but
  // nothing changes.
  if (film.held_by_user) return {true, false};
  const CameraPose target =
      direct_centring(c, layout, (b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2, zoom, true);
  // The floor is lowered to the target zoom where needed, so it cannot hold the framing back; a
  // NaN zoom leaves the requested floor.
  const float floor = c.requested_zoom_floor < zoom || std::isnan(zoom) ? c.requested_zoom_floor : zoom;
  start_map_camera_flight(c, target, floor, std::nullopt);
  return {true, true};
}

bool direct_film_camera(MapFilm& film, const FilmCameraInput& in, Instant now) {
  MapPlayback& p = film.playback;
  // Done ahead of all early returns, so the run is tidied even while the camera is not following.
  bool changed = p.run && route_run_upkeep(*p.run, now);
  MapCamera& c = film.camera;
  if (c.user_moved) {
    c.user_moved = false;
    film.following = false;
    film.held_by_user = true;
  }
  if (!in.follow || c.flight || !in.layout) return changed;
  const MapLayout& layout = *in.layout;
  const bool stage_wanted = p.film.follow_target != FollowTarget::Centre;
  float w = in.canvas.width, h = in.canvas.height;
  if (stage_wanted && c.stage) {
    w = c.stage->clear.width;
    h = c.stage->clear.height;
  }
  if (const CameraStep express = frame_express_camera(film, in, now); express.took) return changed || express.changed;
  const std::int32_t k = month_number(in.request.year, in.request.month);
  const std::int32_t e = month_number(layout.max_year, 12);
  const bool no_zoom_in = p.film.follow_target == FollowTarget::Whole && !p.film.whole_story;
  const bool limited = direct_limited_express(p);
  const CameraTransition transition{p.film_fit.approach_scale, in.canvas, now};
  if (p.playing && direct_legacy_stops_passed(p, layout, e, k)) {
    if (!direct_final_framing(film, in, now, no_zoom_in)) return changed;
    // Outside limited express, the run is made to last at least until the flight lands; a film of
    // limited length is not stretched.
    if (!limited && p.run)
      if (const std::optional<Instant> end = direct_flight_end(c)) direct_extend_min_end(*p.run, now, *end);
    return true;
  }
  if (p.run && !no_zoom_in) {
    if (const std::optional<DirectFollowed> leg = direct_followed_leg(*p.run, now, in.focus)) {
      // A new leg resumes following after a move by the user. If the camera is too far from the
      // departure point, it flies there first and the run is held until it lands, except in
      // limited express. The leg is already marked as seen, so later passes go straight to
      // following it.
      if (leg->first_seen) {
        film.following = true;
        film.base_zoom = c.zoom;
        film.final_framed = false;
        const CameraPose at = direct_centring(c, layout, leg->from.x, leg->from.y, c.zoom, stage_wanted);
        if (std::hypot(c.pan.x - at.pan_x, c.pan.y - at.pan_y) > kNearPixels) {
          start_map_camera_flight(c, at, c.requested_zoom_floor, transition);
          if (!limited)
            if (const std::optional<Instant> end = direct_flight_end(c)) direct_hold_run_until(*p.run, now, *end);
          return true;
        }
      }
      if (!film.following) return changed;
      const float q = std::clamp(leg->progress, 0.0f, 1.0f);
      const float s = (3 - 2 * q) * q * q;
      const FollowPoint target = follow_camera_target(leg->from, leg->to, s, film.base_zoom, w, h);
      tk::Point at = target.at;
      std::optional<std::string> key;
      // Chooses the person by the same rule as direct_followed_leg, so that the leg's segment
      // index is looked up on the right route.
      for (const RouteLeg& l : p.run->legs)
        if (l.story && in.focus && l.person == *in.focus) key = l.person;
      if (!key)
        for (const RouteLeg& l : p.run->legs)
          if (l.story) {
            key = l.person;
            break;
          }
      if (key)
        if (const std::optional<tk::Point> on = direct_point_on_route(layout, leg->leg->segment, s, target.zoom, *key))
          at = *on;
      const CameraPose pose = direct_centring(c, layout, at.x, at.y, target.zoom, stage_wanted);
      const float floor = c.requested_zoom_floor < pose.zoom || std::isnan(pose.zoom) ? c.requested_zoom_floor : pose.zoom;
      start_map_camera_flight(c, pose, floor, std::nullopt);
      return true;
    }
  }
  // The closing framing needs a playing film, the last stop reached and no run still under way, so
  // it does not interrupt a journey.
  if (p.film.whole_story || !p.playing) return changed;
  const std::vector<std::int32_t>& stops = story_stop_months(layout);
  if (stops.empty() || k < stops.back()) return changed;
  if (p.run && !run_done(*p.run, now)) return changed;
  return direct_final_framing(film, in, now, no_zoom_in) || changed;
}

bool drop_finished_run(MapPlayback& p, Instant now) {
  if (p.playing || !p.run || p.run->paused_at || !run_finished(*p.run, now)) return false;
  p.run.reset();
  return true;
}

// Zooms out towards mid-leg and back: the exponent is 0 at both ends and 1 halfway. A leg 100 long
// in a frame with shorter side 496 fits at (496 - 96) / 100 = 4, so from zoom 8 the middle is at
// 4. A leg that fits already, or has no length, keeps z0.
FollowPoint follow_camera_target(tk::Point from, tk::Point to, float s, float z0, float w, float h) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float length = std::hypot(dx, dy);
  const float side = h < w ? h : w;
  const float fit = length <= 0 ? z0 : std::max(side - kFollowMargin, 1.0f) / length;
  const float t = std::clamp(s, 0.0f, 1.0f);
  const float zoom = fit >= z0 ? z0 : z0 * std::pow(fit / z0, std::sin(std::numbers::pi_v<float> * t));
  return {{from.x + dx * t, from.y + dy * t}, zoom};
}

}  // namespace corvane::ui
