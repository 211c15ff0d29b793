#pragma once
// Where a fan's rows go on the screen: two columns left and right of the
// place's pin, each centred on it; more than 24 rows show 23 and a row
// saying how many more there are.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/views/map/canvas.hpp"
#include "gui/views/map/fan.hpp"

namespace corvane::ui {

inline constexpr float kFanRowHeight = 19;
inline constexpr float kFanRowPitch = 21;
inline constexpr float kFanColumnOffset = 34;
inline constexpr float kFanTextSize = 11.5f;

struct FanItem {
  std::string key;
  std::size_t event = 0;
  tk::Rect rect;
  std::string caption;
};

// A row's place relative to the fan centre.
struct FanSlot {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool left = false;
};

struct FanLayout {
  std::vector<FanItem> items;
  std::vector<FanSlot> slots;
  std::size_t hidden = 0;
  std::optional<FanSlot> more_slot;
  tk::Rect more_rect;
  std::optional<std::string> more_text;
  tk::Point centre;
};

FanLayout layout_fan(const MapCanvas& canvas, const MapPlaceGroup& group, float width, float height);

// The current place group whose key is the hover target.
std::optional<MapPlaceGroup> fan_group_of_target(const MapCanvas& canvas, const std::optional<MapPlaceKey>& target);

// The row of the open fan under P (canvas pixels): its key and event.
std::optional<std::pair<std::string, std::size_t>> hit_fan_item(const MapCanvas& canvas,
                                                                const std::optional<MapPlaceKey>& target, tk::Point p,
                                                                float width, float height);

// Whether P lies on the more row of the open fan.
bool fan_more_hit(const MapCanvas& canvas, const std::optional<MapPlaceKey>& target, tk::Point p, float width,
                  float height);

// The open fan as the pins canvas above the map draws it: a soft card
// behind each side's rows, a connector from the pin to every row (strong to
// the hovered one, which is outlined), a dot in the kind's colour (faded for
// other persons than the highlighted one), the caption, and the more row.
void draw_open_fan(tk::canvas::Frame& frame, const MapCanvas& canvas, const std::optional<MapPlaceKey>& target,
                   float width, float height,
                   const std::optional<std::pair<std::string, std::size_t>>& hovered = std::nullopt,
                   const std::optional<std::string>& highlighted = std::nullopt);
void paint_open_fan(tk::canvas::Frame& frame, const FanLayout& fan, const std::vector<LaidOutEvent>& events,
                    const std::optional<std::pair<std::string, std::size_t>>& hovered,
                    const std::optional<std::string>& highlighted);

// A row's point nearest the place: its right edge when that edge minus 1
// lies left of the centre, else its left edge; at the row's middle height.
tk::Point fan_near_edge(const tk::Rect& row, tk::Point centre);

// Whether a rectangle holds P, left and top inclusive.
bool fan_rect_holds(const tk::Rect& r, tk::Point p);

}  // namespace corvane::ui
