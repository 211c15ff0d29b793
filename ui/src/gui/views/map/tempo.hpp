#pragma once
// The timing of the map film's travels. A route run holds every drawn move
// (leg) of the film's people, the stop months (markers) and the brief
// flashes of other people's events, all on the run's own film clock: film
// time 0 lies at `origin`, the clock stands still before `hold_until` and
// while the run is paused.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/clock.hpp"
#include "gui/views/map/legacy.hpp"

namespace corvane::ui {

// One drawn move of one person, from route point `segment` to the next.
struct RouteLeg {
  std::string person;
  FilmTime start{0};         // the line starts to draw
  FilmTime arrival_beat{0};  // a short beat after arriving
  FilmTime dwell{0};         // the pause at the arrival (0 for side legs)
  FilmTime not_before{0};    // the arrival month on a fresh time map
  FilmTime travel{0};        // drawing the line (may be 0)
  std::uint32_t slot_word = 0;
  FilmTime travel_floor{0};  // the shortest travel it may be squeezed to
  std::uint32_t floor_word = 0;
  std::uint64_t segment = 0;
  float from_x = 0;
  float from_y = 0;
  float to_x = 0;
  float to_y = 0;
  std::uint16_t read_extended = 0;  // the dwell covers the captions' reading
  std::uint16_t reading_pct = 100;  // 50..1000
  std::int32_t month = 0;           // the arrival month index
  std::uint8_t story = 0;           // its person's story is told
  std::uint8_t seen = 0;            // the film camera has followed it
  std::uint8_t mapped = 0;          // scheduled with a fresh time map
  bool operator==(const RouteLeg&) const = default;
};

// One new stop month: it sounds at `at`, shows at at + beat, ends at
// at + beat + pause.
struct RouteMarker {
  FilmTime at{0};
  FilmTime beat{0};
  FilmTime pause{0};
  std::uint16_t read_extended = 0;
  std::uint16_t reading_pct = 100;
  std::int32_t month = 0;
  std::uint8_t in_story = 0;  // one of the layout's story months
  std::uint8_t spare = 0;     // set: makes no sound, reveals nothing by itself
  std::uint8_t mapped = 0;
  bool operator==(const RouteMarker&) const = default;
};

// A brief flash for another person's event; it lasts `duration`.
struct RouteFlash {
  std::string person;
  std::int32_t month = 0;
  FilmTime at{0};
  static constexpr FilmTime duration = std::chrono::milliseconds(450);
  bool operator==(const RouteFlash&) const = default;
};

// A finished leg, drawn as a static piece of route.
struct SettledLeg {
  std::string person;
  FilmTime arrival{0};
  float to_x = 0;
  float to_y = 0;
  std::uint16_t read_extended = 0;
  std::uint16_t reading_pct = 100;
  std::int32_t month = 0;
  bool operator==(const SettledLeg&) const = default;
};

struct RouteRun {
  std::vector<RouteLeg> legs;  // in scheduling order
  std::vector<RouteMarker> markers;
  std::vector<RouteFlash> flashes;
  std::vector<SettledLeg> settled;
  Instant origin{};
  FilmTime last_scanned{0};  // only grows
  Instant hold_until{};
  FilmTime min_end{0};  // the run is not done before it
  std::optional<FilmTime> last_cue_scan;
  std::optional<Instant> paused_at;
  std::optional<FilmTimeMap> run_map;
  std::optional<FilmTimeMap> express_map;

  // The run in the slot, or a new empty one whose clock starts at t.
  static RouteRun& get_or_start(std::optional<RouteRun>& slot, Instant t);
  bool operator==(const RouteRun&) const = default;
};

// The times of one step of the film plan, added field by field when steps
// are combined. The film length of a step is roll + dwell + approach +
// beat; the fade overlaps what follows.
struct StoryTimes {
  FilmTime roll{0};      // the month counter passing the step's frames
  FilmTime dwell{0};     // the pause at the stop
  FilmTime approach{0};  // camera flight, arrivals, the zoom-out's excess
  FilmTime fade{0};
  FilmTime beat{0};      // the closing beat, or the legacy hold
  std::uint32_t stops = 0;
  bool operator==(const StoryTimes&) const = default;
};

struct StoryStep {
  std::int32_t month = 0;  // the stop month
  StoryTimes times;
  bool operator==(const StoryStep&) const = default;
};

// What one person's routes ask of a stop; the key "#" and the month
// stands in for a stop without routes.
struct StopTiming {
  std::string key;
  FilmTime arrival{0};
  FilmTime dwell{0};
  FilmTime fade{0};
  bool operator==(const StopTiming&) const = default;
};

// A time still to play and the part of it that pace fitting cannot shorten.
using FadeWindow = std::pair<FilmTime, FilmTime>;

// A frame after the last stop month and what the legacy run still has
// scheduled after it.
struct LegacyTick {
  std::int32_t month = 0;
  std::vector<FadeWindow> windows;
  bool operator==(const LegacyTick&) const = default;
};

// The film simulated at unit pace: every stop's times, the frames between
// them, the tail after the last stop and the legacy part's frames. The
// per-step lists all have the length of `steps`; `step_months` ascends.
struct StoryPlan {
  std::vector<StoryStep> steps;
  std::vector<std::int32_t> step_months;
  std::vector<std::vector<std::int32_t>> step_frames;
  std::vector<std::int32_t> tail_frames;
  std::vector<std::vector<StopTiming>> step_timings;  // never empty lists
  std::vector<FilmTime> step_flights;
  std::vector<FilmTime> step_zoom_outs;
  std::vector<LegacyTick> legacy_ticks;
  bool has_legacy_hold = false;
  std::int32_t legacy_start_month = 0;  // meaningful with has_legacy_hold
  StoryTimes tail;
  // The month the hold falls on (the 32-bit maximum after the last step)
  // and its duration.
  std::optional<std::pair<std::int32_t, FilmTime>> legacy_hold_mark;
  bool operator==(const StoryPlan&) const = default;
};

// The later of start + travel and not_before.
FilmTime leg_arrival(const RouteLeg& leg);
// Arrival + arrival beat.
FilmTime leg_done_at(const RouteLeg& leg);
// Done-at + dwell.
FilmTime leg_end(const RouteLeg& leg);

// max(hold_until, min(now, paused_at)) − origin, 0 when negative.
FilmTime film_time(const RouteRun& run, Instant now);
// The story part is over: the minimum end is reached, every story leg has
// ended and every story stop marker too (legs and markers placed on a
// fresh time map never hold it).
bool run_done(const RouteRun& run, Instant now);
// Everything has finished drawing: done, every leg past its beat, every
// marker visible, every flash over, and a fixed-end run map at its end.
bool run_finished(const RouteRun& run, Instant now);

}  // namespace corvane::ui
