#pragma once
// The round marks of the map: cluster bubbles, the places-only dots, one
// pin per place group with a badge counting its persons, or one dot per
// laid-out event coloured by route role or event kind.
#include "gui/views/map/render/context.hpp"
#include "gui/views/map/render/links.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// All into a frame translated by the view origin.
void draw_cluster_bubbles(tk::canvas::Frame& frame, const MapPaintContext& ctx);
void draw_place_dots(tk::canvas::Frame& frame, const MapPaintContext& ctx);
void draw_place_group_pins(tk::canvas::Frame& frame, const MapPaintContext& ctx);
void draw_person_pins(tk::canvas::Frame& frame, const MapPaintContext& ctx, const RouteStyleTable& roles);

// The film's markers: links being revealed, and the events (or place
// groups) popping in as the film reaches them, overshooting to 115 % with a
// widening halo. Into an untranslated frame of the canvas size.
void draw_playback_markers(tk::canvas::Frame& frame, const MapPaintContext& ctx);
// 1.15 × smooth(p / 0.6) up to 0.6, then settling back to 1.
float map_pop_scale(float p);

// A count badge at a pin's screen centre: its rectangle, max(chars × 5.5 + 8, 14) wide.
tk::Rect map_badge_rect(tk::Point centre, std::size_t count);
// The same on a canvas of those edges: left of the pin where the right edge
// would cut it, below it where the top edge would; none where it still
// would not lie wholly on the canvas.
std::optional<tk::Rect> map_badge_rect(tk::Point centre, std::size_t count, const std::optional<tk::Rect>& edges);
void draw_map_badge(tk::canvas::Frame& frame, tk::Point centre, std::size_t count,
                    const std::optional<tk::Rect>& edges = std::nullopt);

// The colour of an event kind (its group's, the user's own when set).
tk::Color map_kind_color(std::uint8_t kind);

}  // namespace corvane::ui
