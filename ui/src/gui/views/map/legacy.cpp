/*
 * Converts between month indices and film time in integer arithmetic. A map without anchors is one
 * straight line from its first to its last month; with anchors each stretch between two neighbours
 * is interpolated on its own, and two anchors of one month form a hold. Going from month to time
 * gives the arrival at a hold or, through the second look-up, its end; going from time to month
 * stays on the held month in between.
 */
#include "gui/views/map/legacy.hpp"

#include <algorithm>
#include <limits>

namespace corvane::ui {

namespace {

std::int32_t legacy_saturate_i32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// a × b / c on 128 bits, the quotient capped at the 32-bit maximum.
std::int64_t legacy_month_quotient(std::int64_t a, std::int64_t b, std::int64_t c) {
  // Only the upper side is capped, which suffices because the callers pass non-negative a and b.
  if (c <= 0) return 0;
  const __int128 q = static_cast<__int128>(a) * b / c;
  return q > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                       : static_cast<std::int64_t>(q);
}

}  // namespace

std::pair<std::int32_t, std::uint8_t> month_of_index(std::int32_t index) {
  const std::int64_t i = index;
  std::int64_t year = i / 12;
  std::int64_t rem = i % 12;
  // C++ division truncates toward zero, so negative indices need a step down: −13 gives year −1
  // and remainder −1, corrected to year −2 and remainder 11, its December.
  if (rem < 0) {
    rem += 12;
    --year;
  }
  return {static_cast<std::int32_t>(year), static_cast<std::uint8_t>(rem + 1)};
}

FilmTime scale_film_time(FilmTime d, std::int64_t num, std::int64_t den) {
  if (den <= 0 || num <= 0 || d.count() <= 0) return FilmTime{0};
  const __int128 v = static_cast<__int128>(d.count()) * num / den;
  return FilmTime{v > std::numeric_limits<std::int64_t>::max() ? std::numeric_limits<std::int64_t>::max()
                                                               : static_cast<std::int64_t>(v)};
}

bool FilmTimeMap::operator==(const FilmTimeMap& o) const {
  if (from != o.from || to != o.to || legacy != o.legacy || start != o.start || length != o.length ||
      deadline != o.deadline)
    return false;
  // A missing list equals only another missing one, not an empty list.
  if (!anchors || !o.anchors) return !anchors && !o.anchors;
  return *anchors == *o.anchors;
}

FilmTime time_at_month(const FilmTimeMap& map, std::int32_t m) {
  const std::int64_t span = static_cast<std::int64_t>(map.to) - map.from;
  if (span <= 0) return map.start;
  const std::int32_t mm = std::clamp(m, map.from, map.to);
  if (!map.anchors) return map.start + scale_film_time(map.length, static_cast<std::int64_t>(mm) - map.from, span);
  const std::vector<TimeAnchor>& a = *map.anchors;
  // Finds the first anchor at or after the month, which for a hold is the earlier of its two
  // anchors, hence the arrival.
  std::size_t k = 0;
  while (k < a.size() && a[k].month < mm) ++k;
  if (k == a.size()) return map.start + map.length;
  if (k == 0 || a[k].month == mm) return map.start + a[k].time;
  const TimeAnchor& p = a[k - 1];
  const TimeAnchor& n = a[k];
  // With anchors at month 12 (0 s) and month 24 (6 s), month 14 lies 2/12 of the way, at 1 s.
  return map.start + p.time +
         scale_film_time(film_time_after(n.time, p.time), static_cast<std::int64_t>(mm) - p.month,
                         static_cast<std::int64_t>(n.month) - p.month);
}

FilmTime time_after_hold(const FilmTimeMap& map, std::int32_t m) {
  if (map.anchors) {
    const std::vector<TimeAnchor>& a = *map.anchors;
    // Counts the anchors up to month m; if the last two both stand on m, the later one ends the
    // hold. Anchors 24 (6 s) and 24 (9 s) give 9 s here, where time_at_month gives 6 s.
    std::size_t c = 0;
    while (c < a.size() && a[c].month <= m) ++c;
    if (c >= 2 && a[c - 1].month == m && a[c - 2].month == m) return map.start + a[c - 1].time;
  }
  return time_at_month(map, m);
}

std::int32_t month_at_time(const FilmTimeMap& map, FilmTime t) {
  const std::int64_t span = static_cast<std::int64_t>(map.to) - map.from;
  if (span <= 0 || map.length.count() <= 0) return map.to;
  // Limits the elapsed time to 0..length, so times outside the map show its ends.
  const FilmTime e = std::min(film_time_after(t, map.start), map.length);
  if (!map.anchors)
    return legacy_saturate_i32(map.from + legacy_month_quotient(span, e.count(), map.length.count()));
  const std::vector<TimeAnchor>& a = *map.anchors;
  // Finds the first anchor later than e, so the divisor n.time − p.time below is above 0. Within a
  // hold both neighbours have the same month and the quotient is 0.
  std::size_t u = 0;
  while (u < a.size() && a[u].time <= e) ++u;
  if (u == a.size()) return map.to;
  if (u == 0) return a[0].month;  // outside the data model: no anchor at 0
  const TimeAnchor& p = a[u - 1];
  const TimeAnchor& n = a[u];
  const std::int64_t dm = n.month >= p.month ? static_cast<std::int64_t>(n.month) - p.month
                                             : static_cast<std::int64_t>(p.month) - n.month;
  return legacy_saturate_i32(p.month + legacy_month_quotient(dm, (e - p.time).count(), (n.time - p.time).count()));
}

LegacyHold LegacyHold::of(std::uint64_t legacy_seconds, bool card) {
  LegacyHold h;
  h.card_time = card ? FilmTime{std::chrono::milliseconds(1700)} : FilmTime{0};
  // Capping first keeps the multiplication by 1000 within 64 bits. Adding half a step rounds to
  // the nearest: 2 s gives 2060 / 120 = 17 steps, and 0 s gives 0, raised to 1.
  const std::uint64_t capped = std::min<std::uint64_t>(legacy_seconds, std::numeric_limits<std::uint32_t>::max());
  const std::uint64_t steps = (capped * 1000 + 60) / 120;
  h.steps = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(steps, 1, std::numeric_limits<std::uint32_t>::max()));
  return h;
}

}  // namespace corvane::ui
