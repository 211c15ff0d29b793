/*
 * Turns the difference between two layouts into animation on an existing route run. Sections and
 * events found only in the later layout are collected first, then a time map is planned from their
 * earliest month, and that map places the new legs and flashes in film time. The run is extended
 * in place: its time map is replaced, while legs, flashes and markers are appended. Legs already
 * in the run therefore matter, both for skipping repeats and for keeping a person's journeys one
 * after another.
 */
#include "gui/views/map/segment.hpp"

#include <algorithm>
#include <bit>
#include <set>
#include <tuple>
#include <vector>

#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/tempo/timing.hpp"

namespace corvane::ui {

namespace {

using SegmentSection = std::tuple<std::string, std::int32_t, std::uint32_t, std::uint8_t, std::uint32_t,
                                  std::int32_t, std::uint32_t, std::uint8_t, std::uint32_t>;

// Coordinates enter by bit pattern, so a section counts as old only when both ends match exactly,
// and a NaN cannot upset the set's ordering.
SegmentSection segment_section_key(const std::string& person, const RoutePoint& a, const RoutePoint& b) {
  return {person, a.year, std::bit_cast<std::uint32_t>(a.x), a.month, std::bit_cast<std::uint32_t>(a.y),
          b.year, std::bit_cast<std::uint32_t>(b.x), b.month, std::bit_cast<std::uint32_t>(b.y)};
}

// The route pointer leads into the later layout's routes, so a leg record is good only while that
// layout stands.
struct SegmentLeg {
  const MapRoute* route = nullptr;
  std::size_t i = 0;
  std::int32_t month = 0;
};

constexpr FilmTime kSegmentBeat = std::chrono::milliseconds(450);

}  // namespace

void build_legacy_segments(RouteRun& run, Instant now, const MapLayout& before, const MapLayout& after,
                           std::int32_t m, const StorySwitches& sw, const LegacySegmentContext& ctx) {
  const FilmTime el = film_time(run, now);
  std::set<SegmentSection> old_sections;
  for (const MapRoute& r : before.routes)
    for (std::size_t i = 0; i + 1 < r.points.size(); ++i)
      old_sections.insert(segment_section_key(r.person_id, r.points[i], r.points[i + 1]));
  SeenEvents old_events;
  old_events.reserve(before.events.size() + after.events.size());
  for (const LaidOutEvent& e : before.events)
    old_events.insert({e.person_id, laid_event_month(e), std::bit_cast<std::uint32_t>(e.x),
                       std::bit_cast<std::uint32_t>(e.y)});
  const std::set<std::string> story = story_couple_keys(after.routes);

  std::vector<SegmentLeg> legs;
  for (const MapRoute& r : after.routes) {
    // Routes keyed as a couple get no legs here; the same key set goes to side_events below.
    if (story.contains(r.person_id)) continue;
    for (std::size_t i = 0; i + 1 < r.points.size(); ++i) {
      if (old_sections.contains(segment_section_key(r.person_id, r.points[i], r.points[i + 1]))) continue;
      // A leg already in the run is recognised by person and segment index alone, even when its
      // coordinates have moved since.
      if (std::any_of(run.legs.begin(), run.legs.end(),
                      [&](const RouteLeg& l) { return l.person == r.person_id && l.segment == i; }))
        continue;
      // A section belongs to the month of its second point, the arrival, and those arriving after
      // m wait.
      const std::int32_t month = route_point_month(r.points[i + 1]);
      if (month <= m) legs.push_back({&r, i, month});
    }
  }
  const std::vector<const LaidOutEvent*> events = side_events(after.events, m, old_events, story);

  std::optional<std::int32_t> first;
  for (const SegmentLeg& l : legs) first = std::min(first.value_or(l.month), l.month);
  for (const LaidOutEvent* e : events) first = std::min(first.value_or(laid_event_month(*e)), laid_event_month(*e));

  const MapLayout& story_layout = ctx.layout ? *ctx.layout : after;
  FilmTimeMap map = plan_legacy_time_map(el, first, story_layout, ctx.film_start, ctx.end, ctx.months_per_frame,
                                         ctx.fit.roll_scale, ctx.hold);
  if (!map.legacy && !ctx.planner_deadline)
    map.deadline = ctx.time_left ? std::optional(map.start + film_time_after(*ctx.time_left, std::chrono::milliseconds(510)))
                                 : std::nullopt;
  // Stored before the early return, so a step that brings nothing new still gets its time map.
  run.run_map = map;
  if (legs.empty() && events.empty()) return;

  // A legacy map must finish within its own length; another kind has its deadline, and without one
  // the legs are not squeezed.
  std::optional<FilmTime> fit_by;
  if (map.legacy) fit_by = map.start + map.length;
  else fit_by = map.deadline;

  std::vector<std::int32_t> months;
  for (std::size_t g = 0; g < legs.size();) {
    std::size_t h = g;
    while (h < legs.size() && legs[h].route->person_id == legs[g].route->person_id) ++h;
    const std::string& person = legs[g].route->person_id;
    // The end of this person's latest leg so far, which new legs may not start before.
    FilmTime chain{0};
    for (const RouteLeg& l : run.legs)
      if (l.person == person) chain = std::max(chain, l.start + l.travel);
    std::vector<LegSlot> slots;
    for (std::size_t k = g; k < h; ++k) {
      const MapRoute& r = *legs[k].route;
      FilmTime t = time_at_month(map, legs[k].month);
      if (k == g) t = std::max(t, chain);
      const LegTiming timing =
          leg_timing(route_section_distance(r.points[legs[k].i], r.points[legs[k].i + 1], sw.trails, sw.zoom),
                     sw.speed, 1.0f);
      slots.push_back({t, timing.travel, timing.travel_floor});
    }
    if (fit_by) fit_legs_to_deadline(*fit_by, el, slots);
    for (std::size_t k = g; k < h; ++k) {
      const MapRoute& r = *legs[k].route;
      const LegSlot& s = slots[k - g];
      RouteLeg leg;
      leg.person = person;
      // Fitted slots may still overlap, so each leg waits for the one before: slots at 0 and 200
      // ms with 500 ms of travel start at 0 and 500 ms.
      leg.start = std::max(chain, s.start);
      leg.arrival_beat = kSegmentBeat;
      leg.travel = s.travel;
      leg.travel_floor = s.travel_floor;
      leg.segment = legs[k].i;
      leg.from_x = r.points[legs[k].i].x;
      leg.from_y = r.points[legs[k].i].y;
      leg.to_x = r.points[legs[k].i + 1].x;
      leg.to_y = r.points[legs[k].i + 1].y;
      leg.month = legs[k].month;
      chain = leg.start + leg.travel;
      months.push_back(leg.month);
      run.legs.push_back(std::move(leg));
    }
    g = h;
  }

  for (const LaidOutEvent* e : events) {
    const std::int32_t month = laid_event_month(*e);
    // The person is not compared: anyone's leg arriving in that month at exactly that spot
    // replaces the flash.
    const bool brought = std::any_of(run.legs.begin(), run.legs.end(), [&](const RouteLeg& l) {
      return l.month == month && l.to_x == e->x && l.to_y == e->y;
    });
    if (brought) continue;
    run.flashes.push_back({e->person_id, month, time_at_month(map, month)});
    months.push_back(month);
  }

  // Sorted and made unique so that a month shared by legs and flashes gets one marker, in rising
  // order.
  std::sort(months.begin(), months.end());
  months.erase(std::unique(months.begin(), months.end()), months.end());
  for (std::int32_t month : months) {
    if (std::any_of(run.markers.begin(), run.markers.end(), [&](const RouteMarker& mk) { return mk.month == month; }))
      continue;
    RouteMarker mk;
    // Markers stand at the film time of the step, not at their month's place on the time map.
    mk.at = el;
    mk.beat = kSegmentBeat;
    mk.month = month;
    mk.spare = 1;
    run.markers.push_back(mk);
  }
}

}  // namespace corvane::ui
