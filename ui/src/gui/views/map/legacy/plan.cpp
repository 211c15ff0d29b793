/*
 * Works out how long the legacy part of the film lasts and reads timings back from a route run.
 * plan_legacy_time_map cuts the months into stretches at the layout's stops, adds up the frames
 * legacy_stretch_frames gives them and turns the sum into a length. run_windows_after builds on
 * run_end, and busiest_person_totals joins rows such as person_time_totals returns. The month
 * lists are searched by bisection, so they must be ascending. Nothing is kept here between calls;
 * side_events leaves its memory in the caller's set.
 */
#include "gui/views/map/legacy/plan.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <unordered_map>

#include "gui/views/map/tempo/timing.hpp"

namespace corvane::ui {

namespace {

constexpr FilmTime kLegacyFrame = std::chrono::milliseconds(120);

// The frames of one stretch from a to b.
std::int64_t legacy_stretch_frames(const MapLayout& layout, std::int32_t a, std::int32_t b, std::int64_t cap,
                                   std::int64_t months_per_step, float roll_scale) {
  const std::int64_t span = std::max<std::int64_t>(static_cast<std::int64_t>(b) - a, 1);
  // Rounds up, so a started step costs a whole frame: 100 months at 12 a step give (100 + 11) / 12
  // = 9. The caller keeps months_per_step at 1 or more.
  const std::int64_t by_months = (span + months_per_step - 1) / months_per_step;
  const std::vector<std::int32_t>& all = story_event_months(layout);
  const auto lo = std::upper_bound(all.begin(), all.end(), a);
  const auto hi = std::lower_bound(all.begin(), all.end(), b);
  // Only events strictly between a and b count; when a equals b, lo can lie past hi.
  const std::int64_t between = lo < hi ? hi - lo : 0;
  const std::int64_t by_events = std::clamp<std::int64_t>(between, 8, cap);
  // The smaller count wins: 9 by months against 3 events, raised to 8, makes 8 frames.
  std::int64_t frames = std::max<std::int64_t>(1, std::min(by_months, by_events));
  if (roll_scale < 1.0f) {
    // Only the frames after the first are scaled, so one always remains: 8 frames at 0.5 give
    // round(3.5) = 4, plus 1 is 5.
    const float scaled = std::round(static_cast<float>(frames - 1) * std::max(roll_scale, 0.0f));
    frames = (std::isnan(scaled) ? 0 : static_cast<std::int64_t>(scaled)) + 1;
  }
  return frames;
}

}  // namespace

std::optional<std::int32_t> last_stop_below_bound(const MapLayout& l) {
  const std::vector<std::int32_t>& stops = story_stop_months(l);
  const std::optional<std::int32_t> bound = story_legacy_bound(l);
  if (!bound) return stops.empty() ? std::nullopt : std::optional(stops.back());
  // A stop on the bound itself does not count: stops 10, 20, 30 with bound 20 give 10, and with
  // bound 10 none.
  const auto it = std::lower_bound(stops.begin(), stops.end(), *bound);
  if (it == stops.begin()) return std::nullopt;
  return *std::prev(it);
}

// Gives each slot in turn its share of the time left, measured against the unbroken chain that
// starts with it. Two slots starting at 0 with travels of 3 s and 1 s and a deadline of 2 s: the
// first gets 3 × 2 / 4 = 1.5 s, the second the remaining 0.5 s. `base` only decides whether
// anything is fitted at all.
void fit_legs_to_deadline(FilmTime deadline, FilmTime base, std::span<LegSlot> slots) {
  if (base >= deadline || slots.empty()) return;
  std::vector<FilmTime> entry;
  entry.reserve(slots.size());
  for (const LegSlot& s : slots) entry.push_back(s.travel);
  FilmTime cursor{0};
  for (std::size_t j = 0; j < slots.size(); ++j) {
    cursor = std::max(cursor, slots[j].start);
    FilmTime chain_end = cursor + entry[j];
    FilmTime chain = entry[j];
    for (std::size_t k = j + 1; k < slots.size() && slots[k].start < chain_end; ++k) {
      chain_end += entry[k];
      chain += entry[k];
    }
    const FilmTime remaining = film_time_after(deadline, cursor);
    if (chain.count() != 0 && remaining < chain) {
      const double fitted = std::floor(static_cast<double>(entry[j].count()) * static_cast<double>(remaining.count()) /
                                       static_cast<double>(chain.count()));
      // The floor wins over the share; the cursor then moves by the travel really given, so later
      // slots divide what is left after it.
      slots[j].travel = std::max(slots[j].travel_floor, FilmTime{static_cast<std::int64_t>(fitted)});
    }
    cursor += slots[j].travel;
  }
}

FilmTimeMap plan_legacy_time_map(FilmTime start, std::optional<std::int32_t> explicit_from, const MapLayout& layout,
                                 std::int32_t film_start, std::int32_t t, std::int32_t months_per_step,
                                 float roll_scale, const std::optional<LegacyHold>& hold) {
  const std::vector<std::int32_t>& stops = story_stop_months(layout);
  const std::optional<std::int32_t> last = last_stop_below_bound(layout);
  const std::int32_t w = last && *last < t ? *last : t;
  std::int64_t frames = 0;
  if (hold) {
    frames = hold->steps;
  } else {
    const std::int64_t step = std::max<std::int32_t>(months_per_step, 1);
    // The first stop in (x, t], if any.
    auto next_stop = [&](std::int32_t x) -> std::optional<std::int32_t> {
      const auto it = std::upper_bound(stops.begin(), stops.end(), x);
      if (it == stops.end() || *it > t) return std::nullopt;
      return *it;
    };
    std::int32_t a = std::min(w, film_start);
    if (auto it = std::upper_bound(stops.begin(), stops.end(), w); it != stops.begin()) a = std::max(a, *std::prev(it));
    const std::optional<std::int32_t> first_end = next_stop(w);
    // A stretch ending at a stop is capped at 32 frames, the open one up to t at 80. With w 100,
    // stops 100, 200, 300 and t 260 the stretches are 100 to 200 and 200 to 260.
    frames += legacy_stretch_frames(layout, a, first_end.value_or(t), first_end ? 32 : 80, step, roll_scale);
    for (auto it = std::upper_bound(stops.begin(), stops.end(), w); it != stops.end() && *it < t; ++it) {
      const std::optional<std::int32_t> end = next_stop(*it);
      frames += legacy_stretch_frames(layout, *it, end.value_or(t), end ? 32 : 80, step, roll_scale);
    }
  }
  FilmTimeMap map;
  map.start = start;
  map.length = kLegacyFrame * std::max<std::int64_t>(frames, 0);
  // explicit_from moves only the map's first month; the length stays as counted above.
  map.from = std::min(t, explicit_from.value_or(w));
  map.to = t;
  map.legacy = hold.has_value();
  return map;
}

FilmTime run_end(const RouteRun& run) {
  FilmTime end{0};
  for (const RouteLeg& l : run.legs) end = std::max(end, leg_done_at(l));
  for (const RouteMarker& m : run.markers) end = std::max(end, m.at + m.beat);
  for (const RouteFlash& f : run.flashes) end = std::max(end, f.at + RouteFlash::duration);
  return end;
}

std::vector<FadeWindow> run_windows_after(const RouteRun& run, FilmTime t) {
  std::vector<FadeWindow> out;
  const FilmTime rem = film_time_after(run_end(run), t);
  if (run.legs.empty()) {
    if (rem.count() > 0) out.emplace_back(rem, FilmTime{0});
    return out;
  }
  // The windows follow the person whose leg is done last; of equal ends the later leg in the run
  // is taken.
  const RouteLeg* critical = &run.legs.front();
  for (const RouteLeg& l : run.legs)
    if (leg_done_at(l) >= leg_done_at(*critical)) critical = &l;
  std::vector<const RouteLeg*> mine;
  for (const RouteLeg& l : run.legs)
    if (l.person == critical->person && l.start + l.travel > t) mine.push_back(&l);
  std::stable_sort(mine.begin(), mine.end(), [](const RouteLeg* a, const RouteLeg* b) { return a->start < b->start; });
  FilmTime cursor = t;
  for (const RouteLeg* l : mine) {
    if (l->start > cursor) out.emplace_back(l->start - cursor, FilmTime{0});
    // What has played by t comes off travel and floor alike: at 2 s, a leg from 1 s with travel 4
    // s and floor 2 s leaves 3 s with a floor of 1 s.
    const FilmTime spent = film_time_after(t, l->start);
    const FilmTime left = film_time_after(l->travel, spent);
    out.emplace_back(left, std::min(left, film_time_after(l->travel_floor, spent)));
    cursor = std::max(cursor, l->start + l->travel);
  }
  if (!mine.empty()) {
    const FilmTime done = leg_done_at(*mine.back());
    const FilmTime d = film_time_after(done, cursor);
    // The time from the last travel's end to the leg being done is its own floor, unlike the gaps,
    // whose floor is zero.
    out.emplace_back(d, d);
    cursor = std::max(cursor, done);
  }
  const FilmTime played = cursor - t;
  if (rem > played) out.emplace_back(rem - played, FilmTime{0});
  return out;
}

std::vector<StopTiming> person_time_totals(std::span<const RouteLeg> legs, bool story_only) {
  std::vector<StopTiming> rows;
  std::unordered_map<std::string, std::size_t> row_of[2];
  auto add = [&](int kind, const std::string& key, FilmTime a, FilmTime d, FilmTime f) {
    // Rows are found by index because push_back may move them; rows.size() is the index a new row
    // is about to take.
    auto [it, fresh] = row_of[kind].try_emplace(key, rows.size());
    if (fresh) rows.push_back({key, FilmTime{0}, FilmTime{0}, FilmTime{0}});
    StopTiming& row = rows[it->second];
    row.arrival += a;
    row.dwell += d;
    row.fade += f;
  };
  for (const RouteLeg& l : legs) {
    if (story_only && !l.story) continue;
    add(0, l.person, l.travel, l.dwell, l.travel_floor);
    // The beat goes to a second row under the same key, which busiest_person_totals adds to the
    // first.
    if (l.arrival_beat.count() != 0) add(1, l.person, l.arrival_beat, FilmTime{0}, FilmTime{0});
  }
  return rows;
}

std::optional<StopTiming> busiest_person_totals(std::span<const StopTiming> rows) {
  std::map<std::string, StopTiming> by_key;
  for (const StopTiming& r : rows) {
    StopTiming& sum = by_key.try_emplace(r.key, StopTiming{r.key, FilmTime{0}, FilmTime{0}, FilmTime{0}}).first->second;
    sum.arrival += r.arrival;
    sum.dwell += r.dwell;
    sum.fade += r.fade;
  }
  std::optional<StopTiming> best;
  // Keys come in ascending order, so >= hands a tie to the later one; fade is summed but not
  // weighed.
  for (const auto& [key, sum] : by_key)
    if (!best || sum.arrival + sum.dwell >= best->arrival + best->dwell) best = sum;
  return best;
}

std::set<std::string> story_couple_keys(const std::vector<MapRoute>& routes) {
  std::set<std::string> out;
  for (const MapRoute& r : routes)
    if (r.role.kind == MapRole::Kind::Focus || (r.role.kind == MapRole::Kind::Partner && r.role.generation == 0))
      out.insert(r.person_id);
  return out;
}

std::vector<const LaidOutEvent*> side_events(const std::vector<LaidOutEvent>& events, std::int32_t bound,
                                             SeenEvents& seen, const std::set<std::string>& leave_out) {
  std::vector<const LaidOutEvent*> out;
  for (const LaidOutEvent& e : events) {
    const std::int32_t m = laid_event_month(e);
    if (m > bound) continue;
    // Marked as seen before leave_out is checked, so a left-out person's event stays out of later
    // calls too. Events past the bound are not marked and can still come with a higher bound.
    if (!seen.insert({e.person_id, m, std::bit_cast<std::uint32_t>(e.x), std::bit_cast<std::uint32_t>(e.y)}).second)
      continue;
    if (leave_out.contains(e.person_id)) continue;
    out.push_back(&e);
  }
  return out;
}

}  // namespace corvane::ui
