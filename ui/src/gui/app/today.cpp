/*
 * Turns an instant into a calendar date in the platform's zone. local_today reads the clock,
 * local_utc_offset derives the zone's offset from the C library's local time, and civil_date_at
 * shifts the instant and hands whole days to civil_from_days. That function and days_from_civil
 * are inverses and must keep the same epoch shift.
 */
#include "gui/app/today.hpp"

#include <ctime>
#include <mutex>

namespace corvane::ui {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (years from 1 March,
// eras of 400 years = 146,097 days).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count to the year before, which puts the leap day last: 1 March is day 0,
  // 29 February day 365.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t kSecondsPerDay = 86400;

// std::localtime shares one buffer per process.
std::mutex& local_time_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

CivilDate civil_from_days(std::int64_t days) {
  const std::int64_t z = days + 719468;
  // Rounds down for negative days too: z = -1 gives era -1 and day 146096 of it.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing; on the era's last day, 146096, the final term keeps
  // the year at 399 instead of 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int32_t>(y + (m <= 2)), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
}

CivilDate civil_date_at(WallTime t, std::chrono::seconds offset) {
  std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  if (seconds < 0) seconds = 0;
  std::int64_t local = seconds + offset.count();
  // A zone west of UTC can push an early instant below zero again: 3600 s with an offset of -18000
  // s becomes 0.
  if (local < 0) local = 0;
  return civil_from_days(local / kSecondsPerDay);
}

std::chrono::seconds local_utc_offset(WallTime t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  {
    std::lock_guard guard(local_time_lock());
    const std::tm* tm = std::localtime(&secs);
    if (!tm) return std::chrono::seconds(0);
    // Copied while the lock is held, since a later call may overwrite the shared buffer.
    local = *tm;
  }
  // The local fields read as if they were UTC, minus the instant itself.
  const std::int64_t as_utc =
      days_from_civil(std::int64_t(local.tm_year) + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday)) *
          kSecondsPerDay +
      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return std::chrono::seconds(as_utc - static_cast<std::int64_t>(secs));
}

CivilDate local_today(const Clock& clock) {
  // One reading serves both offset and date, so they describe the same instant.
  const WallTime now = clock.wall_now();
  return civil_date_at(now, local_utc_offset(now));
}

}  // namespace corvane::ui
