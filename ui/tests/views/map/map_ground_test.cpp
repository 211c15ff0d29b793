// The built-in ground cut at the date line: rings that cross it no longer
// fill a band across the world, and the pole's ring still covers its pole.
#include <gtest/gtest.h>

#include <memory>

#include "gui/views/map/ground.hpp"
#include "gui/views/map/render.hpp"
#include "tk/render.hpp"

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

// The ground as the canvas paints it: land and sea read back from pixels.
TEST(MapGround, OffscreenRenderShowsTheCutGround) {
  struct Case {
    const char* what;
    double lat, lon;
    float zoom;
    bool land;
  } cases[] = {
      {"Arctic sea", 68, 0, 0.8f, false},
      {"Pacific east of Fiji's meridian band", -16.52, -100, 8, false},
      {"Siberia", 65, 100, 0.8f, true},
      {"Chukotka", 66, -175, 4, true},
      {"Antarctica", -88, 0, 0.8f, true},
  };
  const tk::Size size{1280, 800};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto layout = std::make_shared<MapLayout>();
    layout->world_w = 2000;
    layout->world_h = 1000;
    MapCanvas canvas;
    canvas.layout = layout;
    canvas.zoom = c.zoom;
    const tk::Point target = ground_test_world(c.lat, c.lon);
    canvas.pan = clamp_map_pan({(1000 - target.x) * c.zoom, (500 - target.y) * c.zoom}, c.zoom, size, {2000, 1000});
    const tk::Point at = world_to_screen(canvas, target, size);
    ASSERT_TRUE(tk::Rect(0, 0, size.width, size.height).contains(at));
    tk::DrawList list;
    for (const tk::Geometry& g : draw_map_layers(canvas, MapCanvasState{}, tk::Theme::light(), tk::Rect(0, 0, size.width, size.height), tk::Cursor()))
      list.push(tk::op::DrawGeometry{g, {}, tk::Rect(0, 0, size.width, size.height)});
    const tk::Color px = tk::render_list(list, size, tk::Color{1, 1, 1, 1}).at(at);
    // Sea is blue-grey (blue above red), land a warm cream (red above blue).
    EXPECT_EQ(px.r > px.b, c.land) << px.r << " " << px.g << " " << px.b;
  }
}

}  // namespace
}  // namespace corvane::ui
