#pragma once
// A kept canvas layer rastered and laid over only the part of the canvas
// it draws on: the toolkit rasters a kept layer at the canvas's full size
// and lays all of it over what is beneath in every frame, while the map's
// overlay or a caption covers a small part of it.
#include <optional>

#include "tk/canvas.hpp"

namespace corvane::ui {

// The smallest whole-pixel rectangle of the canvas outside which the list
// surely paints nothing (strokes, antialiasing and glyph overhang
// allowed for); none when the list holds what it cannot bound (rotations,
// quads, nested geometry, text of several lines). Empty when it draws
// nothing inside the canvas. With `give_up_share` below 1, none as soon as
// the rectangle covers more than that share of the canvas.
std::optional<tk::Rect> map_layer_ink_bounds(const tk::DrawList& list, tk::Size canvas, float give_up_share = 1);

// The kept layer's stand-in: its ink rectangle as a kept layer of its own,
// placed there; the same pixels, since the rectangle lies on whole pixels.
// The stand-in is remembered while the layer lives, so a layer kept by its
// cache keeps its stand-in (and raster) too. The layer itself when it
// cannot be bounded, covers more than half the canvas (a copy of its
// operations would then cost more than it saves) or the canvas is not a
// whole number of pixels.
tk::Geometry crop_kept_layer(const tk::Geometry& layer);

}  // namespace corvane::ui
