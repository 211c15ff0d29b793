#pragma once
// The lineage story of a layout: the root's stops, the story phase that
// holds descendants back while the root's life is told, the journey depth,
// the points persons borrow from each other, and the routes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gui/views/map/geometry.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/order.hpp"

namespace corvane::ui {

// Whether each event kind is in a shown group of the request.
using ShownKinds = std::array<bool, kEventKindCount>;
ShownKinds shown_kinds_of(const MapLayoutRequest& request);
inline bool kind_shown(const ShownKinds& shown, EventKind kind) { return shown[static_cast<std::size_t>(kind)]; }
inline std::int32_t event_moment(const DrawEvent& e) { return month_number(e.year, e.at.month); }

struct LineageStory {
  bool lineage_mode = false;
  std::optional<std::size_t> root_index;
  std::string root_id;
  std::vector<std::int32_t> root_stops;
  std::optional<std::int32_t> last_stop;
  std::optional<std::int32_t> root_afterlife;
  std::uint64_t root_event_count = 0;
  std::uint64_t root_key_stops = 0;
  bool story_phase = false;
  std::unordered_map<std::size_t, std::size_t> root_children;  // child draw -> arrival event
  std::vector<char> marked;                                    // per draw
  std::uint8_t journey = 3;

  // 0 within the journey, 1 one generation beyond, 2 further.
  std::uint8_t journey_status(const MapGeometry& geometry, std::size_t d) const;
  bool held_back(const DrawEvent& event, std::size_t d, std::size_t e) const;
};

// Each draw's arrival event as a child: that of the last child host of the
// draw (none when it hosts none), made once per layout.
std::vector<std::optional<std::size_t>> arrival_events_by_draw(const MapGeometry& geometry);

LineageStory prepare_lineage_story(const MapGeometry& geometry, const MapLayoutRequest& request,
                                   const ShownKinds& shown, std::int32_t now);

// What the per-person walk of the layout leaves for the story.
struct LayoutWalk {
  std::vector<std::vector<RoutePoint>> tracks;             // per draw
  std::vector<std::optional<RoutePoint>> arrival_points;   // per draw
  std::vector<std::pair<std::string, RoutePoint>> shared;  // (id, point), in walk order
  std::vector<std::optional<std::size_t>> anchor_laid;     // per draw: its anchor's index in events
  std::unordered_map<std::string, std::pair<float, float>> positions;
};

// Routes, the journey filter of the layout's events, the trimmed positions
// and the sorted moments.
void finish_lineage_story(const MapGeometry& geometry, const MapLayoutRequest& request, const LineageStory& story,
                          LayoutWalk& walk, MapLayout& layout);

}  // namespace corvane::ui
