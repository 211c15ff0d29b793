#pragma once
// The records every timing step of the map film shares, and the look-ups on
// a film time map: at what film time the film reaches a month, when it
// leaves it, and which month it shows at a film time.
//
// Months are counted as month indices: year × 12 + (month − 1), a month of
// 0 (unknown) counting as January, saturating at the 32-bit limits. Film
// times are non-negative durations from the origin of a run or of the film
// clock; a negative difference of instants counts as 0, and a duration
// scaled by a ratio is computed on 128-bit nanoseconds with truncation.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace corvane::ui {

using FilmTime = std::chrono::nanoseconds;

// The inverse of `month_number` (views/map/order): (year, month 1–12),
// floor division, so −1 is December of year −1.
std::pair<std::int32_t, std::uint8_t> month_of_index(std::int32_t index);

// d × num / den on nanoseconds, 128-bit, truncated; 0 when den is 0 or
// less, a negative d or num counting as 0.
FilmTime scale_film_time(FilmTime d, std::int64_t num, std::int64_t den);
// The difference of two film times, 0 when b is later.
inline FilmTime film_time_after(FilmTime a, FilmTime b) { return a > b ? a - b : FilmTime{0}; }

struct TimeAnchor {
  std::int32_t month = 0;
  FilmTime time{0};
  bool operator==(const TimeAnchor&) const = default;
};

using TimeAnchors = std::shared_ptr<const std::vector<TimeAnchor>>;

// Ties the months from..to to film time. Anchors ascend by month and by
// time, the first at 0; two anchors of one month in a row hold the film at
// that month between their times. `legacy`: the map has a fixed end, legs
// on it are fitted to end by start + length and a run on it is not
// finished before its film time reaches that end.
struct FilmTimeMap {
  FilmTime start{0};
  FilmTime length{0};
  std::optional<FilmTime> deadline;
  TimeAnchors anchors;
  std::int32_t from = 0;
  std::int32_t to = 0;
  bool legacy = false;
  // Anchor lists compare by content.
  bool operator==(const FilmTimeMap& o) const;
};

// The film time at which the film reaches month m.
FilmTime time_at_month(const FilmTimeMap& map, std::int32_t m);
// The film time at which the film leaves month m (after a hold there).
FilmTime time_after_hold(const FilmTimeMap& map, std::int32_t m);
// The month the film shows at film time t.
std::int32_t month_at_time(const FilmTimeMap& map, FilmTime t);

// How the playback is squeezed into a film length; each factor at most 1.
struct FilmFit {
  float roll_scale = 1;      // frame density; frame counts of legacy maps
  float dwell_scale = 1;     // pauses at stops and arrivals
  float approach_scale = 1;  // beats and travel; camera flight time
  std::uint32_t stride = 1;  // months grouped per stop
  bool operator==(const FilmFit&) const = default;
};

// The timed hold at the start of the legacy part.
struct LegacyHold {
  FilmTime card_time{0};  // 1.7 s with the legacy card, else 0
  std::uint32_t steps = 1;
  static constexpr FilmTime step = std::chrono::milliseconds(120);
  // The legacy seconds in 120 ms steps, rounded, at least one.
  static LegacyHold of(std::uint64_t legacy_seconds, bool card);
  FilmTime tail_time() const { return card_time + step * steps; }
  bool operator==(const LegacyHold&) const = default;
};

// The pacing slot of a scheduling call: no fresh time map (no flashes),
// the run's own map (flashes timed on it), or a fresh map with the road
// tempo in percent.
struct PacingSlot {
  enum class Kind : std::uint8_t { NoMap, RunMap, Map };
  Kind kind = Kind::NoMap;
  FilmTimeMap map;              // Map only
  std::uint16_t road_tempo = 100;  // Map only
  static PacingSlot no_map() { return {}; }
  static PacingSlot run_map() { return {Kind::RunMap, {}, 100}; }
  static PacingSlot fresh(FilmTimeMap m, std::uint16_t tempo) { return {Kind::Map, std::move(m), tempo}; }
  bool operator==(const PacingSlot&) const = default;
};

// The playback switches handed to the run scheduling and the film plan.
struct StorySwitches {
  PacingSlot pacing;
  FilmFit pace;
  std::uint16_t read_along = 0;
  std::uint16_t reading_tempo = 100;  // percent; read only with read_along
  float zoom = 1;
  bool trails = false;
  bool whole_story = false;
  bool labels = false;
  bool dot_labels = false;
  bool captions = false;
  bool caption_notes = false;
  bool key_stops = false;
  std::uint8_t riddle_kind = 3;  // 0 event only, 1 note, 2 event and place, 3 no riddle
  std::uint8_t speed = 1;        // months per frame step, at least 1
  bool operator==(const StorySwitches&) const = default;
};

}  // namespace corvane::ui
