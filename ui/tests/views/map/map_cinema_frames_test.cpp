// Cinema frames: the map laid out at another month of the film.
#include <gtest/gtest.h>

#include "gui/views/map/tempo/cinema_frames.hpp"
#include "map_fixture.hpp"

namespace corvane::ui {
namespace {

using map_testing::MapVault;

TEST(MapCinemaFrames, LayoutAtMonthAndYearEnd) {
  MapVault v;
  v.place("pl-a", "Alton", 50, 0);
  v.place("pl-b", "Brill", 52, 2);
  v.person("a", "1850-03-01", "Alton");
  v.event("a", EventKind::Residence, "1870-07-01", "Brill");
  const MapGeometry g = v.build();
  MapLayoutRequest options;
  options.year = 2000;
  options.month = 5;
  options.hidden_groups = {1};
  MapLayoutRequest at = options;
  at.year = 1860;
  at.month = 1;
  // 1860 × 12 is January 1860; the options' other fields are kept.
  EXPECT_EQ(layout_at_month(g, options, false, 1860 * 12), compute_map_layout(g, at));
  EXPECT_EQ(layout_at_month(g, options, false, 1860 * 12).events.size(), 1u);
  at.year = 1870;
  at.month = 12;
  EXPECT_EQ(layout_at_year_end(g, options, 1870), compute_map_layout(g, at));
  EXPECT_EQ(layout_at_year_end(g, options, 1870).events.size(), 2u);
  // −1 is December of year −1.
  at.year = -1;
  EXPECT_EQ(layout_at_month(g, options, false, -1), compute_map_layout(g, at));
  EXPECT_EQ(default_hidden_buckets(), (std::set<std::uint8_t>{2, 3, 4}));
}

}  // namespace
}  // namespace corvane::ui
