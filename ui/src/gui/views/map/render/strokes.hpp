#pragma once
// The lines of where persons went: routes as bowed curves from place to
// place with an arrowhead in each segment, greyed and thinned as they age
// during playback; without routes the persons' straight trails.
#include "gui/views/map/render/context.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// Into a frame translated by the view origin.
void draw_strokes(tk::canvas::Frame& frame, const MapPaintContext& ctx);

// The film's travelling segments: each leg's route segment drawn up to its
// progress, with an arrowhead at the moving head; into an untranslated frame.
void draw_travelling_segment(tk::canvas::Frame& frame, const MapPaintContext& ctx);

// The smallest revealed point count of a person's route: its length
// without playback, else one past the smallest route point the film's
// legs of that person have reached.
std::size_t route_revealed_length(const MapCanvas& canvas, const MapRoute& route);

}  // namespace corvane::ui
