// A large kept layer laid over the image by the painter itself, on two
// threads, against Qt's drawImage of the same layer: the same bytes, over a
// varied picture, at every placement it takes; what it leaves to Qt is
// left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tk/canvas.hpp"
#include "tk/direct_paint.hpp"
#include "tk/layer_blend.hpp"
#include "tk/render.hpp"

namespace {

constexpr tk::Size kLayerCanvas{800, 700};

// Pixels in runs as a map's layer has them: clear, opaque, and any alpha,
// runs of every length about the eight a vector step takes.
tk::ImageHandle layer_test_image(unsigned seed, std::uint32_t w, std::uint32_t h, bool opaque) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
  std::uniform_int_distribution<int> byte(0, 255), run(1, 19), kind(0, 2);
  std::size_t i = 0;
  while (i < std::size_t(w) * h) {
    const int k = opaque ? 1 : kind(rng);
    for (int n = run(rng); n > 0 && i < std::size_t(w) * h; --n, ++i) {
      for (int c = 0; c < 3; ++c) px[i * 4 + std::size_t(c)] = std::uint8_t(byte(rng));
      px[i * 4 + 3] = k == 0 ? 0 : k == 1 ? 255 : std::uint8_t(byte(rng));
    }
  }
  return tk::ImageHandle::from_rgba(w, h, std::move(px));
}

struct LayerCase {
  std::string name;
  tk::Size layer;
  tk::Vector at{0, 0};
  tk::Rect clip{0, 0, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  float scale = 1;
  bool own = true;
};

TEST(LayerBlend, ALargeLayerLaidOverByThePainterIsQtsPicture) {
  const std::vector<LayerCase> cases = {
      {"whole, at the corner", {640, 520}},
      {"partly off the canvas", {700, 600}, {137, -45}},
      {"off the left and the top", {660, 610}, {-91, -77}},
      {"clipped off the pixel grid", {600, 600}, {13, 21}, {50.3f, 40.7f, 400, 300}},
      {"an odd width, a second thread's rows", {517, 509}, {3, 160}},
      {"few rows left by the clip: one thread", {640, 520}, {0, 0}, {0, 100, 800, 90}},
      {"wholly outside the clip", {640, 520}, {0, 0}, {0, 600, 800, 50}},
      {"at half a pixel: Qt's", {640, 520}, {0.5f, 0}, {0, 0, 800, 700}, 1, false},
      {"at scale 2: Qt's", {400, 340}, {10, 10}, {0, 0, 400, 350}, 2, false},
      {"small: Qt's", {300, 300}, {20, 30}, {0, 0, 800, 700}, 1, false},
  };
  unsigned seed = 7;
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lw = std::uint32_t(c.layer.width * c.scale), lh = std::uint32_t(c.layer.height * c.scale);
    const tk::ImageHandle under = layer_test_image(seed++, 800, 700, true);
    const tk::ImageHandle picture = layer_test_image(seed++, lw, lh, false);
    tk::canvas::Cache cache;
    const tk::Geometry layer = cache.draw(c.layer, [&](tk::canvas::Frame& f) {
      f.draw_image(picture, tk::Rect(0, 0, c.layer.width, c.layer.height));
      f.fill_rectangle({c.layer.width * 0.25f, 3}, {c.layer.width * 0.5f, 40}, tk::Fill(tk::Background(tk::Color{0.2f, 0.4f, 0.6f, 0.5f})));
    });
    tk::DrawList list;
    list.push(tk::op::Image{under, tk::Rect(0, 0, kLayerCanvas.width, kLayerCanvas.height), {}});
    list.push(tk::op::DrawGeometry{layer, c.at, c.clip});
    const bool was = tk::set_direct_paint(true);
    const std::uint64_t before = tk::painted_own_layers();
    const tk::Snapshot own = tk::render_list(list, kLayerCanvas, tk::Color{1, 1, 1, 1}, c.scale);
    EXPECT_EQ(tk::painted_own_layers() > before, c.own);
    tk::set_direct_paint(false);
    const tk::Snapshot qt = tk::render_list(list, kLayerCanvas, tk::Color{1, 1, 1, 1}, c.scale);
    tk::set_direct_paint(was);
    ASSERT_EQ(own.rgba.size(), qt.rgba.size());
    std::size_t differing = 0, first = own.rgba.size();
    for (std::size_t i = 0; i < own.rgba.size(); ++i)
      if (own.rgba[i] != qt.rgba[i]) {
        ++differing;
        first = std::min(first, i);
      }
    EXPECT_EQ(differing, 0u) << "first at pixel " << first / 4 << " of a row of " << own.width;
  }
}

// A kept surface repainted: where the frame starts with an opaque fill or
// layer over all of it, the surface is not cleared first, and what it held
// must not show. Each frame is painted over an unrelated picture and
// compared with the same frame painted on a fresh white image.
struct SurfaceCase {
  std::string name;
  float scale = 1;
  // The first drawing: a sea rectangle, or (when `layer`) a kept layer that
  // starts with it, at `at` inside `clip`.
  tk::Rect sea;
  tk::Color sea_color{0.27f, 0.45f, 0.61f, 1};
  bool layer = false;
  tk::Vector at{0, 0};
  tk::Rect clip{0, 0, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  tk::Vector before{0, 0};  // a translation ahead of it
};

TEST(LayerBlend, AnUnclearedSurfaceShowsNothingOfItsLastFrame) {
  constexpr tk::Size size{640, 480};
  const tk::Color half_sea{0.27f, 0.45f, 0.61f, 0.5f};
  const std::vector<SurfaceCase> cases = {
      {"an opaque rectangle over all", 1, {0, 0, 640, 480}},
      {"an opaque rectangle beyond every edge", 1, {-3, -2, 650, 490}},
      {"a rectangle a pixel short", 1, {0, 0, 639, 480}},
      {"a rectangle half a pixel short", 1, {0, 0, 640, 479.5f}},
      {"a translucent rectangle over all", 1, {0, 0, 640, 480}, half_sea},
      {"a rectangle moved off the corner", 1, {0, 0, 640, 480}, {0.27f, 0.45f, 0.61f, 1}, false, {}, {}, {4, 0}},
      {"an opaque rectangle at scale 2", 2, {0, 0, 640, 480}},
      {"an opaque layer over all", 1, {0, 0, 640, 480}, {0.27f, 0.45f, 0.61f, 1}, true},
      {"an opaque layer clipped to all", 1, {0, 0, 640, 480}, {0.27f, 0.45f, 0.61f, 1}, true, {}, {0, 0, 640, 480}},
      {"an opaque layer clipped short", 1, {0, 0, 640, 480}, {0.27f, 0.45f, 0.61f, 1}, true, {}, {0, 0, 640, 470}},
      {"an opaque layer at half a pixel", 1, {0, 0, 640, 480}, {0.27f, 0.45f, 0.61f, 1}, true, {0.5f, 0}},
      {"an opaque layer moved in", 1, {0, 0, 640, 480}, {0.27f, 0.45f, 0.61f, 1}, true, {0, 0}, {0, 0, 1e9f, 1e9f}, {0, 6}},
      {"a layer whose sea is short", 1, {0, 0, 600, 480}, {0.27f, 0.45f, 0.61f, 1}, true},
      {"a layer whose sea is translucent", 1, {0, 0, 640, 480}, half_sea, true},
      {"an opaque layer at scale 2", 2, {0, 0, 640, 480}, {0.27f, 0.45f, 0.61f, 1}, true},
      {"an opaque layer at scale 1.5", 1.5f, {0, 0, 640, 480}, {0.27f, 0.45f, 0.61f, 1}, true},
  };
  unsigned seed = 41;
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    tk::canvas::Cache cache;  // one per case: a cache keeps its first layer of a size
    const auto pw = std::uint32_t(size.width * c.scale), ph = std::uint32_t(size.height * c.scale);
    const tk::ImageHandle last = layer_test_image(seed++, pw, ph, false);
    const tk::ImageHandle land = layer_test_image(seed++, 300, 200, false);
    const auto draw_sea = [&](tk::canvas::Frame& f) {
      f.fill_rectangle({c.sea.x, c.sea.y}, {c.sea.width, c.sea.height}, tk::Fill(tk::Background(c.sea_color)));
      f.draw_image(land, tk::Rect(40, 30, 300, 200));
    };
    tk::DrawList list;
    if (c.before.x != 0 || c.before.y != 0) list.push(tk::op::Translate{c.before});
    if (c.layer) {
      list.push(tk::op::DrawGeometry{cache.draw(size, draw_sea), c.at, c.clip});
    } else {
      tk::canvas::Frame frame(size);
      draw_sea(frame);
      for (const tk::DrawOp& o : frame.list().ops()) list.push(o);
    }
    tk::DrawList last_frame;
    last_frame.push(tk::op::Image{last, tk::Rect(0, 0, size.width, size.height), {}});
    tk::Surface surface(size, c.scale);
    surface.paint(last_frame, tk::Color{0, 0, 0, 0});
    surface.paint(list, tk::Color{1, 1, 1, 1});
    const tk::Snapshot kept = surface.snapshot();
    const tk::Snapshot fresh = tk::render_list(list, size, tk::Color{1, 1, 1, 1}, c.scale);
    ASSERT_EQ(kept.rgba.size(), fresh.rgba.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < kept.rgba.size(); ++i) differing += kept.rgba[i] != fresh.rgba[i];
    EXPECT_EQ(differing, 0u);
  }
}

// Pictures shown at their device size and an opacity (a map's relief
// tiles, each clipped to its rectangle) are blended by the painter itself:
// Qt's bytes, over a varied picture, at every opacity a map uses and
// others, wherever they lie; what it leaves to Qt is left.
TEST(LayerBlend, APictureAtAnOpacityIsQtsPicture) {
  struct FadeCase {
    std::string name;
    tk::Size size;
    tk::Rect at;
    float opacity;
    std::optional<tk::Rect> clip = std::nullopt;
    tk::Vector translate{0, 0};
    float scale = 1;
    tk::Radius radius{};
    bool own = true;
  };
  const std::vector<FadeCase> cases = {
      {"a tile at zoom 4", {256, 256}, {40, 30, 125, 125}, 0.55f, tk::Rect(40, 30, 125, 125)},
      {"a tile a pixel wider", {256, 256}, {165, 30, 126, 125}, 0.55f, tk::Rect(165, 30, 126, 125)},
      {"at zoom 10", {256, 256}, {10, 200, 250, 250}, 0.40f},
      {"at zoom 16", {256, 256}, {300, 100, 256, 256}, 0.25f},
      {"at its own size", {180, 140}, {13, 17, 180, 140}, 0.7f},
      {"enlarged", {64, 64}, {100, 100, 301, 157}, 0.55f},
      {"partly off the canvas", {256, 256}, {-61, 480, 200, 200}, 0.55f},
      {"clipped off the pixel grid", {256, 256}, {50, 60, 300, 280}, 0.55f, tk::Rect(80.3f, 70.6f, 200.2f, 150.5f)},
      {"moved by whole pixels", {256, 256}, {20, 20, 125, 125}, 0.31f, std::nullopt, {17, -6}},
      {"at scale 2", {256, 256}, {20, 20, 125, 125}, 0.55f, std::nullopt, {0, 0}, 2},
      {"nearly opaque", {120, 90}, {5, 5, 120, 90}, 0.999f},
      {"nearly clear", {120, 90}, {5, 5, 120, 90}, 0.004f},
      {"wholly outside the clip", {120, 90}, {5, 5, 120, 90}, 0.5f, tk::Rect(400, 400, 50, 50)},
      {"opaque: Qt's", {256, 256}, {40, 30, 125, 125}, 1.0f, std::nullopt, {0, 0}, 1, {}, false},
      {"clear: Qt's", {256, 256}, {40, 30, 125, 125}, 0.001f, std::nullopt, {0, 0}, 1, {}, false},
      {"rounded corners: Qt's", {256, 256}, {40, 30, 125, 125}, 0.55f, std::nullopt, {0, 0}, 1, tk::Radius(12), false},
      {"moved by half a pixel", {256, 256}, {40, 30, 125, 125}, 0.55f, std::nullopt, {0.5f, 0.25f}},
  };
  unsigned seed = 71;
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cw = std::uint32_t(kLayerCanvas.width * c.scale), ch = std::uint32_t(kLayerCanvas.height * c.scale);
    const tk::ImageHandle under = layer_test_image(seed++, cw, ch, true);
    const tk::ImageHandle picture =
        layer_test_image(seed++, std::uint32_t(c.size.width), std::uint32_t(c.size.height), false);
    tk::canvas::Frame frame(kLayerCanvas);
    frame.draw_image(under, tk::Rect(0, 0, kLayerCanvas.width, kLayerCanvas.height));
    auto body = [&](tk::canvas::Frame& f) {
      f.translate(c.translate);
      f.draw_image(picture, c.at, c.radius, c.opacity);
    };
    if (c.clip) frame.with_clip(*c.clip, body);
    else frame.with_save(body);
    const bool was = tk::set_direct_paint(true);
    const std::uint64_t before = tk::painted_own_translucent_images();
    const tk::Snapshot own = tk::render_list(frame.list(), kLayerCanvas, tk::Color{1, 1, 1, 1}, c.scale);
    EXPECT_EQ(tk::painted_own_translucent_images() > before, c.own);
    tk::set_direct_paint(false);
    const tk::Snapshot qt = tk::render_list(frame.list(), kLayerCanvas, tk::Color{1, 1, 1, 1}, c.scale);
    tk::set_direct_paint(was);
    ASSERT_EQ(own.rgba.size(), qt.rgba.size());
    std::size_t differing = 0, first = own.rgba.size();
    for (std::size_t i = 0; i < own.rgba.size(); ++i)
      if (own.rgba[i] != qt.rgba[i]) {
        ++differing;
        first = std::min(first, i);
      }
    EXPECT_EQ(differing, 0u) << "first at pixel " << first / 4 % own.width << ", " << first / 4 / own.width;
  }
}

// Many pictures at an opacity, each in a clip of its rectangle, one after
// another (a map's relief tiles), are blended as one batch on two threads:
// Qt's bytes where the tiles meet edge to edge, where they overlap (each
// over the one before), where a tile Qt draws interrupts the run, and
// where the batch is too small to be shared.
TEST(LayerBlend, RunsOfPicturesAtAnOpacityAreQtsPicture) {
  struct TileRun {
    std::string name;
    int columns, rows;
    float side, step;  // the tiles' size and their distance
    float opacity;
    tk::Vector origin{-37, -21};
    int opaque_at = -1;  // this tile at full opacity
    std::optional<tk::Rect> clip = std::nullopt;
  };
  const std::vector<TileRun> cases = {
      {"edge to edge, as at zoom 4", 7, 6, 125, 125, 0.55f},
      {"overlapping", 6, 5, 150, 131, 0.40f},
      {"interrupted by an opaque tile", 7, 6, 125, 125, 0.25f, {-37, -21}, 17},
      {"a few rows of small tiles: one thread", 6, 1, 40, 41, 0.55f, {10, 10}},
      {"under a clip off the pixel grid", 7, 6, 125, 125, 0.55f, {-37, -21}, -1, tk::Rect(33.5f, 41.25f, 610, 500)},
  };
  unsigned seed = 131;
  for (const TileRun& c : cases) {
    SCOPED_TRACE(c.name);
    const tk::ImageHandle under = layer_test_image(seed++, 800, 700, true);
    std::vector<tk::ImageHandle> pictures;
    for (int i = 0; i < 3; ++i) pictures.push_back(layer_test_image(seed++, 256, 256, false));
    tk::canvas::Frame frame(kLayerCanvas);
    frame.draw_image(under, tk::Rect(0, 0, kLayerCanvas.width, kLayerCanvas.height));
    auto body = [&](tk::canvas::Frame& f) {
      for (int k = 0; k < c.columns * c.rows; ++k) {
        const tk::Rect at(c.origin.x + c.step * float(k % c.columns), c.origin.y + c.step * float(k / c.columns), c.side,
                          c.side);
        f.with_clip(at, [&](tk::canvas::Frame& g) {
          g.draw_image(pictures[std::size_t(k) % pictures.size()], at, {}, k == c.opaque_at ? 1.0f : c.opacity);
        });
      }
    };
    if (c.clip) frame.with_clip(*c.clip, body);
    else frame.with_save(body);
    const bool was = tk::set_direct_paint(true);
    const std::uint64_t before = tk::painted_own_translucent_images();
    const tk::Snapshot own = tk::render_list(frame.list(), kLayerCanvas, tk::Color{1, 1, 1, 1});
    EXPECT_EQ(tk::painted_own_translucent_images() - before,
              std::uint64_t(c.columns * c.rows - (c.opaque_at >= 0 ? 1 : 0)));
    tk::set_direct_paint(false);
    const tk::Snapshot qt = tk::render_list(frame.list(), kLayerCanvas, tk::Color{1, 1, 1, 1});
    tk::set_direct_paint(was);
    ASSERT_EQ(own.rgba.size(), qt.rgba.size());
    std::size_t differing = 0, first = own.rgba.size();
    for (std::size_t i = 0; i < own.rgba.size(); ++i)
      if (own.rgba[i] != qt.rgba[i]) {
        ++differing;
        first = std::min(first, i);
      }
    EXPECT_EQ(differing, 0u) << "first at pixel " << first / 4 % own.width << ", " << first / 4 / own.width;
  }
}

}  // namespace
