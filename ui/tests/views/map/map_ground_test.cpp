// The built-in ground cut at the date line: rings that cross it no longer
// fill a band across the world, and the pole's ring still covers its pole.
#include <gtest/gtest.h>

#include "gui/views/map/ground.hpp"

namespace corvane::ui {
namespace {

tk::Point ground_test_world(double lat, double lon) {
  return {static_cast<float>((lon + 180) / 360 * 2000), static_cast<float>((90 - lat) / 180 * 1000)};
}

TEST(MapGround, DateLineRingsAreCut) {
  struct Case {
    const char* what;
    double lat, lon;
    bool land;
  } cases[] = {
      {"Arctic sea north of Norway's meridian", 68, 0, false},
      {"Pacific, south-east", -16.52, -100, false},
      {"Siberia", 65, 100, true},
      {"Chukotka, west of the date line", 66, -175, true},
      {"Antarctica near the pole", -88, 0, true},
      {"Antarctica near the pole, far west", -88, -170, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ground_at(ground_test_world(c.lat, c.lon)), c.land);
  }
}

TEST(MapGround, CutRingTable) {
  // A square across the date line: two pieces, one at each edge.
  corvane::Ring across = {{10, 170}, {10, -170}, {-10, -170}, {-10, 170}};
  const auto pieces = cut_area_ring(across);
  ASSERT_EQ(pieces.size(), 2u);
  for (const WorldRing& piece : pieces)
    for (const tk::Point& p : piece) {
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, 2000);
    }
  EXPECT_TRUE(world_ring_holds(pieces[0], ground_test_world(0, 175)) ||
              world_ring_holds(pieces[1], ground_test_world(0, 175)));
  EXPECT_TRUE(world_ring_holds(pieces[0], ground_test_world(0, -175)) ||
              world_ring_holds(pieces[1], ground_test_world(0, -175)));
  EXPECT_FALSE(world_ring_holds(pieces[0], ground_test_world(0, 0)) ||
               world_ring_holds(pieces[1], ground_test_world(0, 0)));
  // A ring that does not cross is kept whole.
  corvane::Ring plain = {{10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(cut_area_ring(plain).size(), 1u);
  EXPECT_TRUE(cut_area_ring(corvane::Ring{{0, 0}, {1, 1}}).empty());
}

}  // namespace
}  // namespace corvane::ui
