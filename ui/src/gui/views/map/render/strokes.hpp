#pragma once
// The lines of where persons went: routes as bowed curves from place to
// place with an arrowhead in each segment, greyed and thinned as they age
// during playback; without routes the persons' straight trails.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/views/map/render/context.hpp"
#include "gui/views/map/render/links.hpp"
#include "gui/views/map/render/trail_raster.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The persons' trails: a pen this wide, in this colour at the alpha below.
inline constexpr float kPersonLineWidth = 1.4f;
inline constexpr tk::Color kPersonLineColor{0.30f, 0.45f, 0.70f, 0.55f};
// A trail's alpha: 0.55, faded by the years since the line's year during
// playback (unless its person is highlighted), a sixth of it while another
// person is highlighted.
float person_line_alpha(const MapCanvas& canvas, const std::optional<std::string>& highlighted,
                        const PersonLine& line);

// The kept trails whose box meets the area (grown as for drawing), with
// their alphas.
std::vector<TrailInk> person_line_inks(const MapPaintContext& ctx, const KeptTrails& kept,
                                       const TrailRasterArea& area);
// How far the inks' pieces run within the painter's view, each counted up
// to the view's diagonal.
double visible_trail_length(const MapPaintContext& ctx, const KeptTrails& kept, const std::vector<TrailInk>& inks);

// The canvas's kept trails, built afresh when its layout, the lines' points,
// the zoom or the world's wrapping differ from those they were built for.
std::shared_ptr<const KeptTrails> kept_trails(const MapCanvas& canvas);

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
