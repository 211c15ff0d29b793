/*
 * Finds the film's next month by binary search in ascending lists of month indices; the caller
 * passes each result back in as current. next_frame_month holds an opening stop once, then walks
 * either the months of all events or the story stops with an optional legacy part after the last
 * one. With a group width of 2 or more it first tries to jump to a group of stops, and otherwise
 * moves by single frames.
 */
#include "gui/views/map/playback/frames.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/views/map/legacy/plan.hpp"

namespace corvane::ui {

namespace {

std::int32_t frames_saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// round(max(density, 0) × (frames − 1)) + 1 when density < 1.
std::int64_t frames_thinned(std::int64_t frames, float density) {
  // The negated test also leaves frames unthinned for a NaN density. Below 1, 8 frames at 0.5 give
  // round(3.5) + 1 = 5.
  if (!(density < 1.0f)) return frames;
  const float p = std::round(std::max(density, 0.0f) * static_cast<float>(frames - 1));
  std::int64_t r = 0;
  if (std::isnan(p)) r = 0;
  else if (p >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) r = std::numeric_limits<std::int32_t>::max();
  else r = static_cast<std::int64_t>(p);
  return r + 1;
}

std::int64_t frames_ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// The largest key ≤ x.
std::optional<std::int32_t> frames_last_at_most(std::span<const std::int32_t> keys, std::int64_t x) {
  const auto it = std::upper_bound(keys.begin(), keys.end(), x,
                                   [](std::int64_t v, std::int32_t k) { return v < static_cast<std::int64_t>(k); });
  if (it == keys.begin()) return std::nullopt;
  return *std::prev(it);
}

// Whether a key lies in (lo, hi].
bool frames_any_in(std::span<const std::int32_t> keys, std::int32_t lo, std::int32_t hi) {
  const auto it = std::upper_bound(keys.begin(), keys.end(), lo);
  return it != keys.end() && *it <= hi;
}

// The group rule without a legacy part: the last key within the window
// after the next key.
std::optional<FrameStep> frames_grouped(std::span<const std::int32_t> keys, std::int32_t current, std::int32_t end,
                                        std::int32_t group_months) {
  const auto it = std::upper_bound(keys.begin(), keys.end(), current);
  if (it == keys.end() || *it > end) return std::nullopt;
  // The window counts the next key's own month: a key at 100 with group_months 3 covers 100 to
  // 102. The lookup below therefore finds at least that key.
  const std::int64_t w = std::min<std::int64_t>(frames_saturate(static_cast<std::int64_t>(*it) + group_months - 1), end);
  return FrameStep{*frames_last_at_most(keys, w), true, true};
}

}  // namespace

std::int32_t film_start_month(const MapLayout& layout, bool whole_story) {
  const std::int32_t s = frames_saturate(static_cast<std::int64_t>(layout.min_year) * 12);
  if (whole_story) return s;
  const std::vector<std::int32_t>& stops = story_stop_months(layout);
  // With min_year 1900 s is 22800, so a first stop at 22805 is taken and one at 22812 is not.
  if (!stops.empty() && stops.front() >= s && static_cast<std::int64_t>(stops.front()) < static_cast<std::int64_t>(s) + 12)
    return stops.front();
  return s;
}

std::pair<bool, std::int32_t> last_story_stop(const MapLayout& layout, std::int32_t limit) {
  const std::optional<std::int32_t> k = last_stop_below_bound(layout);
  if (!k) return {false, 0};
  // The stop is handed back even when it does not lie before limit, so callers must read the flag
  // first.
  return {*k < limit, *k};
}

bool start_is_stop(bool whole_story, const MapLayout& layout, std::int32_t month, std::int32_t start, bool stepped) {
  // Once stepped is set the opening month no longer counts; otherwise next_frame_month would
  // return the same month on every call.
  if (month != start || stepped) return false;
  const std::vector<std::int32_t>& all = story_event_months(layout);
  const std::vector<std::int32_t>& list = whole_story || all.empty() ? all : story_stop_months(layout);
  return std::binary_search(list.begin(), list.end(), month);
}

std::optional<std::int32_t> next_key_month(std::span<const std::int32_t> keys, std::int32_t current,
                                           std::int32_t limit, std::int32_t window, bool legacy_flag,
                                           std::int32_t legacy_month) {
  const auto it = std::upper_bound(keys.begin(), keys.end(), current);
  if (it == keys.end()) return std::nullopt;
  const std::int32_t v = *it;
  if (v > limit) return std::nullopt;
  if (legacy_flag && current >= legacy_month && !frames_any_in(keys, legacy_month, current)) return v;
  std::int32_t w = frames_saturate(static_cast<std::int64_t>(v) + window - 1);
  w = std::min(w, limit);
  // A window that would run past the legacy month is cut there: keys 100, 102 and 104 with window
  // 6 and legacy month 102 give w = 105 and t = 102.
  const std::int32_t t = legacy_flag && v <= legacy_month && legacy_month < w ? legacy_month : w;
  return frames_last_at_most(keys, t);
}

FrameStep next_frame_month(bool whole_story, const MapLayout& layout, std::int32_t current, std::int32_t start,
                           std::int32_t end, std::int32_t months_per_frame, float density, std::int32_t group_months,
                           const std::optional<LegacyHold>& legacy, bool stepped) {
  const std::int64_t mpf = std::max<std::int32_t>(months_per_frame, 1);
  const std::vector<std::int32_t>& all = story_event_months(layout);
  const bool simple = all.empty() || whole_story;
  if (start_is_stop(whole_story, layout, current, start, stepped)) return {current, true, true};

  if (simple) {
    const std::span<const std::int32_t> k = all;
    if (group_months >= 2)
      if (auto g = frames_grouped(k, current, end, group_months)) return *g;
    const auto after = std::upper_bound(k.begin(), k.end(), current);
    const std::int32_t next_stop = after == k.end() ? end : std::min(*after, end);
    const std::int32_t prev_stop = std::max(std::min(current, start), frames_last_at_most(k, current).value_or(
                                                                          std::numeric_limits<std::int32_t>::min()));
    std::int64_t frames = std::clamp<std::int64_t>(
        frames_ceil_div(std::max<std::int64_t>(static_cast<std::int64_t>(next_stop) - prev_stop, 1), mpf), 1, 8);
    frames = frames_thinned(frames, density);
    std::int64_t t = 0;
    // Far from the next stop the film jumps, then walks the last frames step by step. From 0 to a
    // stop at 100, with 1 month per frame and full density, frames is 8: the first call returns
    // 93, the following ones 94 to 100.
    if (k.empty() || static_cast<std::int64_t>(next_stop) - current <= frames * mpf)
      t = static_cast<std::int64_t>(current) + mpf;
    else if ((frames - 1) * mpf <= 0)
      t = next_stop;
    else
      return {frames_saturate(static_cast<std::int64_t>(next_stop) - (frames - 1) * mpf), false, true};
    const std::int32_t tt = frames_saturate(std::min<std::int64_t>(t, end));
    const auto hit = std::upper_bound(k.begin(), k.end(), current);
    if (hit != k.end() && *hit <= tt) return {*hit, true, *hit < end};
    return {tt, false, tt < end};
  }

  const std::span<const std::int32_t> s = story_stop_months(layout);
  const std::optional<std::int32_t> legacy_start = last_stop_below_bound(layout);
  const bool has_legacy = legacy && legacy_start && *legacy_start < end;
  const std::int64_t legacy_frames = legacy ? std::max<std::uint32_t>(legacy->steps, 1) : 1;
  const auto after = std::upper_bound(s.begin(), s.end(), current);
  const bool found = after != s.end() && *after <= end;
  const std::int32_t next_stop = found ? *after : end;
  const std::int32_t prev_stop = std::max(std::min(current, start), frames_last_at_most(s, current).value_or(
                                                                        std::numeric_limits<std::int32_t>::min()));
  const bool in_legacy = has_legacy && *legacy_start <= current && !frames_any_in(s, *legacy_start, current);
  // Inside the legacy part stops are not grouped; its frames come from the hold. Before it,
  // next_key_month keeps a group from running past the last story stop.
  if (group_months >= 2) {
    if (!has_legacy) {
      if (auto g = frames_grouped(s, current, end, group_months)) return *g;
    } else if (!in_legacy) {
      if (auto r = next_key_month(s, current, end, group_months, true, *legacy_start)) return {*r, true, true};
    }
  }
  // At least 1, because span divides below and would be 0 when the last stop lies on end.
  const std::int64_t span = std::max<std::int64_t>(static_cast<std::int64_t>(next_stop) - prev_stop, 1);
  const std::int64_t by_months = frames_ceil_div(span, mpf);
  std::int64_t frames = 0;
  if (in_legacy) {
    frames = std::min(legacy_frames, by_months);
  } else {
    // Counts the events strictly between the two stops. 40 events before a found stop give 32
    // frames, and a stretch of 20 months at 1 month per frame cuts that to 20 before density thins
    // it.
    const auto lo = std::upper_bound(all.begin(), all.end(), prev_stop);
    const auto hi = std::lower_bound(all.begin(), all.end(), next_stop);
    const std::int64_t between = lo < hi ? hi - lo : 0;
    frames = between < 8 ? 8 : std::min<std::int64_t>(between, found ? 32 : 80);
    frames = std::max<std::int64_t>(std::min(frames, by_months), 1);
    frames = frames_thinned(frames, density);
  }
  // k is the grid step current lies on, target the next one rounded up. With prev_stop 100, a span
  // of 50 and 8 frames, 100 leads to 107, then 113, then 119. Rounded down, the first target would
  // be 106, which maps back to step 0 and yields 106 again.
  const std::int64_t k = (static_cast<std::int64_t>(current) - prev_stop) * frames / span;
  const std::int64_t target = prev_stop + ((k + 1) * span + frames - 1) / frames;
  std::int64_t t = std::max<std::int64_t>(static_cast<std::int64_t>(current) + mpf, target);
  t = std::min<std::int64_t>(t, next_stop);
  const std::int32_t month = frames_saturate(t);
  // An end without a stop on it is not reported as one. A stop on end still sets more, so one
  // further call returns end with more false.
  const bool at_stop = month == next_stop && found;
  return {month, at_stop, month < end || at_stop};
}

}  // namespace corvane::ui
