// Month indices and the look-ups on a film time map.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <vector>

#include "gui/views/map/legacy.hpp"
#include "gui/views/map/order.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Checks the arithmetic between months and film time: month indices, look-ups in both directions
// on a time map, map equality and the step count of a hold. The helper builds a map from a month
// span, a start and a length. Anchor times count from the map's start, not from the film's.
// Without anchors the look-ups spread the months evenly over the length; with them they
// interpolate between neighbouring anchors.
FilmTimeMap legacy_test_map(std::int32_t from, std::int32_t to, FilmTime start, FilmTime length,
                            std::vector<TimeAnchor> anchors = {}) {
  FilmTimeMap m;
  m.from = from;
  m.to = to;
  m.start = start;
  m.length = length;
  // An empty list leaves the pointer null, which is how a map without anchors looks.
  if (!anchors.empty()) m.anchors = std::make_shared<const std::vector<TimeAnchor>>(std::move(anchors));
  return m;
}

TEST(MapFilmPacing, MonthIndicesBothWays) {
  struct Case {
    std::int32_t year;
    std::uint8_t month;
    std::int32_t index;
  } cases[] = {
      {1850, 0, 22200}, {1850, 1, 22200}, {1850, 12, 22211}, {0, 1, 0}, {-1, 12, -1}, {-1, 1, -12}, {-2, 12, -13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The index is year × 12 + month − 1, with month 0 taken as January: 1850 × 12 + 11 = 22211
    // for December 1850.
    EXPECT_EQ(month_number(c.year, c.month), c.index);
    // The way back must round down for negative indices: −13 is December of year −2, where plain
    // integer division would give year −1. An unknown month comes back as 1, so that round trip is
    // not exact.
    const auto [y, m] = month_of_index(c.index);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month == 0 ? 1 : c.month);
  }
  // Saturating at the 32-bit ends.
  EXPECT_EQ(month_number(std::numeric_limits<std::int32_t>::max(), 12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(month_number(std::numeric_limits<std::int32_t>::min(), 1), std::numeric_limits<std::int32_t>::min());
}

TEST(MapFilmPacing, EmptySpanMapsEverythingToItsEnds) {
  // With `from` equal to `to` there is no span to divide by, so months before and after it both
  // get the start, and times get month 40.
  const FilmTimeMap m = legacy_test_map(40, 40, seconds(2), seconds(5));
  EXPECT_EQ(time_at_month(m, 10), seconds(2));
  EXPECT_EQ(time_at_month(m, 90), seconds(2));
  EXPECT_EQ(month_at_time(m, seconds(0)), 40);
  EXPECT_EQ(month_at_time(m, seconds(100)), 40);
  // A zero length also answers `to`.
  EXPECT_EQ(month_at_time(legacy_test_map(10, 20, seconds(0), seconds(0)), seconds(0)), 20);
}

TEST(MapFilmPacing, LinearMapWithoutAnchors) {
  const FilmTimeMap m = legacy_test_map(100, 112, seconds(1), seconds(6));
  // 12 months over 6 s is half a second a month, so 106 lies 3 s after the start at 1 s. Months
  // outside the span are clamped to its two ends.
  EXPECT_EQ(time_at_month(m, 106), seconds(4));
  EXPECT_EQ(time_at_month(m, 50), seconds(1));
  EXPECT_EQ(time_at_month(m, 500), seconds(7));
  // Exact in nanoseconds: a third of a month's time.
  const FilmTimeMap odd = legacy_test_map(0, 3, seconds(0), FilmTime{1000000001});
  // A third of 1000000001 ns is 333333333.67, and the fraction is dropped.
  EXPECT_EQ(time_at_month(odd, 1), FilmTime{333333333});
  struct Case {
    FilmTime t;
    std::int32_t month;
  } cases[] = {
      {seconds(0), 100}, {seconds(1), 100}, {seconds(4), 106}, {milliseconds(3999), 105},
      {seconds(7), 112}, {seconds(60), 112},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t.count());
    // Months are rounded down: 3999 ms is 2.999 s into the map, or 5.998 months, which still
    // answers 105.
    EXPECT_EQ(month_at_time(m, c.t), c.month);
  }
}

TEST(MapFilmPacing, AnchorsAndHolds) {
  const FilmTimeMap m = legacy_test_map(10, 30, seconds(1), seconds(20), {{10, seconds(0)}, {20, seconds(10)}});
  EXPECT_EQ(time_at_month(m, 10), seconds(1));
  // Halfway between the anchors is 5 s, plus the map's start of 1 s.
  EXPECT_EQ(time_at_month(m, 15), seconds(6));
  EXPECT_EQ(time_at_month(m, 20), seconds(11));
  // Past the last anchor: the end of the map, not the anchor's time.
  EXPECT_EQ(time_at_month(m, 25), seconds(21));
  EXPECT_EQ(month_at_time(m, seconds(6)), 15);
  // The two look-ups are not inverses here: month 20 maps to 11 s, but 11 s, the last anchor's
  // time, already answers `to`.
  EXPECT_EQ(month_at_time(m, seconds(11)), 30);

  const FilmTimeMap hold =
      legacy_test_map(0, 24, seconds(0), seconds(10), {{0, seconds(0)}, {12, seconds(3)}, {12, seconds(5)}, {24, seconds(8)}});
  // Two anchors on month 12 form a hold from 3 s to 5 s. This look-up gives its beginning,
  // `time_after_hold` its end; for a month without a hold the two agree.
  EXPECT_EQ(time_at_month(hold, 12), seconds(3));
  EXPECT_EQ(time_after_hold(hold, 12), seconds(5));
  EXPECT_EQ(time_after_hold(hold, 6), time_at_month(hold, 6));
  EXPECT_EQ(time_at_month(hold, 6), milliseconds(1500));
  EXPECT_EQ(month_at_time(hold, seconds(4)), 12);
  // 6.5 s is halfway from 5 s to 8 s, so the month is halfway from 12 to 24.
  EXPECT_EQ(month_at_time(hold, milliseconds(6500)), 18);
  EXPECT_EQ(time_after_hold(legacy_test_map(0, 24, seconds(0), seconds(10)), 12), seconds(5));
}

TEST(MapFilmPacing, MapsCompareByAnchorContent) {
  FilmTimeMap a = legacy_test_map(0, 10, seconds(0), seconds(5), {{0, seconds(0)}});
  FilmTimeMap b = legacy_test_map(0, 10, seconds(0), seconds(5), {{0, seconds(0)}});
  // The two maps own separate anchor vectors, so comparing the pointers would call them different.
  EXPECT_EQ(a, b);
  b.deadline = seconds(4);
  EXPECT_NE(a, b);
  EXPECT_NE(a, legacy_test_map(0, 10, seconds(0), seconds(5)));
  EXPECT_EQ(legacy_test_map(0, 10, seconds(0), seconds(5)), legacy_test_map(0, 10, seconds(0), seconds(5)));
}

TEST(MapFilmPacing, LegacyHoldSteps) {
  struct Case {
    std::uint64_t seconds;
    std::uint32_t steps;
  } cases[] = {{0, 1}, {1, 8}, {10, 83}, {5, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    // Seconds are divided by 120 ms and rounded to the nearest step, with at least one: 5 s is
    // 41.67, so 42, and 1 s is 8.33, so 8.
    EXPECT_EQ(LegacyHold::of(c.seconds, false).steps, c.steps);
  }
  EXPECT_EQ(LegacyHold::of(0, false).card_time, FilmTime{0});
  EXPECT_EQ(LegacyHold::of(5, true).card_time, milliseconds(1700));
  // The tail is the card time plus the steps: 1700 + 960 = 2660 ms.
  EXPECT_EQ(LegacyHold::of(1, true).tail_time(), milliseconds(1700 + 8 * 120));
}

}  // namespace
}  // namespace corvane::ui
