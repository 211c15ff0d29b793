/*
 * Turns story months into film time of a given or self-chosen length, and works out the map area
 * covered by each month. fit_express_time_map gives the steps between stops a natural duration
 * from travel and reading times, stretches or squeezes them to the budget while holding minimum
 * times for some, and passes the result to time_map_from_anchors. The framing functions lay the
 * story out at its end, grow a box over its points month by month and keep the schedule in the
 * caller's cache.
 */
#include "gui/views/map/express.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/tempo/timing.hpp"

namespace corvane::ui {

namespace {

constexpr FilmTime kExpressBeat = std::chrono::milliseconds(450);
constexpr FilmTime kExpressSecond = std::chrono::seconds(1);

// The first focus route wins. The pointer leads into the layout's own routes, so it is valid only
// while that layout lives; null when there is none.
const MapRoute* express_focus_route(const MapLayout& l) {
  for (const MapRoute& r : l.routes)
    if (r.role.kind == MapRole::Kind::Focus) return &r;
  return nullptr;
}

// Key stops need captions to count as active, so callers that test the raw switch and callers that
// test this can take different branches.
bool express_active_key_stops(const ExpressSwitches& sw, const MapLayout& l) {
  return sw.key_stops && sw.captions && !l.events.empty();
}

// A laid event of the month that is a key stop of the focus person.
bool express_focus_key_stop(const MapLayout& l, std::int32_t month) {
  for (const LaidOutEvent& e : l.events)
    if (laid_event_month(e) == month && e.is_key_stop && draw_event_matches_entries(false, e, l.routes)) return true;
  return false;
}

FilmTime express_card(const ExpressSwitches& sw, const LaidOutEvent& e) {
  return sw.card_reading_time ? sw.card_reading_time(e) : FilmTime{0};
}

// Computes d * num / den, rounded toward zero: 4 s with 6 over 8 gives 3 s. The product of two
// 64-bit counts can overflow, hence the 128-bit step. A zero or negative divisor yields zero, so
// callers need no check of their own.
FilmTime express_scaled(FilmTime d, FilmTime num, FilmTime den) {
  if (den.count() <= 0) return FilmTime{0};
  const __int128 v = static_cast<__int128>(d.count()) * num.count() / den.count();
  return FilmTime{v > std::numeric_limits<std::int64_t>::max() ? std::numeric_limits<std::int64_t>::max()
                                                               : static_cast<std::int64_t>(v)};
}

// A run of consecutive pieces that share one allotment of film time; target is the least it should
// receive when time is short.
struct ExpressSpan {
  std::size_t first = 0;
  std::size_t end = 0;  // one past the last piece
  FilmTime target{0};
};

}  // namespace

// The hold's tail comes out of the requested seconds, but the result never drops below one second,
// even for a request of zero.
FilmTime express_budget(std::uint16_t seconds, const std::optional<LegacyHold>& hold) {
  const FilmTime n = std::chrono::seconds(seconds);
  const FilmTime tail = hold ? hold->tail_time() : FilmTime{0};
  return std::max(film_time_after(n, tail), kExpressSecond);
}

FilmTime key_stop_hold(const ExpressSwitches& sw, const MapLayout& layout, std::int32_t month) {
  const FilmTime gap = road_min_gap(sw.road_tempo);
  if (!sw.captions) return gap;
  FilmTime best{0};
  for (const LaidOutEvent& e : layout.events) {
    if (laid_event_month(e) != month || !draw_event_matches_entries(false, e, layout.routes)) continue;
    if (sw.key_stops && !e.is_key_stop) continue;
    best = std::max(best, express_card(sw, e) + kExpressBeat);
  }
  return std::max(best, gap);
}

// Like key_stop_hold but with neither beat nor lower limit, so it can be zero;
// fit_express_time_map applies the gap itself.
FilmTime stop_reading_time(const ExpressSwitches& sw, const MapLayout& layout, std::int32_t month) {
  if (!sw.captions) return FilmTime{0};
  FilmTime best{0};
  for (const LaidOutEvent& e : layout.events) {
    if (laid_event_month(e) != month || !draw_event_matches_entries(false, e, layout.routes)) continue;
    if (sw.key_stops && !e.is_key_stop) continue;
    best = std::max(best, express_card(sw, e));
  }
  return best;
}

// Forces times and months to be non-decreasing by raising any anchor that falls behind its
// predecessor. Anchors at months 5, 5, 5, 9 become 5, 5, 9, the second 5 carrying the latest time,
// so the pause keeps its full length.
FilmTimeMap time_map_from_anchors(std::vector<TimeAnchor> anchors) {
  std::vector<TimeAnchor> kept;
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    TimeAnchor a = anchors[i];
    if (!kept.empty()) {
      a.time = std::max(a.time, kept.back().time);
      a.month = std::max(a.month, kept.back().month);
    }
    // Of a run of one month only the first and the last stay.
    if (kept.size() >= 2 && kept[kept.size() - 1].month == a.month && kept[kept.size() - 2].month == a.month)
      kept.back() = a;
    else
      kept.push_back(a);
  }
  FilmTimeMap map;
  map.legacy = true;
  if (kept.empty()) return map;
  map.start = kept.front().time;
  map.length = kept.back().time - kept.front().time;
  map.from = std::min(kept.front().month, kept.back().month);
  map.to = kept.back().month;
  // Two anchors are fully described by start, length, from and to. With more, the inner ones are
  // stored too, with times relative to the map's start.
  if (kept.size() > 2) {
    for (TimeAnchor& a : kept) a.time -= map.start;
    map.anchors = std::make_shared<const std::vector<TimeAnchor>>(std::move(kept));
  }
  return map;
}

std::pair<FilmTimeMap, bool> fit_express_time_map(const MapLayout& source, bool legacy_off, std::int32_t start,
                                                  std::int32_t end, std::optional<FilmTime> budget,
                                                  const ExpressSwitches& sw) {
  if (!legacy_off)
    if (const std::optional<std::int32_t> last = last_stop_below_bound(source); last && *last < end) end = *last;
  // Must be ascending: the binary search relies on it, and so does the use of front() as the first
  // event month further down.
  const std::vector<std::int32_t>& events = story_stop_months(source);
  auto is_event = [&](std::int32_t m) { return std::binary_search(events.begin(), events.end(), m); };
  std::vector<std::int32_t> stops = {start};
  for (std::int32_t m : events)
    if (m > start && m < end) stops.push_back(m);
  if (end > start) stops.push_back(end);

  const bool key_active = express_active_key_stops(sw, source);
  const FilmTime gap = road_min_gap(sw.road_tempo);
  const MapRoute* focus = express_focus_route(source);
  // Each item is a month and the time spent reaching it from the item before. Two neighbours with
  // the same month therefore form a pause.
  std::vector<std::pair<std::int32_t, FilmTime>> items = {{start, FilmTime{0}}};
  for (std::size_t s = 0; s + 1 < stops.size(); ++s) {
    const std::int32_t a = stops[s];
    const std::int32_t b = stops[s + 1];
    FilmTime travel{0};
    // A leg belongs to the stop interval its arrival month falls in, open at a and closed at b, so
    // no leg is counted twice. Without a focus route travel stays zero.
    if (focus)
      for (std::size_t i = 0; i + 1 < focus->points.size(); ++i) {
        const std::int32_t m = route_point_month(focus->points[i + 1]);
        if (m > a && m <= b)
          travel += express_leg_time(
              sw.road_tempo, route_section_distance(focus->points[i], focus->points[i + 1], sw.trails, sw.zoom), 1);
      }
    bool a_key = false;
    if (is_event(a) && key_active && focus) {
      for (const LaidOutEvent& e : source.events)
        if (laid_event_month(e) == a && e.is_key_stop && draw_event_matches_entries(false, e, source.routes)) {
          a_key = true;
          break;
        }
      // A repeated month makes the film stand still here for the key stop, before the road moves
      // on.
      if (a_key) items.emplace_back(a, key_stop_hold(sw, source, a));
    }
    // At an ordinary event the card is read while the road already travels, so the longer of the
    // two counts: 2 s of travel and 3 s of reading take 3 s, given a smaller gap. A key stop has
    // had its reading time in the separate hold.
    FilmTime d = travel;
    if (is_event(a)) {
      d = std::max(d, gap);
      if (!a_key) d = std::max(d, stop_reading_time(sw, source, a));
    }
    items.emplace_back(b, d);
  }
  const bool end_key = key_active && express_focus_key_stop(source, end);
  // Nothing follows the last stop to read along with, so an event there gets a pause of its own:
  // the full hold for a key stop, a short beat for another event under key stops, else reading
  // time or the gap.
  if (end > start && is_event(end)) {
    if (end_key) items.emplace_back(end, key_stop_hold(sw, source, end));
    else if (sw.key_stops) items.emplace_back(end, kExpressBeat);
    else items.emplace_back(end, std::max(stop_reading_time(sw, source, end), gap));
  }

  const std::size_t n = items.size() - 1;  // pieces
  std::vector<FilmTime> pieces(n);
  for (std::size_t i = 0; i < n; ++i) pieces[i] = items[i + 1].second;
  // Finds the first item later than the first event month. The pieces before it form the opening,
  // which exists only if the film does not already start past that event.
  std::optional<std::size_t> p;
  if (!events.empty())
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].first > events.front()) {
        p = i;
        break;
      }
  const bool opening = p && *p > 0;
  FilmTime sum{0};
  for (FilmTime x : pieces) sum += x;
  // With no budget the film takes its natural length, padded so that the opening lasts at least a
  // second: 0.4 s of opening adds 0.6 s.
  if (!budget) {
    FilmTime pre{0};
    if (opening)
      for (std::size_t i = 0; i < *p && i < n; ++i) pre += pieces[i];
    const FilmTime padding = pre <= kExpressSecond ? kExpressSecond - pre : FilmTime{0};
    budget = std::max(sum + padding, kExpressSecond);
  }
  const FilmTime total = *budget;
  // With no natural durations there are no proportions to scale by, so months run evenly over the
  // whole time. This also covers a film of one stop, where there are no pieces.
  if (sum.count() == 0) {
    FilmTimeMap linear;
    linear.length = total;
    linear.from = std::min(start, end);
    linear.to = end;
    linear.legacy = true;
    return {linear, false};
  }

  const bool k = sw.key_stops;
  // Time set aside for the opening: a quarter of the film, at most one second. A 2 s film reserves
  // 0.5 s.
  const FilmTime reserve = std::min(total / 4, kExpressSecond);
  auto same_month = [&](std::size_t piece) { return items[piece + 1].first == items[piece].first; };
  // Marks the closing beat after a last stop that is no key stop. It is kept out of the holds so
  // that it is not shortened with them.
  const bool e = k && n >= 1 && same_month(n - 1) && !end_key;
  std::vector<std::size_t> holds;
  FilmTime held{0};
  for (std::size_t i = 0; i < n; ++i)
    if (same_month(i) && !(e && i == n - 1)) {
      holds.push_back(i);
      held += pieces[i];
    }
  // The last piece that really moves keeps up to one gap, so the final arrival stays visible,
  // unless it already lies in the opening.
  std::optional<ExpressSpan> arrival;
  if (k)
    for (std::size_t i = n; i-- > 0;)
      if (pieces[i].count() != 0 && !same_month(i)) {
        if (!(opening && i < *p)) arrival = ExpressSpan{i, i + 1, std::min(pieces[i], gap)};
        break;
      }
  std::optional<ExpressSpan> end_hold;
  if (e) end_hold = ExpressSpan{n - 1, n, pieces[n - 1]};
  // What the holds may take together: under key stops, the time left after the reserve, arrival
  // and closing beat; otherwise half the film.
  const FilmTime room =
      k ? film_time_after(total, reserve + (arrival ? arrival->target : FilmTime{0}) +
                                     (end_hold ? end_hold->target : FilmTime{0}))
        : total / 2;
  const bool cut = room < held;
  // Holds that do not fit shrink in proportion: with 6 s of room for 8 s of holds, a 4 s hold
  // becomes 3 s.
  auto hold_target = [&](std::size_t i) { return cut ? express_scaled(pieces[i], room, held) : pieces[i]; };

  std::vector<ExpressSpan> spans;
  if (opening) {
    // A hold on the starting month already uses part of the reserve, so the opening span begins
    // after it and asks only for the remainder.
    const bool start_hold = n >= 1 && items[1].first == start;
    const FilmTime first = start_hold ? hold_target(0) : FilmTime{0};
    const std::size_t from = start_hold ? 1 : 0;
    const FilmTime target = film_time_after(reserve, first);
    if (from < *p && target.count() != 0) spans.push_back({from, *p, target});
  }
  for (std::size_t h : holds) spans.push_back({h, h + 1, hold_target(h)});
  if (arrival) spans.push_back(*arrival);
  if (end_hold) spans.push_back(*end_hold);
  std::vector<char> covered(n, 0);
  for (const ExpressSpan& s : spans)
    for (std::size_t i = s.first; i < s.end; ++i) covered[i] = 1;
  // Remaining pieces ask for no minimum and live on their proportional share, which makes them the
  // first to give way.
  for (std::size_t i = 0; i < n; ++i)
    if (!covered[i]) spans.push_back({i, i + 1, FilmTime{0}});

  // Water filling: spans whose share falls below their target take it.
  std::vector<FilmTime> natural(spans.size());
  for (std::size_t s = 0; s < spans.size(); ++s)
    for (std::size_t i = spans[s].first; i < spans[s].end; ++i) natural[s] += pieces[i];
  std::vector<char> fixed(spans.size(), 0);
  FilmTime nat{0}, rest{0};
  // Fixing a span leaves less for the others, so shares are recomputed until none is too small;
  // each further round fixes at least one span, so the loop ends. With 10 s for natural lengths of
  // 18 s and 2 s, the latter with a 2 s target, its share of 1 s is raised to 2 s and the other
  // gets 8 s.
  while (true) {
    nat = FilmTime{0};
    FilmTime taken{0};
    for (std::size_t s = 0; s < spans.size(); ++s) {
      if (fixed[s]) taken += spans[s].target;
      else nat += natural[s];
    }
    rest = film_time_after(total, taken);
    if (nat.count() == 0) break;
    bool any = false;
    for (std::size_t s = 0; s < spans.size(); ++s)
      if (!fixed[s] && express_scaled(natural[s], rest, nat) < spans[s].target) {
        fixed[s] = 1;
        any = true;
      }
    if (!any) break;
  }
  std::vector<FilmTime> length(spans.size());
  FilmTime fixed_sum{0};
  for (std::size_t s = 0; s < spans.size(); ++s)
    if (fixed[s]) fixed_sum += spans[s].target;
  for (std::size_t s = 0; s < spans.size(); ++s) {
    // If no unfixed span has natural time left, the surplus goes to the fixed ones in proportion
    // to their targets, so the film is still filled.
    if (nat.count() != 0) length[s] = fixed[s] ? spans[s].target : express_scaled(natural[s], rest, nat);
    else length[s] = fixed[s] ? spans[s].target + express_scaled(spans[s].target, rest, fixed_sum) : FilmTime{0};
  }

  std::vector<FilmTime> out(n);
  for (std::size_t s = 0; s < spans.size(); ++s) {
    const ExpressSpan& sp = spans[s];
    if (sp.end - sp.first == 1) {
      out[sp.first] = length[s];
      continue;
    }
    // Without natural durations to divide by, the last piece takes the whole length and the
    // earlier ones pass instantly.
    if (natural[s].count() == 0) {
      for (std::size_t i = sp.first; i < sp.end; ++i) out[i] = FilmTime{0};
      out[sp.end - 1] = length[s];
      continue;
    }
    for (std::size_t i = sp.first; i < sp.end; ++i) out[i] = express_scaled(length[s], pieces[i], natural[s]);
  }

  std::vector<TimeAnchor> anchors = {{items[0].first, FilmTime{0}}};
  FilmTime running{0};
  for (std::size_t i = 1; i < items.size(); ++i) {
    running += out[i - 1];
    anchors.push_back({items[i].first, std::min(running, total)});
  }
  // Divisions round down, so the running sum can end slightly short; the last anchor is set to the
  // exact total.
  anchors.back().time = total;
  // The flag reports that key stop holds had to be shortened to fit the budget.
  return {time_map_from_anchors(std::move(anchors)), k && cut};
}

// Boxes are cumulative: the one for month m spans all points dated up to m, so with ascending
// months they only grow. A month before the first point gets no keyframe, and a single point gives
// a box of zero size.
std::vector<FramingKeyframe> framing_keyframes(std::span<const std::int32_t> months,
                                               std::span<const FramingPoint> route_points,
                                               std::span<const FramingPoint> event_points) {
  std::vector<FramingKeyframe> out;
  for (std::int32_t m : months) {
    std::optional<FramingBox> box;
    auto take = [&](const FramingPoint& p) {
      if (p.month > m) return;
      if (!box) box = FramingBox{p.x, p.y, p.x, p.y};
      box->min_x = std::min(box->min_x, p.x);
      box->min_y = std::min(box->min_y, p.y);
      box->max_x = std::max(box->max_x, p.x);
      box->max_y = std::max(box->max_y, p.y);
    };
    for (const FramingPoint& p : route_points) take(p);
    for (const FramingPoint& p : event_points) take(p);
    if (box) out.push_back({m, *box});
  }
  return out;
}

// The result points into the caller's cache and lasts until that is reset or replaced. A matching
// entry is returned before geometry is looked at, so a hit works with null geometry. The null
// returns leave the old entry in place.
const FramingSchedule* express_framing_schedule(std::optional<FramingSchedule>& cache, std::int32_t last_year,
                                                const MapGeometry* geometry, const MapLayoutRequest& request,
                                                std::pair<std::uint64_t, std::uint64_t> stamp,
                                                const PreparedLayout* prepared) {
  if (cache && cache->geometry_stamp == stamp && cache->options.journey_generations == request.journey_generations &&
      cache->options.show_deceased == request.show_deceased &&
      cache->options.points_at_places == request.points_at_places &&
      cache->options.hidden_groups == request.hidden_groups)
    return &*cache;
  if (!geometry) return nullptr;
  MapLayoutRequest at = request;
  // Laid out as of the last December, so that the route is taken at the story's end and not at the
  // requested month.
  at.year = last_year;
  at.month = 12;
  auto layout = std::make_shared<const MapLayout>(prepared && prepared_layout_serves(*prepared, *geometry, at)
                                                      ? compute_map_layout(*prepared, at)
                                                      : compute_map_layout(*geometry, at));
  const MapRoute* focus = express_focus_route(*layout);
  if (!focus) return nullptr;
  std::vector<FramingPoint> route_points, event_points;
  for (const RoutePoint& p : focus->points) route_points.push_back({route_point_month(p), p.x, p.y});
  for (const LaidOutEvent& e : layout->events)
    if (e.person_id == focus->person_id) event_points.push_back({laid_event_month(e), e.x, e.y});
  // Keyframes fall only on months of route points; events widen the boxes but add no keyframes.
  std::vector<std::int32_t> months;
  for (const FramingPoint& p : route_points) months.push_back(p.month);
  std::sort(months.begin(), months.end());
  months.erase(std::unique(months.begin(), months.end()), months.end());
  // The largest possible month lets every point through, giving one box around the whole story; it
  // is missing only when there are no points.
  const std::vector<FramingKeyframe> whole_frames =
      framing_keyframes(std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::max()}, route_points, event_points);
  if (whole_frames.empty()) return nullptr;
  FramingSchedule s;
  s.focus_key = focus->person_id;
  s.options = request;
  s.keyframes = std::make_shared<const std::vector<FramingKeyframe>>(framing_keyframes(months, route_points, event_points));
  s.story_layout = std::move(layout);
  s.geometry_stamp = stamp;
  s.whole = whole_frames.front().box;
  cache = std::move(s);
  return &*cache;
}

// Fits the box into 80% of the frame by the tighter axis: 100 by 20 units in a 1000 by 500 frame
// give 8 and 20, so 8. An axis without extent counts as 150, above the upper limit, so the other
// axis decides; a single point ends at 40. The negated tests also send NaN sizes to the camera
// zoom.
float express_measure_zoom(const std::optional<FramingBox>& whole, float frame_w, float frame_h, float camera_zoom) {
  if (!whole || !(frame_w > 0) || !(frame_h > 0)) return camera_zoom;
  const float ex = whole->max_x - whole->min_x;
  const float ey = whole->max_y - whole->min_y;
  const float zx = ex > 0 ? 0.8f * frame_w / ex : 150.0f;
  const float zy = ey > 0 ? 0.8f * frame_h / ey : 150.0f;
  const float z = zy < zx ? zy : zx;
  return std::clamp(z, 0.5f, 40.0f);
}

}  // namespace corvane::ui
