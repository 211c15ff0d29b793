#pragma once
// The names on the map canvas: which labels of two lists are shown, by the
// label order and a greedy rule that keeps boxes 2 px apart, placed once
// per zoom step and kept in the basemap's placement cache, then drawn
// where they lie wholly inside the view.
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

// The placed indices (A's first, then B's after A's length), cached.
std::vector<std::uint32_t> place_map_labels(PlacementCache& cache, std::span<const MapLabel> a,
                                            std::span<const MapLabel> b, float zoom);

// Kind-0 labels take alpha A, the others alpha B; an alpha of 0 draws
// nothing but the labels still take their room. A label under what the
// key's overlay covers is left out.
void draw_map_labels(tk::canvas::Frame& frame, PlacementCache& cache, std::span<const MapLabel> a,
                     std::span<const MapLabel> b, float zoom, const WorldView& view, float alpha_a,
                     float alpha_b, const BaseLayerKey* key = nullptr);

}  // namespace corvane::ui
