#pragma once
// Text on the map that never piles up: a grid of occupied rectangles in
// 64-pixel cells, the orders in which labels are considered, the place
// names, and the person labels placed next to their pins, each moved down
// past what it would cover.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gui/views/map/render/context.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

struct LabelCandidate {
  std::string text;  // ordering only: the person id
  float anchor_x = 0;
  float anchor_y = 0;
  float width = 0;
  float height = 0;
  std::int32_t recency = 0;
  bool hovered = false;  // of the highlighted person: exempt from the limits
};

struct OccupancyGrid {
  using CellKey = std::pair<std::int32_t, std::int32_t>;
  struct CellHash {
    std::size_t operator()(const CellKey& c) const noexcept {
      return std::hash<std::int64_t>{}((static_cast<std::int64_t>(c.first) << 32) ^ static_cast<std::uint32_t>(c.second));
    }
  };
  std::vector<tk::Rect> rects;
  std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> cells;
};

// floor(c / 64) saturated to 32 bits, NaN as 0.
std::int32_t occupancy_cell(float c);
void occupy(OccupancyGrid& grid, const tk::Rect& r);
// Strict overlap: shared edges do not overlap.
bool labels_overlap(const tk::Rect& a, const tk::Rect& b);
std::optional<tk::Rect> first_overlap_in_cell(const OccupancyGrid& grid, OccupancyGrid::CellKey cell,
                                              const tk::Rect& query);
std::optional<tk::Rect> lowest_overlap_in_cell(const OccupancyGrid& grid, OccupancyGrid::CellKey cell,
                                               const tk::Rect& query, std::optional<tk::Rect> running);
// Over every cell the query covers, column by column.
std::optional<tk::Rect> first_overlap(const OccupancyGrid& grid, const tk::Rect& query);
std::optional<tk::Rect> lowest_overlap(const OccupancyGrid& grid, const tk::Rect& query);

// Indices by recency descending, equal recency by index descending.
std::vector<std::size_t> newest_first(const std::vector<LabelCandidate>& candidates);
// Hovered first, top to bottom; then by the FNV-1a hash of the text, the
// text, the index.
std::vector<std::size_t> label_priority(const std::vector<LabelCandidate>& candidates);
std::uint64_t label_fnv1a(std::string_view bytes);

struct PlacedLabel {
  std::string text;
  std::uint8_t flags = 0;  // 1: faint (a death)
  tk::Point anchor;
  tk::Point corner;
  tk::Size size;
};

// The marks the overlay draws over its place names, in frame pixels: the
// cluster bubbles (with the context's cluster mode), else the pins, or the
// place groups' pins and their count badges.
std::vector<tk::Rect> map_marks_over_names(const MapPaintContext& ctx);

// The places' short names (or their historical names) under them, and the
// approximate places' labels; into the translated frame. A name the marks
// would cover sits above, right or left of its place instead, a little
// further out where those are taken too, or is left out.
void draw_place_names(tk::canvas::Frame& frame, const MapPaintContext& ctx);

// Collects and places the person labels (frame coordinates).
std::vector<PlacedLabel> layout_person_labels(const MapPaintContext& ctx);
// Draws labels placed as above.
void draw_person_labels(tk::canvas::Frame& frame, const MapPaintContext& ctx, const std::vector<PlacedLabel>& labels);
// Both: gives what it placed.
std::vector<PlacedLabel> place_person_labels(tk::canvas::Frame& frame, const MapPaintContext& ctx);

// Everything the overlay draws over the base map's names, in canvas
// pixels: its marks, its place names and its person labels. A base-map
// name that one of them would cover is left out.
std::vector<tk::Rect> map_overlay_cover(const MapPaintContext& ctx);

}  // namespace corvane::ui
