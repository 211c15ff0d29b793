#pragma once
// The interactive map canvas: the program the toolkit drives for a map
// tab. It reports the stage, turns drags, wheel turns, clicks and right
// presses into messages, keeps the hover in its state and paints the map
// in layers: the base map, the overlay (links, strokes, pins, labels), the
// film's travelling segment and markers, and the hint or caption card.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/views/map/basemap/paint.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/render/context.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The base layer's key of the canvas at this size: what the base layer
// is drawn from, so a change of any of it draws the layer again.
BaseLayerKey base_map_key(const MapCanvas& canvas, float width, float height);
// Floats by value (a NaN never equals), stores by identity, years only
// where an era was found, the fade only with a second year.
bool base_map_key_equal(const BaseLayerKey& a, const BaseLayerKey& b);

// The layers of one frame, bottom first.
std::vector<tk::Geometry> draw_map_layers(const MapCanvas& canvas, const MapCanvasState& state,
                                          const tk::Theme& theme, tk::Rect bounds, tk::Cursor cursor);

// The painter context of one frame: the hovered event and the highlighted
// person under the cursor, the view transform, the theme's darkness.
MapPaintContext map_paint_context(const MapCanvas& canvas, const MapCanvasState& state, const tk::Theme& theme,
                                  tk::Rect bounds, tk::Cursor cursor);

// The overlay layer into a frame of the canvas size.
void draw_overlay(const MapPaintContext& ctx, tk::canvas::Frame& frame);

// The program; it keeps the record by value.
std::shared_ptr<const tk::canvas::Program> map_canvas_program(MapCanvas canvas);

}  // namespace corvane::ui
