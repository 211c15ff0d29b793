#pragma once
// The small rules that give the route run its rhythm: how long a person's
// line takes to draw between two places, how that shrinks on the fast
// speeds and under the express road tempo, whether an event belongs to the
// story told, and how much reading a stop asks for. Pure functions.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/legacy.hpp"

namespace corvane::ui {

// The table index of a speed step: 3 → 1, 12 → 2, 48 → 3, else 0.
std::size_t speed_step_index(std::uint8_t speed);
// Base travel (T1) and base pause (T2) of a speed step, in milliseconds.
std::uint32_t base_travel_ms(std::uint8_t speed);
std::uint32_t base_pause_ms(std::uint8_t speed);
// A millisecond value computed in 32-bit floats, rounded half away from
// zero; negative and not-a-number values give 0.
FilmTime rounded_ms(float ms);
// d × factor in 64-bit seconds, truncated to the nanosecond; a factor of
// 1 or more leaves d, a negative one gives 0.
FilmTime scaled_below_one(FilmTime d, double factor);

struct LegTiming {
  FilmTime travel{0};
  FilmTime travel_floor{0};
  bool operator==(const LegTiming&) const = default;
};

// Travel of a line of `distance` pixels at a speed step and pace factor.
LegTiming leg_timing(float distance, std::uint8_t speed, float pace);
// The express tour's leg time under a road tempo (percent; 0 counts as 100).
FilmTime express_leg_time(std::uint16_t road_tempo, float distance, std::uint8_t speed);
// The shortest leg of the express tour at a road tempo.
FilmTime road_min_gap(std::uint16_t road_tempo);

// Whether the event is part of the focused person's story (`all`: every
// event is).
bool draw_event_matches_entries(bool all, const LaidOutEvent& event, const std::vector<MapRoute>& routes);
// Whether the event is shown for that person at a stop.
bool belongs_to_person(std::string_view person, const std::vector<MapRoute>& routes, const LaidOutEvent& event);

// The caption measures a stop's reading load needs, supplied by the caller
// (the captions module): the length in characters of an event's one-line
// caption (ages shown, the caption hint) and the reading time of its
// caption card (caption notes, ages not shown, the hint, the reading
// tempo). Absent: no caption is measured (length 0, reading time 0).
struct CaptionMeasure {
  std::function<std::uint64_t(const LaidOutEvent&)> caption_chars;
  std::function<FilmTime(const LaidOutEvent&)> reading_time;
};

// What decides which events of a layout are captioned at their stop.
struct StopCaptionRules {
  bool whole_story = false;
  bool captions = false;
  bool labels = false;      // A: dots carry labels
  bool key_stops = false;   // B: only key stops are captioned
  bool caption_notes = false;
  std::uint8_t riddle_kind = 3;  // 3: no caption hint
  bool read_along = false;       // read along, and no fresh map or only key stops
};

// The rules of a layout under the switches; `fresh_map`: the scheduling
// call carries a fresh time map.
StopCaptionRules stop_caption_rules(const MapLayout& layout, const StorySwitches& sw, bool fresh_map);
// Whether an event is captioned at its stop under the rules.
bool event_qualifies_at_stop(const StopCaptionRules& rules, const MapLayout& layout, const LaidOutEvent& event);

struct StopReadingLoad {
  bool has_caption = false;
  std::uint64_t longest_caption = 0;
  FilmTime reading_time{0};
  bool operator==(const StopReadingLoad&) const = default;
};

struct StopReadingContext {
  const MapLayout* layout = nullptr;
  StopCaptionRules rules;
  const CaptionMeasure* measure = nullptr;
};

// The reading a person's stop at (month, x, y) asks for; positions match
// exactly.
StopReadingLoad stop_reading_load(const StopReadingContext& ctx, std::string_view person, std::int32_t month, float x,
                                  float y);

// The on-screen length of a route section: the world distance, the x
// difference taken the short way round the 2000-unit world, times the
// zoom; 0 with trails off.
float route_section_distance(const RoutePoint& a, const RoutePoint& b, bool trails, float zoom);

// The month index of a laid event and of a route point.
std::int32_t laid_event_month(const LaidOutEvent& e);
std::int32_t route_point_month(const RoutePoint& p);

}  // namespace corvane::ui
