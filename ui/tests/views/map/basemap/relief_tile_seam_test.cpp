// Relief tiles scaled to the zoom meet without a seam: each tile is drawn on
// whole canvas pixels, neighbours share their edge, so the pixels along a
// border paint like those inside a tile at any zoom and pan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gui/views/map/basemap/paint.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

// A flat tile of one grey, as the relief job tints them.
tk::ImageHandle flat_seam_tile() {
  std::vector<std::uint8_t> px(std::size_t(16) * 16 * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 74, px[i + 1] = 59, px[i + 2] = 41, px[i + 3] = 140;
  return tk::ImageHandle::from_rgba(16, 16, std::move(px));
}

TEST(ReliefTileSeam, BordersOfScaledTilesPaintLikeTheirInside) {
  const tk::ImageHandle tile = flat_seam_tile();
  struct Case {
    float zoom;
    tk::Vector offset;
  };
  for (const Case& c : {Case{2.37f, {13.3f, 7.6f}}, Case{3.71f, {-0.45f, 0.5f}}, Case{1.0f, {0.25f, 0.75f}},
                        Case{6.02f, {-10.7f, -3.35f}}}) {
    SCOPED_TRACE(c.zoom);
    BaseLayerKey key;
    key.size = {240, 160};
    key.zoom = c.zoom;
    key.offset = c.offset;
    key.waterlines = false;
    // A 4 x 3 grid of 7-unit tiles from (3, 2), well inside the canvas.
    ReliefTileList relief;
    relief.opacity = 0.55f;
    const float side = 7;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col)
        relief.tiles.push_back({tk::Rect(3 + col * side, 2 + row * side, side, side), tile});
    tk::canvas::Frame frame(key.size);
    frame.translate(key.offset);
    paint_basemap_ground(frame, world_basemap(), key, tk::Path{}, &relief);
    tk::DrawList list;
    list.push(tk::op::DrawGeometry{frame.into_geometry(), {}, tk::Rect(0, 0, key.size.width, key.size.height)});
    const tk::Snapshot shot = tk::render_list(list, key.size, tk::Color{1, 1, 1, 1});

    // Every pixel wholly inside the grid (one pixel in from its outer edge)
    // has the colour of a tile's middle.
    const auto px = [&](float world) { return world * c.zoom; };
    const int x0 = static_cast<int>(std::ceil(px(3) + c.offset.x)) + 1;
    const int x1 = static_cast<int>(std::floor(px(3 + 4 * side) + c.offset.x)) - 2;
    const int y0 = static_cast<int>(std::ceil(px(2) + c.offset.y)) + 1;
    const int y1 = static_cast<int>(std::floor(px(2 + 3 * side) + c.offset.y)) - 2;
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    const tk::Color inside = shot.pixel(static_cast<std::uint32_t>((x0 + x1) / 2), static_cast<std::uint32_t>((y0 + y1) / 2));
    int seams = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const tk::Color p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        const float d = std::max({std::abs(p.r - inside.r), std::abs(p.g - inside.g), std::abs(p.b - inside.b)});
        if (d > 1.5f / 255) {
          if (seams < 6) ADD_FAILURE() << x << "," << y << " " << p.r * 255 << " vs " << inside.r * 255 << " a " << p.a;
          ++seams;
        }
      }
    EXPECT_EQ(seams, 0);
  }
}

}  // namespace
}  // namespace corvane::ui
