// The local calendar day: the civil conversion, a zone's offset, and the
// platform's zone read through TZ.
#include "gui/app/today.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace corvane::ui {
namespace today_test {

using namespace std::chrono;

// 2026-03-14 00:00 UTC.
constexpr std::int64_t kDay2026_03_14 = 20526;

// Builds an instant from whole days since 1970 and a time of day, both in UTC, so that a case can
// be read without a calendar.
WallTime utc(std::int64_t days, int hour, int minute) {
  return WallTime{} + seconds(days * 86400 + hour * 3600 + minute * 60);
}

// The century cases pin the leap rule. 2000 has a 29 February at day 11016, while 1900 has none:
// its first day is −25567, and 31 + 28 days later −25508 is already 1 March.
TEST(CivilDate, FromDaysAcrossEraAndLeapBoundaries) {
  struct Case {
    std::int64_t days;
    CivilDate date;
  };
  const std::vector<Case> cases = {
      {0, {1970, 1, 1}},         {-1, {1969, 12, 31}},       {59, {1970, 3, 1}},
      {11016, {2000, 2, 29}},    {11017, {2000, 3, 1}},      {-25508, {1900, 3, 1}},
      {kDay2026_03_14, {2026, 3, 14}}, {20818, {2026, 12, 31}}, {20819, {2027, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    EXPECT_EQ(civil_from_days(c.days), c.date);
  }
}

TEST(CivilDate, AtAnOffsetFromUtc) {
  struct Case {
    const char* name;
    WallTime at;
    int offset_hours;
    CivilDate date;
  };
  // The offset is added before the day is cut off, so midnight UTC on the 15th less five hours is
  // 19:00 on the 14th. Thirty hours before the epoch would be 30 December 1969, but this function
  // stops at 1970-01-01, unlike civil_from_days, which accepts negative days.
  const std::vector<Case> cases = {
      {"00:30 two hours east is the next day", utc(kDay2026_03_14, 22, 30), 2, {2026, 3, 15}},
      {"the same instant in UTC", utc(kDay2026_03_14, 22, 30), 0, {2026, 3, 14}},
      {"19:00 in New York is still today", utc(kDay2026_03_14 + 1, 0, 0), -5, {2026, 3, 14}},
      {"New Year's Eve east of UTC", utc(20818, 23, 0), 1, {2027, 1, 1}},
      {"before 1970 counts as 1970-01-01", WallTime{} - hours(30), 0, {1970, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(civil_date_at(c.at, hours(c.offset_hours)), c.date);
  }
}

TEST(LocalToday, FollowsThePlatformZone) {
  struct Case {
    const char* tz;
    CivilDate date;
  };
  // 22:30 UTC on 14 March 2026: 00:30 on the 15th two hours east.
  const std::vector<Case> cases = {
      {"UTC0", {2026, 3, 14}},
      {"<+02>-2", {2026, 3, 15}},
      {"<-05>5", {2026, 3, 14}},
  };
  // One fixed instant serves all cases, so a different date can come from the zone alone.
  FakeClock clock(Instant{}, utc(kDay2026_03_14, 22, 30));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    corvane::testing::ScopedEnv tz("TZ", c.tz);
    tzset();
    EXPECT_EQ(local_today(clock), c.date);
    // The offset is in seconds, and the zones above are whole hours from UTC.
    EXPECT_EQ(local_utc_offset(clock.wall_now()).count() % 3600, 0);
  }
  tzset();
}

}  // namespace today_test
}  // namespace corvane::ui
