#pragma once
// The names on the map canvas: which labels of two lists, and which names
// of the cities, are shown, by the label order and a greedy rule that
// keeps boxes 2 px apart, placed once per zoom step and kept in the
// basemap's placement cache, then drawn where they lie wholly inside the
// view.
#include <cstdint>
#include <span>
#include <vector>

#include "gui/views/map/basemap/paint.hpp"

namespace corvane::ui {

// How many of 0, 1.5, 2, 3, 4, 6, 8, 12, 20, 25, 40 the zoom reaches.
std::uint64_t label_zoom_band(float zoom);
// floor(4 log2(max(zoom, 0.001))), saturated; NaN gives 0.
std::int32_t label_scale_step(float zoom);
// A 64-bit hash of the labels' names, positions, angles, kinds and tiers.
std::uint64_t label_list_hash(std::span<const MapLabel> labels);

// The city tiers shown at a zoom: 1 below 3, 3 below 8, 6 below 25, then 10.
std::uint8_t city_tier_limit(float zoom);

// The placed indices (A's first, then B's after A's length), cached. The
// cities of the zoom's tiers share the one collision test: after the
// country, ocean and sea names, their dots, then their names (right of the
// dot, else left), then the land and river names; each city shown is one
// index past A's and B's (which city, and how it was placed).
std::vector<std::uint32_t> place_map_labels(PlacementCache& cache, std::span<const MapLabel> a,
                                            std::span<const MapLabel> b, float zoom,
                                            std::span<const CityLabel> cities = {});

// Kind-0 labels take alpha A, the others alpha B; an alpha of 0 draws
// nothing but the labels still take their room. The cities placed with
// them are drawn after the names when `draw_cities` is set: every dot
// inside the view, and the name on the side it was placed, or on the other
// where the view's edge cuts it and that side is free. A name under what
// the key's overlay covers is left out.
void draw_map_labels(tk::canvas::Frame& frame, PlacementCache& cache, std::span<const MapLabel> a,
                     std::span<const MapLabel> b, float zoom, const WorldView& view, float alpha_a,
                     float alpha_b, std::span<const CityLabel> cities = {}, bool draw_cities = true,
                     const BaseLayerKey* key = nullptr);

}  // namespace corvane::ui
