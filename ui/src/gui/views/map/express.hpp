#pragma once
// The express film's time map: the film clock never waits at stops; each
// month of the focus person's story gets a film time so that the film
// fills its length, the openings, caption holds and the last arrival
// keeping the time they need while the rest is scaled.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/legacy.hpp"

namespace corvane::ui {

struct PreparedLayout;

struct ExpressSwitches {
  float zoom = 1;
  std::uint16_t road_tempo = 100;
  bool captions = true;
  bool trails = true;
  bool key_stops = false;  // the view's key stops, and the layout has some
  // The reading time of an event's caption card (year line, body and
  // title joined) at the reading tempo; supplied by the captions module
  // (absent: 0).
  std::function<FilmTime(const LaidOutEvent&)> card_reading_time;
};

// n seconds less the legacy hold's tail, at least 1 s.
FilmTime express_budget(std::uint16_t seconds, const std::optional<LegacyHold>& hold);
// The hold at a key stop: the longest card reading + 0.45 s, at least the
// road's shortest gap.
FilmTime key_stop_hold(const ExpressSwitches& sw, const MapLayout& layout, std::int32_t month);
// The longest card reading of the focus person's events of a month.
FilmTime stop_reading_time(const ExpressSwitches& sw, const MapLayout& layout, std::int32_t month);
// Anchors normalised (times and months never fall; a run of one month keeps
// its first and last) into a fixed-end map.
FilmTimeMap time_map_from_anchors(std::vector<TimeAnchor> anchors);
// The map from start to end (the last story stop unless the legacy part is
// off) over the budget (none: the natural length, the opening padded to
// 1 s); second: the caption holds were cut to fit.
std::pair<FilmTimeMap, bool> fit_express_time_map(const MapLayout& source, bool legacy_off, std::int32_t start,
                                                  std::int32_t end, std::optional<FilmTime> budget,
                                                  const ExpressSwitches& sw);
// A world box.
struct FramingBox {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool operator==(const FramingBox&) const = default;
};

// The box of everything of the focus person drawn up to a month.
struct FramingKeyframe {
  std::int32_t month = 0;
  FramingBox box;
  bool operator==(const FramingKeyframe&) const = default;
};

// The express framing schedule of a story, cached by the view until the
// geometry (its stamp) or the options that shape the story change.
struct FramingSchedule {
  std::string focus_key;
  MapLayoutRequest options;
  std::shared_ptr<const std::vector<FramingKeyframe>> keyframes;
  std::shared_ptr<const MapLayout> story_layout;  // December of the last year
  std::pair<std::uint64_t, std::uint64_t> geometry_stamp;
  FramingBox whole;
};

// (month, x, y) of a route point or an event.
struct FramingPoint {
  std::int32_t month = 0;
  float x = 0, y = 0;
};
// For each month (ascending, distinct), the box of the points up to it; a
// month that covers no point yields nothing.
std::vector<FramingKeyframe> framing_keyframes(std::span<const std::int32_t> months,
                                               std::span<const FramingPoint> route_points,
                                               std::span<const FramingPoint> event_points);
// The cached schedule, rebuilt on a miss; none without a geometry or a
// focus route with points (the cache is then left as it is). A miss lays
// the story out through `prepared` (the film's, kept while it plays) when
// that serves the geometry and the request: the same layout, without
// preparing the geometry again.
const FramingSchedule* express_framing_schedule(std::optional<FramingSchedule>& cache, std::int32_t last_year,
                                                const MapGeometry* geometry, const MapLayoutRequest& request,
                                                std::pair<std::uint64_t, std::uint64_t> stamp,
                                                const PreparedLayout* prepared = nullptr);

// The zoom travel is measured at: the whole story's box framed in 80 % of
// the frame, within 0.5..40; the camera's zoom without a box or a frame.
float express_measure_zoom(const std::optional<FramingBox>& whole, float frame_w, float frame_h, float camera_zoom);

}  // namespace corvane::ui
