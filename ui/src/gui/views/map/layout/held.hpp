#pragma once
// The lineage story of a layout: the root's stops, the story phase that
// holds descendants back while the root's life is told, the journey depth,
// the points persons borrow from each other, and the routes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// The lineage story as every month of a film sees it: the story phase
// (descendants held back while the root's life is told) is the one part
// that depends on the month.
struct LineageStory {
  bool lineage_mode = false;
  std::optional<std::size_t> root_index;
  std::string root_id;
  std::vector<std::int32_t> root_stops;
  std::optional<std::int32_t> last_stop;
  std::optional<std::int32_t> root_afterlife;
  std::uint64_t root_event_count = 0;
  std::uint64_t root_key_stops = 0;
  // A life story whose root's last stop lies before the map's last month.
  bool has_story_phase = false;
  std::unordered_map<std::size_t, std::size_t> root_children;  // child draw -> arrival event
  std::vector<char> phase_marked;                              // per draw: held back in the story phase
  std::uint8_t journey = 3;

  // The story phase at month `now`: up to the root's last stop.
  bool story_phase(std::int32_t now) const { return has_story_phase && now <= *last_stop; }
  bool marked(std::size_t d, bool phase) const { return phase && d < phase_marked.size() && phase_marked[d]; }
  // 0 within the journey, 1 one generation beyond, 2 further.
  std::uint8_t journey_status(const MapGeometry& geometry, std::size_t d) const;
  bool held_back(const DrawEvent& event, std::size_t d, std::size_t e, bool phase) const;
};

// Each draw's arrival event as a child: that of the last child host of the
// draw (none when it hosts none), made once per layout.
std::vector<std::optional<std::size_t>> arrival_events_by_draw(const MapGeometry& geometry);

LineageStory prepare_lineage_story(const MapGeometry& geometry, const MapLayoutRequest& request,
                                   const ShownKinds& shown);

// What the layouts of one geometry and request share at every month,
// prepared once (a film keeps it while it plays): the shown kinds, the
// lineage story, each draw's arrival and anchor events and the role its
// route gives its person.
struct PreparedLayout {
  std::shared_ptr<const MapGeometry> geometry;
  MapLayoutRequest request;  // year and month 0
  ShownKinds shown{};
  LineageStory story;
  std::vector<std::optional<std::size_t>> arrival_of;
  std::vector<std::optional<std::size_t>> anchor_of;
  std::vector<MapRole> person_role;  // per draw, in a lineage story: the role of its person's last route
  // A marriage without a place between a lineage member and an outsider:
  // their draws (none when not drawn) and its month.
  struct OutsiderMarriage {
    const GeoMarriage* marriage = nullptr;
    std::optional<std::size_t> inside;
    std::optional<std::size_t> outside;
    std::int32_t moment = 0;
  };
  std::vector<OutsiderMarriage> outsider_marriages;
  // The story's appearance moments, sorted and distinct, after and in the
  // story phase.
  std::array<std::vector<std::int32_t>, 2> appearance_moments;
};

std::shared_ptr<const PreparedLayout> prepare_map_layout(std::shared_ptr<const MapGeometry> geometry,
                                                         const MapLayoutRequest& request);
// Whether the prepared layout serves the geometry and the request (at any month).
bool prepared_layout_serves(const PreparedLayout& prepared, const MapGeometry& geometry,
                            const MapLayoutRequest& request);
// The layout at the request's month through a prepared layout of the same
// geometry and request: equal to compute_map_layout(geometry, request).
MapLayout compute_map_layout(const PreparedLayout& prepared, const MapLayoutRequest& request);

// What the per-person walk of the layout leaves for the story.
struct LayoutWalk {
  std::vector<std::vector<RoutePoint>> tracks;             // per draw
  std::vector<std::optional<RoutePoint>> arrival_points;   // per draw
  std::vector<std::pair<std::string, RoutePoint>> shared;  // (id, point), in walk order
  std::vector<std::optional<std::size_t>> anchor_laid;     // per draw: its anchor's index in events
  std::vector<std::size_t> event_draw;                     // per laid event: its draw
  std::unordered_map<std::string, std::pair<float, float>> positions;
};

// Routes, the journey filter of the layout's events, the trimmed positions
// and the sorted moments.
void finish_lineage_story(const PreparedLayout& prepared, const MapLayoutRequest& request, bool phase,
                          LayoutWalk& walk, MapLayout& layout);

}  // namespace corvane::ui
