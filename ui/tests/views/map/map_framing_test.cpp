// Framing a layout or a box for the film camera.
#include <gtest/gtest.h>

#include "gui/views/map/framing.hpp"

namespace corvane::ui {
namespace {

MapLayout framing_layout(std::initializer_list<std::pair<float, float>> points) {
  MapLayout l;
  l.world_w = 2000;
  l.world_h = 1000;
  for (auto [x, y] : points) {
    LaidOutEvent e;
    e.x = x;
    e.y = y;
    l.events.push_back(e);
  }
  return l;
}

TEST(MapFraming, Layouts) {
  EXPECT_EQ(framing_of_layout(framing_layout({})), (Framing{2.5f, 0, 0}));
  // One event: extent 0 → zoom 504 clamped to 150, the event centred.
  EXPECT_EQ(framing_of_layout(framing_layout({{1100, 400}})), (Framing{150, -100 * 150.0f, 100 * 150.0f}));
  // Two events 10 apart: 770 / 10.
  const Framing two = framing_of_layout(framing_layout({{1000, 500}, {1010, 500}}));
  EXPECT_EQ(two.zoom, 77);
  EXPECT_EQ(two.pan_x, -5 * 77.0f);
  // Twenty in a cluster and one outlier at either end are ignored.
  MapLayout cluster = framing_layout({});
  for (int i = 0; i < 20; ++i) {
    LaidOutEvent e;
    e.x = 1000 + static_cast<float>(i % 2);
    e.y = 500;
    cluster.events.push_back(e);
  }
  LaidOutEvent far;
  far.x = 1900;
  far.y = 500;
  cluster.events.push_back(far);
  EXPECT_EQ(framing_of_layout(cluster).zoom, 150);  // extent 1 on x
  cluster.events.front().x = 10;                    // an outlier on the low side too
  EXPECT_EQ(framing_of_layout(cluster).zoom, 150);
}

TEST(MapFraming, Boxes) {
  const Framing world = framing_of_box(-90, 90, -180, 180, 2000, 1000, 2000, 1000);
  EXPECT_EQ(world, (Framing{0.5f, 0, 0}));
  const Framing box = framing_of_box(0, 10, 0, 10, 2000, 1000, 2000, 1000);
  EXPECT_NEAR(box.zoom, 504.0f / (10.0f / 180 * 1000), 1e-3);  // the taller side wins
}

}  // namespace
}  // namespace corvane::ui
