#pragma once
// The persons' trails painted by the map itself into a picture, for views
// where thousands of them cross the canvas: the painter strokes each
// antialiased translucent line on its own at a cost that grows with every
// pixel it touches, while the trails share one colour, so the picture only
// needs, per pixel, how much light all of them together let through.
#include <cstdint>
#include <vector>

#include "gui/views/map/render/strokes.hpp"
#include "tk/image.hpp"

namespace corvane::ui {

// Where the picture lies: its pixel (0, 0) has its top left corner at
// (left, top) in the pieces' coordinates (world × zoom).
struct TrailRasterArea {
  double left = 0, top = 0;
  int width = 0, height = 0;
};

// A picture of the trails, kept for the canvas pixels it covers: its
// corner's column and row counted from the pixel the world's origin lies
// in, that origin's phase within its pixel, and what it was painted for.
struct TrailPicture {
  std::uint64_t key = 0;
  double phase_x = 0, phase_y = 0;
  std::int64_t column = 0, row = 0;
  int width = 0, height = 0;
  tk::ImageHandle image;
};

// A trail to paint: its index in the kept trails and its alpha.
struct TrailInk {
  std::uint32_t trail = 0;
  float alpha = 0;
};

// Straight RGBA pixels, rows top to bottom, of the trails blended one
// after the other in the inks' order over nothing, each at its alpha in
// the colour, in the painter's byte arithmetic: a trail covers a pixel
// once (its pieces' shares summed, at most all of it), a piece `width`
// wide with flat ends covering each pixel by the share of its square the
// piece's rectangle takes. The colour's own alpha is not used.
std::vector<std::uint8_t> raster_trails(const KeptTrails& kept, const std::vector<TrailInk>& inks,
                                        const TrailRasterArea& area, float width, tk::Color color);

}  // namespace corvane::ui
