// The express film's time map.
#include <gtest/gtest.h>

#include <chrono>

#include "gui/views/map/express.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A focus person F at month 10 (x 0), 20 (x 240) and 30 (x 480), stops at
// each, one event per stop.
MapLayout express_layout() {
  MapLayout l;
  MapRoute f;
  f.person_id = "F";
  f.role = MapRole::focus();
  for (int i = 0; i < 3; ++i) {
    f.points.push_back({0, 240.0f * static_cast<float>(i), 11, 0});
  }
  // Months 10, 22, 34 (year 0, 1, 2 at month 11).
  f.points[1].year = 1;
  f.points[2].year = 2;
  l.routes = {f};
  for (const RoutePoint& p : f.points) {
    LaidOutEvent e;
    e.person_id = "F";
    e.year = p.year;
    e.month = p.month;
    e.x = p.x;
    e.y = p.y;
    l.events.push_back(e);
  }
  l.root_stops = {10, 22, 34};
  l.appearance_moments = l.root_stops;
  return l;
}

TEST(MapExpress, Budgets) {
  EXPECT_EQ(express_budget(10, LegacyHold{milliseconds(1700), 25}), milliseconds(5300));
  EXPECT_EQ(express_budget(10, LegacyHold{milliseconds(1700), 70}), seconds(1));
  EXPECT_EQ(express_budget(0, std::nullopt), seconds(1));
  EXPECT_EQ(express_budget(15, std::nullopt), seconds(15));
}

TEST(MapExpress, AnchorsNormalised) {
  const FilmTimeMap m = time_map_from_anchors(
      {{5, seconds(0)}, {7, seconds(2)}, {7, seconds(3)}, {7, seconds(4)}, {9, seconds(6)}});
  ASSERT_TRUE(m.anchors);
  EXPECT_EQ(*m.anchors, (std::vector<TimeAnchor>{{5, seconds(0)}, {7, seconds(2)}, {7, seconds(4)}, {9, seconds(6)}}));
  EXPECT_EQ(m.length, seconds(6));
  EXPECT_TRUE(m.legacy);
  EXPECT_EQ(time_after_hold(m, 7), seconds(4));
  const FilmTimeMap two = time_map_from_anchors({{5, seconds(1)}, {9, seconds(3)}});
  EXPECT_FALSE(two.anchors);
  EXPECT_EQ(two.start, seconds(1));
  EXPECT_EQ(two.length, seconds(2));
  EXPECT_EQ(time_map_from_anchors({}), (FilmTimeMap{FilmTime{0}, FilmTime{0}, std::nullopt, nullptr, 0, 0, true}));
}

TEST(MapExpress, FitsTheBudget) {
  const MapLayout l = express_layout();
  ExpressSwitches sw;
  sw.card_reading_time = [](const LaidOutEvent&) { return FilmTime{seconds(2)}; };
  // No events at all: linear over the budget.
  const auto [flat, flat_cut] = fit_express_time_map(MapLayout{}, true, 0, 100, seconds(5), sw);
  EXPECT_FALSE(flat.anchors);
  EXPECT_EQ(flat.length, seconds(5));
  EXPECT_FALSE(flat_cut);

  const auto [m, cut] = fit_express_time_map(l, true, 10, 34, seconds(15), sw);
  EXPECT_FALSE(cut);
  EXPECT_EQ(m.start + m.length, seconds(15));
  EXPECT_EQ(month_at_time(m, seconds(15)), 34);
  EXPECT_EQ(month_at_time(m, seconds(60)), 34);
  EXPECT_EQ(month_at_time(m, FilmTime{0}), 10);
  // Months ascend with film time.
  std::int32_t last = 10;
  for (int ms = 0; ms <= 15000; ms += 250) {
    const std::int32_t month = month_at_time(m, milliseconds(ms));
    EXPECT_GE(month, last);
    last = month;
  }
  // Key stops off: the end hold is capped at half the film.
  EXPECT_LE(film_time_after(time_after_hold(m, 34), time_at_month(m, 34)), milliseconds(7500));

  // Auto: the natural length, the opening padded to 1 s.
  const auto [natural, natural_cut] = fit_express_time_map(l, true, 10, 34, std::nullopt, sw);
  EXPECT_FALSE(natural_cut);
  EXPECT_GE(natural.length, seconds(1));

  // Key stops on with three 4 s holds in a 10 s film: the holds shrink and
  // the cut is reported.
  MapLayout keyed = l;
  for (LaidOutEvent& e : keyed.events) e.is_key_stop = true;
  ExpressSwitches ks = sw;
  ks.key_stops = true;
  ks.card_reading_time = [](const LaidOutEvent&) { return FilmTime{milliseconds(3550)}; };
  const auto [k, k_cut] = fit_express_time_map(keyed, true, 10, 34, seconds(10), ks);
  EXPECT_TRUE(k_cut);
  EXPECT_EQ(k.start + k.length, seconds(10));
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

TEST(MapExpress, KeyframesGrow) {
  const std::vector<std::int32_t> months = {10, 20, 30};
  const std::vector<FramingPoint> route = {{10, 0, 0}, {20, 10, 5}, {30, -4, 2}};
  const std::vector<FramingPoint> events = {{5, 1, -3}};  // before the first point: in the first box
  const std::vector<FramingKeyframe> k = framing_keyframes(months, route, events);
  ASSERT_EQ(k.size(), 3u);
  EXPECT_EQ(k[0].box, (FramingBox{0, -3, 1, 0}));
  EXPECT_EQ(k[1].box, (FramingBox{0, -3, 10, 5}));
  EXPECT_EQ(k[2].box, (FramingBox{-4, -3, 10, 5}));
  EXPECT_TRUE(framing_keyframes(std::vector<std::int32_t>{1}, route, {}).empty());
  // A single point: zero extent, 150 on both sides, clamped to 40.
  EXPECT_EQ(express_measure_zoom(FramingBox{1, 1, 1, 1}, 800, 600, 3), 40);
  EXPECT_EQ(express_measure_zoom(std::nullopt, 800, 600, 3), 3);
  EXPECT_EQ(express_measure_zoom(FramingBox{0, 0, 100, 10}, 800, 600, 3), 6.4f);
}

}  // namespace
}  // namespace corvane::ui
