// The coasts' waterlines over the flat sea, drawn as opaque segments of the
// blended colours, paint what the translucent strokes along the coast
// painted but at the bends: Europe at zoom 4 rendered both ways, pixel by
// pixel (both PNGs are kept in the gallery's basemap folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "../../../gallery/gallery_support.hpp"
#include "gui/views/map/basemap/paint.hpp"
#include "tk/image_decode.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

tk::Snapshot rendered_halo(tk::canvas::Frame frame, tk::Size size) {
  tk::DrawList list;
  list.push(tk::op::DrawGeometry{frame.into_geometry(), {}, tk::Rect(0, 0, size.width, size.height)});
  return tk::render_list(list, size, tk::Color{1, 1, 1, 1});
}

TEST(WaterlineHalo, OpaqueSegmentsPaintWhatTheTranslucentStrokesPaint) {
  BaseLayerKey key;
  key.size = {640, 400};
  key.zoom = 4;
  key.offset = {-4000, -650};  // from the North Sea to the Adriatic
  key.waterlines = true;
  // The land is left out, so both sides of each halo show.
  tk::canvas::Frame drawn(key.size);
  drawn.translate(key.offset);
  paint_basemap_ground(drawn, world_basemap(), key, tk::Path{}, nullptr);

  tk::canvas::Frame reference(key.size);
  reference.translate(key.offset);
  reference.fill_rectangle({-key.offset.x, -key.offset.y}, key.size, map_palette::sea);
  // The coast as the strokes drew it: one translucent path a colour, the
  // wide line's mitred joins reaching past the bends.
  const tk::Path coast = build_ring_path(world_basemap().countries, key.zoom, key_world_view(key), 8.0f, 4.0f);
  tk::Color wide = map_palette::waterline, thin = map_palette::waterline;
  wide.a = 0.14f;
  thin.a = 0.30f;
  reference.stroke(coast, tk::Stroke{}.with_color(wide).with_width(6.0f));
  reference.stroke(coast, tk::Stroke{}.with_color(thin).with_width(1.8f));

  const tk::Snapshot a = rendered_halo(std::move(drawn), key.size);
  const tk::Snapshot b = rendered_halo(std::move(reference), key.size);
  const std::filesystem::path dir = gallery::gallery_dir() / "basemap";
  std::filesystem::create_directories(dir);
  tk::write_rgba_image({a.width, a.height, a.rgba}, dir / "waterlines-segments.png", "png");
  tk::write_rgba_image({b.width, b.height, b.rgba}, dir / "waterlines-translucent.png", "png");
  std::size_t halo = 0, off = 0, far_off = 0;
  for (std::uint32_t y = 0; y < 400; ++y)
    for (std::uint32_t x = 0; x < 640; ++x) {
      const tk::Color p = a.pixel(x, y), q = b.pixel(x, y);
      const tk::Color s = map_palette::sea;
      if (std::max({std::abs(q.r - s.r), std::abs(q.g - s.g), std::abs(q.b - s.b)}) > 4.0f / 255) ++halo;
      const float d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      if (d > 3.0f / 255) ++off;
      if (d > 12.0f / 255) ++far_off;
    }
  ASSERT_GT(halo, 5000u) << "the view holds coasts";
  // The colours are the same; the square ends differ from the mitred joins
  // at the bends (the miters' spikes are gone), and where two segments'
  // soft edges overlap the opaque colour covers a little more.
  EXPECT_LT(off, halo / 4) << off << " of " << halo;
  EXPECT_LT(far_off, halo / 20) << far_off << " of " << halo;
}

}  // namespace
}  // namespace corvane::ui
