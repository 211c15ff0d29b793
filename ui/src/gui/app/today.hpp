#pragma once
// "Today" as the user's wall calendar shows it: the local date of the App's
// clock in the platform's time zone. The home screen's anniversaries and
// the research log's attempt dates both ask here, so they never disagree
// about which day it is around midnight.
#include <chrono>
#include <cstdint>

#include "gui/app/clock.hpp"

namespace corvane::ui {

// A day of the proleptic Gregorian calendar.
struct CivilDate {
  std::int32_t year = 1970;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  auto operator<=>(const CivilDate&) const = default;
};

// The date of a count of days since 1970-01-01 (negative counts go back).
CivilDate civil_from_days(std::int64_t days);

// The date at `t` in a zone `offset` ahead of UTC (east positive). Wall
// times before 1970 count as 1970-01-01, as the calendar's day never is.
CivilDate civil_date_at(WallTime t, std::chrono::seconds offset);

// The platform zone's offset from UTC at `t` (daylight saving included);
// 0 when the platform cannot say.
std::chrono::seconds local_utc_offset(WallTime t);

// The local date of `clock`'s wall time.
CivilDate local_today(const Clock& clock);

}  // namespace corvane::ui
