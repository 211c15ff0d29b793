#pragma once
// The express film's time map: the film clock never waits at stops; each
// month of the focus person's story gets a film time so that the film
// fills its length, the openings, caption holds and the last arrival
// keeping the time they need while the rest is scaled.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/legacy.hpp"

namespace corvane::ui {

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
// The zoom travel is measured at: the focus person's whole story framed in
// 80 % of the frame, within 0.5..40; the camera's zoom without a story box
// or a frame.
float express_measure_zoom(const MapLayout& story, float frame_w, float frame_h, float camera_zoom);

}  // namespace corvane::ui
