// A kept layer laid over only its ink rectangle paints exactly the pixels
// the whole-canvas layer paints, wherever the canvas sits in the window.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/views/map/render/crop.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

// Records a drawing into a canvas-sized frame, renders it once as a whole layer and once through
// crop_kept_layer, and compares the two snapshots byte by byte. crop_layer_of makes the kept
// layer, and crop_render lays it over coloured ground in a 500 by 400 window at a given offset and
// scale. The second test covers layers that must come back as the very same pointer.
constexpr tk::Size kCropCanvas{400, 300};

tk::Geometry crop_layer_of(const std::function<void(tk::canvas::Frame&)>& paint) {
  tk::canvas::Frame frame(kCropCanvas);
  paint(frame);
  // The frame's list is copied so that the layer size can be set on it; that size marks the list
  // as a kept layer of the whole canvas.
  auto list = std::make_shared<tk::DrawList>(frame.list());
  list->layer = kCropCanvas;
  return list;
}

tk::Snapshot crop_render(const tk::Geometry& g, tk::Vector at, float scale) {
  tk::DrawList list;
  // The map's land beneath, then the layer where the toolkit puts a canvas.
  tk::canvas::Frame ground({500, 400});
  ground.fill_rectangle({0, 0}, {500, 400}, tk::Color{0.85f, 0.8f, 0.7f, 1});
  ground.fill(tk::Path::make_circle({200, 150}, 90), tk::Color{0.3f, 0.5f, 0.8f, 1});
  list.push(tk::op::DrawGeometry{ground.into_geometry(), {}, tk::Rect(0, 0, 500, 400)});
  // Whole and cropped layers get the same canvas-sized bounds, so a cropped one has to bring its
  // ink to the right spot by itself. At offset 37,51 the canvas ends at 437,351, still inside the
  // window.
  list.push(tk::op::DrawGeometry{g, at, tk::Rect(at.x, at.y, kCropCanvas.width, kCropCanvas.height)});
  return tk::render_list(list, {500, 400}, tk::Color{1, 1, 1, 1}, scale);
}

tk::Stroke crop_stroke(tk::Color c, float w, std::vector<float> dash = {}) {
  tk::Stroke s;
  s.color = c;
  s.width = w;
  s.dash = std::move(dash);
  return s;
}

void crop_text(tk::canvas::Frame& f, std::string content, tk::Point at, tk::Alignment x, tk::Alignment y) {
  tk::canvas::Text t;
  t.content = std::move(content);
  t.position = at;
  t.size = 11;
  t.color = tk::Color{0.14f, 0.12f, 0.1f, 1};
  t.align_x = x;
  t.align_y = y;
  f.fill_text(std::move(t));
}

TEST(MapLayerCrop, TheCroppedLayerPaintsTheSamePixels) {
  struct Case {
    const char* what;
    std::function<void(tk::canvas::Frame&)> paint;
    bool cropped;  // smaller than the canvas
  } cases[] = {
      {"a route with a far bend, its arrowhead and a pin",
       [](tk::canvas::Frame& f) {
         // The fractional offset puts the ink's edges between pixels, where a rectangle rounded
         // the wrong way would cut off a blended edge.
         f.translate({130.25f, 90.5f});
         tk::Path p;
         p.move_to({0, 0});
         // The control points pull the curve above its start and below its end: at a tenth of the
         // way y is about -6. Bounds taken from the end points alone would lose that ink.
         p.bezier_to({60, -40}, {20, 120}, {90, 80});
         f.stroke(p, crop_stroke({0.9f, 0.45f, 0.2f, 0.95f}, 2.6f));
         f.stroke(p, crop_stroke({0.62f, 0.48f, 0.85f, 0.95f}, 1.6f, {8, 6}));
         tk::Path head;
         head.move_to({90, 80}).line_to({82, 70}).line_to({78, 78}).close();
         f.fill(head, tk::Color{0.9f, 0.45f, 0.2f, 0.95f});
         f.fill(tk::Path::make_circle({90, 80}, 4.5f), tk::Color{0.3f, 0.45f, 0.8f, 1});
         f.stroke(tk::Path::make_circle({90, 80}, 4.5f), crop_stroke({1, 1, 1, 1}, 1));
       },
       true},
      {"labels in every alignment",
       [](tk::canvas::Frame& f) {
         crop_text(f, "Nowy Sącz 70", {200, 150}, tk::Alignment::Center, tk::Alignment::Center);
         crop_text(f, "Dębica · 1864", {120, 60}, tk::Alignment::End, tk::Alignment::Start);
         crop_text(f, "Żółw", {260, 200}, tk::Alignment::Start, tk::Alignment::End);
         f.fill_rectangle({150, 170}, {80, 17}, tk::Color{1, 0.99f, 0.965f, 0.94f});
       },
       true},
      {"a scaled group",
       [](tk::canvas::Frame& f) {
         // The group's transform ends with the save: its line runs from 50,40 to 140,85 on the
         // canvas, while the circle after it is placed unscaled.
         f.with_save([](tk::canvas::Frame& g) {
           g.translate({50, 40});
           g.scale(1.5f);
           g.stroke(tk::Path::line({0, 0}, {60, 30}), crop_stroke({0.2f, 0.55f, 0.3f, 0.7f}, 1.3f));
         });
         f.fill(tk::Path::make_circle({210, 170}, 3.5f), tk::Color{0.8f, 0.2f, 0.2f, 0.35f});
       },
       true},
      {"ink past the canvas's right edge",
       [](tk::canvas::Frame& f) {
         // The line runs on to x 430 on a canvas 400 wide. The window is 500 wide, so a crop that
         // let the surplus through would show.
         f.stroke(tk::Path::line({300, 10}, {430, 120}), crop_stroke({0.1f, 0.1f, 0.1f, 1}, 2));
         crop_text(f, "edge", {398, 2}, tk::Alignment::Start, tk::Alignment::Start);
       },
       true},
      {"nothing", [](tk::canvas::Frame& f) { f.translate({10, 10}); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tk::Geometry layer = crop_layer_of(c.paint);
    const tk::Geometry cropped = crop_kept_layer(layer);
    ASSERT_TRUE(cropped);
    EXPECT_NE(cropped, layer);
    const auto ink = map_layer_ink_bounds(*layer, kCropCanvas);
    // The case without ink passes here too: no ink still gives a rectangle, and a missing one
    // means that the bounds can't be told.
    ASSERT_TRUE(ink);
    EXPECT_EQ(ink->width * ink->height < kCropCanvas.width * kCropCanvas.height, c.cropped);
    // Asked again for the same layer: the same stand-in, so its raster stays.
    EXPECT_EQ(crop_kept_layer(layer), cropped);
    for (const tk::Vector at : {tk::Vector{0, 0}, tk::Vector{37, 51}})
      for (const float scale : {1.0f, 2.0f}) {
        const tk::Snapshot a = crop_render(layer, at, scale), b = crop_render(cropped, at, scale);
        // Equal sizes are required first, because the loop below indexes both buffers by the
        // length of one.
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i) differ += a.rgba[i] != b.rgba[i];
        EXPECT_EQ(differ, 0u) << "at " << at.x << "," << at.y << " scale " << scale;
      }
  }
}

TEST(MapLayerCrop, WhatCannotBeBoundedIsLeftWhole) {
  const tk::Geometry rotated = crop_layer_of([](tk::canvas::Frame& f) {
    f.rotate(0.3f);
    f.fill(tk::Path::make_circle({10, 10}, 3), tk::Color{1, 0, 0, 1});
  });
  const tk::Geometry nested = crop_layer_of([](tk::canvas::Frame& f) {
    // Even an empty nested drawing leaves the layer without bounds.
    f.draw_geometry(std::make_shared<tk::DrawList>());
  });
  auto fractional = std::make_shared<tk::DrawList>(*nested);
  // The nested drawing is swapped for a plain circle, so the half pixel in the layer's width is
  // what keeps this one whole.
  fractional->ops().clear();
  fractional->push(tk::op::FillPath{tk::Path::make_circle({10, 10}, 3), tk::Color{1, 0, 0, 1}});
  fractional->layer = tk::Size{400.5f, 300};
  // Ink over most of the canvas: kept whole, its operations not copied.
  const tk::Geometry wide = crop_layer_of([](tk::canvas::Frame& f) {
    f.stroke(tk::Path::line({-30, 10}, {430, 290}), crop_stroke({0.1f, 0.1f, 0.1f, 1}, 2));
  });
  // Equality here is pointer equality: the layer handed in comes back itself, not a copy that
  // looks the same.
  for (const tk::Geometry& g : {rotated, nested, tk::Geometry(fractional), wide}) EXPECT_EQ(crop_kept_layer(g), g);
  EXPECT_TRUE(map_layer_ink_bounds(*wide, kCropCanvas));
  // Within the canvas the line's ink spans about 400 by 244 of 400 by 300, some 81 percent, so it
  // has bounds by default but none with 0.5 as the limit.
  EXPECT_FALSE(map_layer_ink_bounds(*wide, kCropCanvas, 0.5f));
  EXPECT_FALSE(map_layer_ink_bounds(*rotated, kCropCanvas));
  EXPECT_FALSE(map_layer_ink_bounds(*nested, kCropCanvas));
}

}  // namespace
}  // namespace corvane::ui
