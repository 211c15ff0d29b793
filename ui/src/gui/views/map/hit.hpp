#pragma once
// What lies under a point of the map canvas (points relative to the
// canvas's top-left corner). Every radius is a fixed number of pixels
// divided by the zoom, so hit areas keep their size on screen.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "gui/views/map/canvas.hpp"

namespace corvane::ui {

// The laid-out event under P. With place grouping: the one event of a
// place group with a single fan row (several are reached through the fan).
// Otherwise among the revealed events within 7 / z of P's world point, the
// highest index whose distance is at most the nearest's + 3.5 / z (the one
// drawn on top).
std::optional<std::size_t> hit_laid_out_event(const MapCanvas& canvas, tk::Point p, tk::Size size);
// The drawn overlay element under P for the editor's select tool, as its
// element id (its index in the overlay list), within r = 7 / z of P's
// world point, first that finds one: the nearest point of interest, the
// nearest river (distance to its segments), the first country, then the
// first land whose ring holds the point (even-odd); earlier on ties.
std::optional<std::uint64_t> hit_overlay_shape(const MapCanvas& canvas, tk::Point p, tk::Size size);
// The current place group within 9.5 / z nearest to P; none without place grouping.
std::optional<MapPlaceGroup> hit_place_group(const MapCanvas& canvas, tk::Point p, tk::Size size);
// The nearest entry of `placed_places` within 7 / z; the earlier on ties.
std::optional<std::size_t> hit_place_dot(const MapCanvas& canvas, tk::Point p, tk::Size size);
// The nearest of the layout's places within 7 / z; the earlier on ties.
std::optional<std::size_t> nearest_place(const MapCanvas& canvas, tk::Point p, tk::Size size);
// The event under the cursor unless clusters are shown or the cursor is
// outside the bounds.
std::optional<std::size_t> hover_target_unless_clustered(const MapCanvas& canvas, tk::Cursor cursor, tk::Rect bounds);
// The person the pins and strokes highlight: the one of the fan row under
// the cursor, else of the event under it, else the pinned person.
std::optional<std::string> pick_highlighted_person(const MapCanvas& canvas, const std::optional<MapPlaceKey>& target,
                                                   tk::Rect bounds, tk::Cursor cursor);
// The same with the event under the cursor already known
// (hover_target_unless_clustered's answer).
std::optional<std::string> pick_highlighted_person(const MapCanvas& canvas, const std::optional<MapPlaceKey>& target,
                                                   tk::Rect bounds, tk::Cursor cursor,
                                                   std::optional<std::size_t> hovered);

}  // namespace corvane::ui
