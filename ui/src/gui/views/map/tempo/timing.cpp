/*
 * Computes travel and pause lengths and decides which events are captioned or read at a stop. A
 * distance from route_section_distance becomes a base travel for the speed, which is then
 * shortened either by a pace with a floor (leg_timing) or by a road tempo with a minimum gap
 * (express_leg_time). For captions, stop_caption_rules settles the switches once and
 * stop_reading_load applies them to the events of one place and month. The functions keep no
 * state, and a not-a-number distance or factor comes out as zero time.
 */
#include "gui/views/map/tempo/timing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "gui/views/map/order.hpp"

namespace corvane::ui {

namespace {

// Milliseconds per speed step; both tables are indexed by speed_step_index, so its results must
// stay within 0 to 3.
constexpr std::array<std::uint32_t, 4> kTimingBaseTravel = {900, 650, 450, 280};
constexpr std::array<std::uint32_t, 4> kTimingBasePause = {1200, 900, 600, 350};

// s(distance) = min(2.2, max(0.5, √(max(distance, 0) / 240))).
float timing_travel_scale(float distance) {
  // A distance of 240 gives 1 and 960 gives 2; the limits take over below 60 and above about 1160.
  const float d = std::max(distance, 0.0f);
  return std::min(2.2f, std::max(0.5f, std::sqrt(d / 240.0f)));
}

FilmTime timing_base_travel(float distance, std::uint8_t speed) {
  // Written as a negation so that not-a-number also gives no travel.
  if (!(distance >= 8.0f)) return FilmTime{0};
  return rounded_ms(static_cast<float>(base_travel_ms(speed)) * timing_travel_scale(distance));
}

bool timing_is_focus(const MapRoute& r) { return r.role.kind == MapRole::Kind::Focus; }

bool timing_lists(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// Speeds other than 3, 12 and 48 share the first, slowest step.
std::size_t speed_step_index(std::uint8_t speed) {
  switch (speed) {
    case 3: return 1;
    case 12: return 2;
    case 48: return 3;
    default: return 0;
  }
}

std::uint32_t base_travel_ms(std::uint8_t speed) { return kTimingBaseTravel[speed_step_index(speed)]; }
std::uint32_t base_pause_ms(std::uint8_t speed) { return kTimingBasePause[speed_step_index(speed)]; }

FilmTime rounded_ms(float ms) {
  if (!(ms > 0.0f)) return FilmTime{0};
  const float r = std::round(ms);
  // Above this limit the conversion to nanoseconds would overflow 64 bits, so the longest time is
  // returned instead.
  if (r >= static_cast<float>(std::numeric_limits<std::int64_t>::max() / 1000000)) return FilmTime::max();
  return std::chrono::milliseconds(static_cast<std::int64_t>(r));
}

// Only ever shortens: 450 ms at 0.5 gives 225 ms, at 2 still 450 ms. Zero, negative and
// not-a-number factors give zero.
FilmTime scaled_below_one(FilmTime d, double factor) {
  if (factor >= 1.0) return d;
  if (!(factor > 0.0)) return FilmTime{0};
  const double secs = std::chrono::duration<double>(d).count() * factor;
  return FilmTime{static_cast<std::int64_t>(std::floor(secs * 1e9))};
}

LegTiming leg_timing(float distance, std::uint8_t speed, float pace) {
  if (!(distance >= 8.0f)) return {};
  const FilmTime base = timing_base_travel(distance, speed);
  // The floor is 300 ms or the base if that is shorter. A base of 650 ms at pace 0.3 would be 195
  // ms and is raised to 300.
  const FilmTime floor = std::min<FilmTime>(base, std::chrono::milliseconds(300));
  const FilmTime scaled = scaled_below_one(base, pace);
  return {std::max(scaled, floor), floor};
}

FilmTime road_min_gap(std::uint16_t road_tempo) {
  if (road_tempo <= 100) return std::chrono::milliseconds(300);
  if (road_tempo >= 600) return std::chrono::milliseconds(50);
  // Joins the two limits without a jump: 100 gives 300 ms, 300 gives 100 ms and 600 gives 50 ms.
  return FilmTime{std::chrono::seconds(30)} / road_tempo;
}

FilmTime express_leg_time(std::uint16_t road_tempo, float distance, std::uint8_t speed) {
  const std::uint16_t tempo = road_tempo == 0 ? 100 : road_tempo;
  const FilmTime base = timing_base_travel(distance, speed);
  // The gap keeps short legs visible, but never beyond their base: a base of 140 ms at tempo 200
  // stays at 140 instead of falling to 70.
  return std::max(std::min(base, road_min_gap(tempo)), scale_film_time(base, 100, tempo));
}

bool draw_event_matches_entries(bool all, const LaidOutEvent& event, const std::vector<MapRoute>& routes) {
  if (all) return true;
  for (const MapRoute& r : routes) {
    if (!timing_is_focus(r)) continue;
    if (event.person_id == r.person_id) return true;
    // For a person hosted on a focus route only the birth counts, not their other events.
    if (event.kind == static_cast<std::uint8_t>(EventKind::Birth) && timing_lists(r.hosted, event.person_id))
      return true;
  }
  return false;
}

bool belongs_to_person(std::string_view person, const std::vector<MapRoute>& routes, const LaidOutEvent& event) {
  if (event.person_id == person) return true;
  bool has_own_route = false;
  for (const MapRoute& r : routes) {
    if (r.person_id == person && timing_lists(r.hosted, event.person_id)) return true;
    if (r.person_id == event.person_id) has_own_route = true;
  }
  // An event whose person has no route belongs to whoever is asked about. This is known only after
  // the whole loop, since a later route may still be that person's or host them.
  return !has_own_route;
}

float route_section_distance(const RoutePoint& a, const RoutePoint& b, bool trails, float zoom) {
  // Zero is below the 8 that leg_timing asks for, so without trails the legs take no time.
  if (!trails) return 0;
  float dx = b.x - a.x;
  // Takes the shorter way round in x: from 1950 to 50 the difference of -1900 becomes 100.
  dx -= std::round(dx / 2000.0f) * 2000.0f;
  const float dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy) * zoom;
}

std::int32_t laid_event_month(const LaidOutEvent& e) { return month_number(e.year, e.month); }
std::int32_t route_point_month(const RoutePoint& p) { return month_number(p.year, p.month); }

StopCaptionRules stop_caption_rules(const MapLayout& layout, const StorySwitches& sw, bool fresh_map) {
  StopCaptionRules r;
  r.whole_story = sw.whole_story;
  r.captions = sw.captions;
  if (!layout.routes.empty()) {
    r.labels = sw.dot_labels;
  } else {
    const auto latest = std::count_if(layout.events.begin(), layout.events.end(),
                                      [](const LaidOutEvent& e) { return e.current; });
    r.labels = sw.labels || latest < 31;
  }
  // Without any key stop in the layout the filter is dropped, as it would reject every event.
  r.key_stops = sw.key_stops && layout.root_key_stops > 0;
  r.caption_notes = sw.caption_notes;
  r.riddle_kind = sw.riddle_kind;
  // Reads r.key_stops, so it must follow the line that sets it: on a fresh map, reading along
  // needs key stops.
  r.read_along = sw.read_along != 0 && (!fresh_map || r.key_stops);
  return r;
}

bool event_qualifies_at_stop(const StopCaptionRules& rules, const MapLayout& layout, const LaidOutEvent& event) {
  // Labels let an event through whether or not it is a key stop; that filter applies to captions
  // alone.
  if (rules.labels && (layout.routes.empty() || draw_event_matches_entries(rules.whole_story, event, layout.routes)))
    return true;
  return rules.captions && draw_event_matches_entries(false, event, layout.routes) &&
         (!rules.key_stops || event.is_key_stop);
}

StopReadingLoad stop_reading_load(const StopReadingContext& ctx, std::string_view person, std::int32_t month, float x,
                                  float y) {
  StopReadingLoad out;
  if (!ctx.layout) return out;
  const MapLayout& layout = *ctx.layout;
  const bool measure_chars = ctx.measure && ctx.measure->caption_chars;
  const bool measure_time = ctx.measure && ctx.measure->reading_time && ctx.rules.read_along;
  const bool hint_reads_notes = ctx.rules.riddle_kind == 3 || ctx.rules.riddle_kind == 1;
  for (const LaidOutEvent& e : layout.events) {
    // Not-a-number never compares equal, so such positions never match.
    if (e.x != x || e.y != y || laid_event_month(e) != month) continue;
    // Caption and reading time are judged separately, so an event may add to one and not the
    // other; a caption is noted even when nothing measures it.
    if (belongs_to_person(person, layout.routes, e) && event_qualifies_at_stop(ctx.rules, layout, e)) {
      out.has_caption = true;
      if (measure_chars) out.longest_caption = std::max(out.longest_caption, ctx.measure->caption_chars(e));
    }
    if (!measure_time) continue;
    if (!draw_event_matches_entries(false, e, layout.routes) || (ctx.rules.key_stops && !e.is_key_stop)) continue;
    // Stricter than belongs_to_person: an event of somebody without a route is not read here.
    bool own = e.person_id == person;
    for (const MapRoute& r : layout.routes)
      if (!own && r.person_id == person && timing_lists(r.hosted, e.person_id)) own = true;
    if (!own) continue;
    if (ctx.rules.caption_notes && hint_reads_notes && !e.note) continue;
    // The longest single reading counts, not the sum, so two events of 2 s and 3 s give 3 s.
    out.reading_time = std::max(out.reading_time, ctx.measure->reading_time(e));
  }
  return out;
}

}  // namespace corvane::ui
