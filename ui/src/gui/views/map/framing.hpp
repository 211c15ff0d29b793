#pragma once
// The camera setting that shows a group of map points as large as possible
// in the film frame (770 × 504 pixels), fitting the 5 %–95 % quantile range
// on each axis so that one far-away event does not shrink the picture.
#include "gui/views/map/layout.hpp"

namespace corvane::ui {

struct Framing {
  float zoom = 2.5f;
  float pan_x = 0;
  float pan_y = 0;
  bool operator==(const Framing&) const = default;
};

// The laid events of a layout; zoom 2.5 and pan 0 when it has none.
Framing framing_of_layout(const MapLayout& layout);
// The laid events of a layout fitted into a canvas of `viewport` size
// (pan relative to the canvas centre, as the map view keeps it), leaving a
// rim round the events for what is drawn beside a pin (place names below
// it, person labels to its right, the rows of a fan on both sides): the
// 5 %–95 % range fills the inner part, and the whole range of the events
// is kept on the canvas where that needs no more than half the zoom. A
// range narrower than some 5 degrees is framed as that wide.
// Zoom 2.5 and pan 0 when the layout has none or the viewport is empty.
Framing framing_in_canvas(const MapLayout& layout, float viewport_w, float viewport_h);
// A latitude/longitude box (min lat, max lat, min lon, max lon) in a world
// of the given size, centred in a frame of `centre` size.
Framing framing_of_box(double min_lat, double max_lat, double min_lon, double max_lon, float world_w, float world_h,
                       float centre_w, float centre_h);

}  // namespace corvane::ui
