/*
 * Turns new stop months into timed legs, markers and flashes, appended to a route run. Months that
 * already have a marker are dropped first, then each route's missing segments are laid end to end.
 * Story routes without a fresh map chain with beats and pauses, runs with a month-to-time map
 * follow that map, and other routes are squeezed towards the time of their longest leg. The legs
 * must come before the markers, because a story arrival delays its month's marker, and before the
 * flashes, which skip events that a leg arrives at.
 */
#include "gui/views/map/tempo/schedule.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace corvane::ui {

namespace {

constexpr FilmTime kScheduleBeat = std::chrono::milliseconds(450);

// Binary search, so the list has to be ascending; an unsorted one would miss months without any
// error.
bool schedule_holds(std::span<const std::int32_t> sorted, std::int32_t m) {
  return std::binary_search(sorted.begin(), sorted.end(), m);
}

// The beat after an arrival or a new stop: 0.45 s, scaled by a pace below 1.
FilmTime schedule_beat(float pace) { return scaled_below_one(kScheduleBeat, pace); }

// A pause scaled by the dwell scale when that is below 1.
FilmTime schedule_dwell(FilmTime pause, float dwell_scale) { return scaled_below_one(pause, dwell_scale); }

// The reading pace that fits `need` into the window at month m of a fresh
// map: at least 50, at most 1000 percent.
std::uint16_t schedule_reading_pct(const FilmTimeMap* fresh, bool read_extended, std::int32_t m, FilmTime need,
                                   std::uint16_t tempo) {
  // The reading tempo passes through unclamped here and when the window is long enough; the limits
  // apply only to a raised pace.
  if (!fresh || !read_extended) return tempo;
  const FilmTime window = film_time_after(time_after_hold(*fresh, m), time_at_month(*fresh, m) + kScheduleBeat);
  if (window >= need) return tempo;
  if (window.count() <= 0) return 1000;
  // A time in nanoseconds multiplied by a percentage can exceed 64 bits, hence the wider type.
  const __int128 num = static_cast<__int128>(need.count()) * tempo;
  // Rounds up, so the text still fits: a need of 3 s in a window of 2 s at tempo 100 gives 150.
  __int128 pct = (num + window.count() - 1) / window.count();
  if (pct > 1000) pct = 1000;
  if (pct <= 50) pct = 50;
  return static_cast<std::uint16_t>(pct);
}

// A leg still being timed. The point pointers refer into the layout's route, so a slot is used
// only within the pass over that route.
struct ScheduleSlot {
  LegSlot timing;
  std::int32_t departure = 0;
  std::int32_t arrival = 0;
  const RoutePoint* from = nullptr;
  const RoutePoint* to = nullptr;
  std::uint64_t segment = 0;
  float distance = 0;
  FilmTime pause{0};
  bool read_extended = false;
};

}  // namespace

void schedule_route_run(RouteRun& run, Instant now, const MapLayout& layout, std::span<const std::int32_t> months,
                        std::int32_t already_shown, const StorySwitches& sw, const CaptionMeasure* measure) {
  // A map handed over with the switches is "fresh" and takes precedence below over the map the run
  // already carries.
  const FilmTimeMap* fresh = sw.pacing.kind == PacingSlot::Kind::Map ? &sw.pacing.map : nullptr;

  // 1. The months whose events are captioned.
  const StopCaptionRules rules = stop_caption_rules(layout, sw, fresh != nullptr);
  std::unordered_set<std::int32_t> captioned;
  for (const LaidOutEvent& e : layout.events) {
    const std::int32_t m = laid_event_month(e);
    if (schedule_holds(months, m) && event_qualifies_at_stop(rules, layout, e)) captioned.insert(m);
  }
  const StopReadingContext reading{&layout, rules, measure};

  // 2, 3. The film time now and the maps.
  const FilmTime e = film_time(run, now);
  // Only the first fresh map is stored in the run; later calls still time their legs by the map
  // they were given.
  if (fresh && !run.express_map) run.express_map = *fresh;
  const FilmTimeMap* in_effect = fresh ? fresh : run.run_map ? &*run.run_map : nullptr;

  // 4. The new months, each with its earliest time and its reading load.
  std::unordered_set<std::int32_t> marked;
  // The markers are the run's record of scheduled months, which is why step 8 adds one even for a
  // month outside the story.
  for (const RouteMarker& m : run.markers) marked.insert(m.month);
  std::vector<std::int32_t> fresh_months;
  // Only neighbouring duplicates are dropped, which is enough because the months are ascending;
  // state_of relies on the same order.
  for (std::int32_t m : months)
    if (!marked.contains(m) && (fresh_months.empty() || fresh_months.back() != m)) fresh_months.push_back(m);
  struct MonthState {
    FilmTime earliest{0};
    FilmTime load{0};
  };
  std::vector<MonthState> state(fresh_months.size());
  for (std::size_t i = 0; i < fresh_months.size(); ++i)
    state[i].earliest = fresh ? std::max(e, time_at_month(*fresh, fresh_months[i])) : e;
  // Gives null for a month that is not new, so it also serves as the test for whether a month is
  // being scheduled in this call.
  auto state_of = [&](std::int32_t m) -> MonthState* {
    auto it = std::lower_bound(fresh_months.begin(), fresh_months.end(), m);
    return it != fresh_months.end() && *it == m ? &state[static_cast<std::size_t>(it - fresh_months.begin())]
                                                : nullptr;
  };

  const float pace = sw.pace.approach_scale;
  const FilmTime beat = schedule_beat(pace);
  const FilmTime base_pause = std::chrono::milliseconds(base_pause_ms(sw.speed));

  // 5–7. The legs, route by route in layout order.
  std::unordered_map<std::string, std::vector<std::size_t>> legs_of;
  // Indices rather than pointers, because run.legs may reallocate as new legs are appended in step
  // 7.
  for (std::size_t i = 0; i < run.legs.size(); ++i) legs_of[run.legs[i].person].push_back(i);
  for (const MapRoute& route : layout.routes) {
    const bool story = sw.whole_story || route.role.kind == MapRole::Kind::Focus;
    if (route.points.empty()) continue;
    const std::vector<std::size_t>& own = legs_of[route.person_id];
    // No leg arrives at a route's first point, so its reading time is kept with the month and goes
    // into the marker's pause.
    if (story)
      if (MonthState* st = state_of(route_point_month(route.points.front()))) {
        const RoutePoint& p = route.points.front();
        st->load = std::max(st->load, stop_reading_load(reading, route.person_id, route_point_month(p), p.x, p.y)
                                          .reading_time);
      }
    std::vector<ScheduleSlot> slots;
    for (std::size_t i = 0; i + 1 < route.points.size(); ++i) {
      const std::int32_t arrival = route_point_month(route.points[i + 1]);
      if (!state_of(arrival)) continue;
      // A segment that already has a leg is left alone, even when its arrival month counts as new.
      if (std::any_of(own.begin(), own.end(), [&](std::size_t l) { return run.legs[l].segment == i; })) continue;
      ScheduleSlot slot;
      slot.departure = route_point_month(route.points[i]);
      slot.arrival = arrival;
      slot.from = &route.points[i];
      slot.to = &route.points[i + 1];
      slot.segment = i;
      slot.distance = route_section_distance(*slot.from, *slot.to, sw.trails, sw.zoom);
      if (story) {
        const StopReadingLoad r = stop_reading_load(reading, route.person_id, arrival, slot.to->x, slot.to->y);
        if (r.has_caption && !fresh) {
          // Longer captions hold longer: at speed 3 (900 ms) 40 characters give 1.5 times, 1350
          // ms, and 10 characters the lower limit of 0.75, 675 ms.
          const float f = std::clamp(static_cast<float>(r.longest_caption) / 40.0f + 0.5f, 0.75f, 2.0f);
          slot.pause = schedule_dwell(rounded_ms(static_cast<float>(base_pause_ms(sw.speed)) * f), sw.pace.dwell_scale);
        }
        if (sw.read_along && r.reading_time.count() != 0) {
          // Reading time can only lengthen the pause and is not shortened by the dwell scale.
          slot.pause = std::max(slot.pause, r.reading_time);
          slot.read_extended = true;
        }
      }
      slots.push_back(slot);
    }
    if (slots.empty()) continue;

    // 6. Base time, chaining and travel.
    auto beat_of = [&](const ScheduleSlot& s) { return s.arrival > already_shown ? beat : FilmTime{0}; };
    // Each leg waits for the previous one to travel, beat and pause, and the first also waits for
    // the full end of the person's earlier legs.
    if (story && !fresh) {
      FilmTime cursor = e;
      for (std::size_t l : own) cursor = std::max(cursor, leg_end(run.legs[l]));
      for (ScheduleSlot& s : slots) {
        const LegTiming t = leg_timing(s.distance, sw.speed, pace);
        s.timing = {cursor, t.travel, t.travel_floor};
        cursor = s.timing.start + s.timing.travel + beat_of(s) + s.pause;
      }
    } else if (fresh || sw.pacing.kind == PacingSlot::Kind::RunMap || run.run_map) {
      FilmTime cursor = e;
      // Pauses of earlier legs are left out here: the map decides when a month comes, so only
      // their travel must be over.
      for (std::size_t l : own) cursor = std::max(cursor, run.legs[l].start + run.legs[l].travel);
      const FilmTime base = cursor;
      for (ScheduleSlot& s : slots) {
        LegTiming t = leg_timing(s.distance, sw.speed, pace);
        if (fresh) {
          t.travel = express_leg_time(sw.pacing.road_tempo, s.distance, sw.speed);
          // The floor drops along with the road tempo, so that a fast film is not held to the
          // usual 300 ms a leg.
          t.travel_floor = std::min(t.travel_floor, road_min_gap(sw.pacing.road_tempo));
        }
        FilmTime start = cursor;
        // A leg leaves once the hold of its departure month is over. Within a single month it
        // leaves at the month itself, as waiting for the hold would make it arrive after its own
        // stop.
        if (fresh)
          start = std::max(start, s.departure < s.arrival ? time_after_hold(*fresh, s.departure)
                                                          : time_at_month(*fresh, s.departure));
        else if (in_effect)
          start = std::max(start, time_at_month(*in_effect, s.arrival));
        // Stretches the travel so it does not arrive early: a start at 4 s for a month at 6 s
        // gives at least 2 s.
        if (fresh) t.travel = std::max(t.travel, film_time_after(time_at_month(*fresh, s.arrival), start));
        s.timing = {start, t.travel, t.travel_floor};
        cursor = start + t.travel;
      }
      std::optional<FilmTime> deadline;
      // A map with a legacy part has to be done by its start plus length; other maps may have a
      // deadline or none.
      if (in_effect) deadline = in_effect->legacy ? std::optional(in_effect->start + in_effect->length) : in_effect->deadline;
      if (deadline) {
        std::vector<LegSlot> timing;
        for (const ScheduleSlot& s : slots) timing.push_back(s.timing);
        fit_legs_to_deadline(*deadline, base, timing);
        // Only the travel times are taken back; the starts stay as laid out above.
        for (std::size_t k = 0; k < slots.size(); ++k) slots[k].timing.travel = timing[k].travel;
      }
    } else {
      for (std::size_t l : own) {
        RouteLeg& leg = run.legs[l];
        // A leg under way is cut to end now, but not below its floor: begun at 5.0 s with a floor
        // of 0.3 s, it ends at 5.5 s if now is 5.5 s, and at 5.3 s if now is 5.1 s.
        if (leg.start < e && leg.start + leg.travel > e) leg.travel = std::max(e - leg.start, leg.travel_floor);
      }
      FilmTime longest{0};
      FilmTime sum{0};
      for (const ScheduleSlot& s : slots) {
        const FilmTime t = leg_timing(s.distance, sw.speed, 1.0f).travel;
        longest = std::max(longest, t);
        sum += t;
      }
      float slot_pace = pace;
      // False for a single leg and when no leg takes any time, which also keeps the division away
      // from zero.
      if (sum > longest) {
        const double ratio = std::chrono::duration<double>(longest) / std::chrono::duration<double>(sum);
        // Legs of 600, 300 and 300 ms give a ratio of 0.5. The 300 ms floors still hold in
        // leg_timing, so the chain takes 900 ms rather than 600.
        if (ratio < 0.9999999701976776) slot_pace = static_cast<float>(ratio) * std::min(pace, 1.0f);
      }
      FilmTime cursor = e;
      for (ScheduleSlot& s : slots) {
        const LegTiming t = leg_timing(s.distance, sw.speed, slot_pace);
        s.timing = {cursor, t.travel, t.travel_floor};
        cursor += t.travel;
      }
    }

    // 7. The legs join the run.
    for (const ScheduleSlot& s : slots) {
      RouteLeg leg;
      leg.person = route.person_id;
      leg.start = s.timing.start;
      leg.arrival_beat = beat_of(s);
      leg.dwell = s.pause;
      // Zero means no month time to wait for, as without a fresh map.
      leg.not_before = fresh ? time_at_month(*fresh, s.arrival) : FilmTime{0};
      leg.travel = s.timing.travel;
      leg.travel_floor = s.timing.travel_floor;
      leg.segment = s.segment;
      leg.from_x = s.from->x;
      leg.from_y = s.from->y;
      leg.to_x = s.to->x;
      leg.to_y = s.to->y;
      leg.read_extended = s.read_extended;
      leg.reading_pct = schedule_reading_pct(fresh, s.read_extended, s.arrival, s.pause, sw.reading_tempo);
      leg.month = s.arrival;
      leg.story = story;
      leg.mapped = fresh != nullptr;
      // The month's marker waits for the latest story arrival; legs of other people do not delay
      // it.
      if (story)
        if (MonthState* st = state_of(s.arrival)) st->earliest = std::max(st->earliest, leg.start + leg.travel);
      run.legs.push_back(std::move(leg));
    }
  }

  // 8. The markers of the new months.
  const std::vector<std::int32_t>& story_months = sw.whole_story ? layout.appearance_moments : layout.root_stops;
  // Three quarters of the base pause, with nanoseconds turned into milliseconds first: 900 ms at
  // speed 3 gives 675 ms.
  const FilmTime marker_pause = schedule_dwell(rounded_ms(0.75f * static_cast<float>(base_pause.count() / 1000000)),
                                               sw.pace.dwell_scale);
  for (std::size_t i = 0; i < fresh_months.size(); ++i) {
    const std::int32_t m = fresh_months[i];
    RouteMarker mk;
    mk.at = state[i].earliest;
    mk.month = m;
    mk.in_story = schedule_holds(story_months, m);
    mk.pause = captioned.contains(m) && !fresh ? marker_pause : FilmTime{0};
    // The load comes only from first points of story routes; reading at later stops is already in
    // the dwell of their legs.
    if (mk.in_story && sw.read_along && state[i].load.count() != 0) {
      mk.pause = std::max(mk.pause, state[i].load);
      mk.read_extended = 1;
    }
    // Months outside the story pass without a stop, captioned or not.
    if (!mk.in_story) mk.pause = FilmTime{0};
    mk.beat = m > already_shown ? beat : FilmTime{0};
    mk.reading_pct = schedule_reading_pct(fresh, mk.read_extended, m, mk.pause, sw.reading_tempo);
    mk.mapped = fresh != nullptr;
    run.markers.push_back(mk);
  }

  // 9. Flashes for the events of other people.
  const FilmTimeMap* flash_map = fresh ? fresh
                                 : sw.pacing.kind == PacingSlot::Kind::RunMap && run.run_map ? &*run.run_map
                                                                                            : nullptr;
  if (!flash_map) return;
  std::unordered_set<std::string_view> story_keys;
  for (const MapRoute& r : layout.routes)
    if (sw.whole_story || r.role.kind == MapRole::Kind::Focus) story_keys.insert(r.person_id);
  for (const LaidOutEvent& ev : layout.events) {
    const std::int32_t m = laid_event_month(ev);
    if (m <= already_shown || !state_of(m) || story_keys.contains(ev.person_id)) continue;
    // Exact comparison works because a leg's target is copied from the route point unchanged. Legs
    // from earlier calls count too.
    const bool arrival = std::any_of(run.legs.begin(), run.legs.end(), [&](const RouteLeg& l) {
      return l.month == m && l.to_x == ev.x && l.to_y == ev.y;
    });
    if (arrival) continue;
    // An event whose month has already passed on the map flashes now instead of in the past.
    run.flashes.push_back({ev.person_id, m, std::max(e, time_at_month(*flash_map, m))});
  }
}

void schedule_route_run_for_range(RouteRun& run, Instant now, const MapLayout& layout, std::int32_t lo,
                                  std::int32_t hi, std::int32_t already_shown, const StorySwitches& sw,
                                  const CaptionMeasure* measure) {
  const std::vector<std::int32_t>& all = layout.appearance_moments;
  std::vector<std::int32_t> picked;
  // Open below and closed above, so adjoining ranges share no month: 10 to 12 picks 11 and 12. The
  // order of the list is kept, so it must be ascending.
  for (std::int32_t m : all)
    if (lo < m && m <= hi) picked.push_back(m);
  schedule_route_run(run, now, layout, picked, already_shown, sw, measure);
}

}  // namespace corvane::ui
