#pragma once
// The persons' trails painted by the map itself into a picture, for views
// where thousands of them cross the canvas: the painter strokes each
// antialiased translucent line through its general outline filler, at a
// cost many times that of blending the pixels the lines touch, which is
// all the picture does, in the painter's own arithmetic.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/render/links.hpp"
#include "tk/image.hpp"

namespace corvane::ui {

// The persons' trails at one zoom: for each line of two points or more its
// wrapped box in the world, and its straight pieces in canvas pixels
// (points × zoom, unwrapped, cut at the world's seams), as the painter
// strokes them.
struct KeptTrails {
  struct Trail {
    std::size_t line = 0;  // in the layout's person lines
    WrappedBox box;
    std::uint32_t first = 0, end = 0;  // its pieces
  };
  // Held so that no later layout can take its address.
  std::shared_ptr<const MapLayout> layout;
  std::uint64_t fingerprint = 0;
  // Unique to each build, for what was drawn from them.
  std::uint64_t serial = 0;
  float zoom = 0, period = 0;
  std::vector<Trail> trails;
  std::vector<std::pair<tk::Point, tk::Point>> pieces;
};

// Where the picture lies: its pixel (0, 0) has its top left corner at
// (left, top) in the pieces' coordinates (world × zoom).
struct TrailRasterArea {
  double left = 0, top = 0;
  int width = 0, height = 0;
};

// A trail to paint: its index in the kept trails and its alpha.
struct TrailInk {
  std::uint32_t trail = 0;
  float alpha = 0;
};

// Pixels [left, right) x [top, bottom) of a picture, clipped to it.
struct TrailRasterWindow {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool holds(const TrailRasterWindow& o) const {
    return left <= o.left && top <= o.top && o.right <= right && o.bottom <= bottom;
  }
};

// A picture of the trails, kept for the canvas pixels it covers: its
// corner's column and row counted from the pixel the world's origin lies
// in, that origin's phase within its pixel, and what it was painted for.
// Only its `painted` part holds the trails: the view it was made for
// first, its margin as pans uncover it.
struct TrailPicture {
  std::uint64_t key = 0;
  double phase_x = 0, phase_y = 0;
  std::int64_t column = 0, row = 0;
  int width = 0, height = 0;
  // What the rest is painted from, and its pixels so far (let go once it
  // is painted whole, when the image holds them).
  std::shared_ptr<const KeptTrails> kept;
  std::vector<TrailInk> inks;
  std::vector<std::uint8_t> rgba;
  TrailRasterWindow painted;
  tk::ImageHandle image;
};

// Straight RGBA pixels, rows top to bottom, of the trails blended one
// after the other in the inks' order over nothing, each at its alpha in
// the colour, in the painter's byte arithmetic: a trail covers a pixel
// once (its pieces' shares summed, at most all of it), a piece `width`
// wide with flat ends covering each pixel by the share of its square the
// piece's rectangle takes. The colour's own alpha is not used. Where all
// the trails have one alpha, only the alpha is blended, and a covered
// pixel holds that alpha's colour made straight.
std::vector<std::uint8_t> raster_trails(const KeptTrails& kept, const std::vector<TrailInk>& inks,
                                        const TrailRasterArea& area, float width, tk::Color color);

// The same pixels as raster_trails gives, of the window only, written into
// `rgba` (the whole area's, grown to it if smaller); the rest is left as it
// is. A pixel does not depend on the window it was painted in.
void raster_trails_into(const KeptTrails& kept, const std::vector<TrailInk>& inks, const TrailRasterArea& area,
                        const TrailRasterWindow& window, float width, tk::Color color, std::vector<std::uint8_t>& rgba);

}  // namespace corvane::ui
