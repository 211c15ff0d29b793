#pragma once
// The frames of the map film: from the current month, the month of the
// next frame, whether it is a stop and whether the film goes on after it.
// Between two stops a grid of at most 8 frames (more when many events lie
// between, up to 32, and 80 on the last stretch), never moving by less
// than the months per frame; the legacy part takes the legacy hold's
// frames. Also the grouping of stops and the film's start and stop rules.
#include <cstdint>
#include <optional>
#include <span>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/legacy.hpp"

namespace corvane::ui {

struct FrameStep {
  std::int32_t month = 0;
  bool at_stop = false;
  bool more = false;
  bool operator==(const FrameStep&) const = default;
};

FrameStep next_frame_month(bool whole_story, const MapLayout& layout, std::int32_t current, std::int32_t start,
                           std::int32_t end, std::int32_t months_per_frame, float density, std::int32_t group_months,
                           const std::optional<LegacyHold>& legacy, bool stepped);

// The film's first month: January of the first year, or the first stop
// when that lies in the first year (and the whole story is not told).
std::int32_t film_start_month(const MapLayout& layout, bool whole_story);
// (the last story stop lies before limit, that stop); (false, 0) without one.
std::pair<bool, std::int32_t> last_story_stop(const MapLayout& layout, std::int32_t limit);
// The film's first month is shown as a stop.
bool start_is_stop(bool whole_story, const MapLayout& layout, std::int32_t month, std::int32_t start, bool stepped);
// The month of the next group of keys after current: the last key within
// `window` months of the next one, never crossing into the legacy part.
std::optional<std::int32_t> next_key_month(std::span<const std::int32_t> keys, std::int32_t current,
                                           std::int32_t limit, std::int32_t window, bool legacy_flag,
                                           std::int32_t legacy_month);

}  // namespace corvane::ui
