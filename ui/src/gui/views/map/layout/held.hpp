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

inline constexpr std::uint32_t kNoRouteSlot = 0xffffffffu;

// What the layouts of one geometry and request share at every month,
// prepared once (a film keeps it while it plays): the shown kinds, the
// lineage story, each draw's arrival and anchor events and the role its
// route gives its person, and dense numbers for the places and persons so
// that a month's layout counts, groups and links without hashing texts.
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
  // Whether the tables below are made.
  bool numbered = true;

  // Places: per draw and event its place's number; per number the key,
  // the rank of the key in key order, the label and short label when the
  // place has a shown name (else each event's own text is its label), the
  // historical names.
  struct Place {
    const MapPlaceKey* key = nullptr;
    std::uint32_t rank = 0;
    const ShownName* shown = nullptr;
    std::string label;  // with a shown name only
    const std::vector<HistoricalName>* historical = nullptr;
  };
  std::vector<std::vector<std::uint32_t>> event_place;  // [draw][event]
  // Per draw and event its month, the largest month for a kind not shown;
  // per draw the first and last month of a shown event.
  std::vector<std::vector<std::int32_t>> event_moment;
  std::vector<std::pair<std::int32_t, std::int32_t>> shown_span;
  // Per draw what its status at a year reads, side by side.
  struct DrawLife {
    std::optional<std::int32_t> birth;
    std::optional<std::int32_t> death;
    bool admitted = true;
    std::uint8_t journey = 0;  // the lineage story's journey status, 0 outside one
  };
  std::vector<DrawLife> life;
  std::vector<Place> places;
  // Persons: per draw its person's number; per number the id, its draws
  // in order and the draw the person lists read.
  struct Person {
    const std::string* id = nullptr;
    std::vector<std::size_t> draws;
    std::optional<std::size_t> named_draw;  // the draw the geometry's index names for the id
  };
  std::vector<std::uint32_t> draw_person;  // [draw]
  std::vector<Person> persons;
  // Per draw and event, the draws its event is shared with (lineage story).
  std::vector<std::vector<std::vector<std::size_t>>> shared_draws;
  // The draws whose routes the layout keeps, in draw order (lineage story).
  std::vector<std::size_t> route_draws;
  std::vector<std::uint32_t> route_slot;  // per draw: its place among them, or kNoRouteSlot
  // The only child hosts and sharing draws a month's routes can take points
  // from (a parent, or a draw shared with, has a kept route), ascending: the
  // rest of a large geometry is never walked for the routes.
  std::vector<std::size_t> route_hosts;          // into the geometry's child hosts
  std::vector<std::size_t> route_sharing_draws;  // draws
  // The lineage's links, in the lineage's order: the member's person and
  // the first person tried for its other end (its parent), as a node of
  // the lineage's chain; per node its person (none when undrawn) and the
  // node it descends from.
  struct LineageLink {
    std::uint32_t member = 0;
    std::uint32_t parent = 0;
  };
  std::vector<LineageLink> lineage_links;
  std::vector<std::optional<std::uint32_t>> lineage_node_person;
  std::vector<std::optional<std::uint32_t>> lineage_node_up;
  // Per marriage of the geometry the persons of its partners (none undrawn).
  std::vector<std::pair<std::optional<std::uint32_t>, std::optional<std::uint32_t>>> marriage_persons;
  // Per person, ascending, the lineage links it is the member of and the
  // marriages it is a partner of (items begin[p]..begin[p + 1]): a lineage
  // story shows few persons, whose links are found without walking all.
  struct PersonLists {
    std::vector<std::uint32_t> begin;  // persons + 1
    std::vector<std::uint32_t> items;
  };
  PersonLists person_lineage_links;
  PersonLists person_marriages;
};

// `numbered`: with the dense numbers a film's month-by-month layouts use
// (without, the record serves one fresh layout and costs least).
std::shared_ptr<const PreparedLayout> prepare_map_layout(std::shared_ptr<const MapGeometry> geometry,
                                                         const MapLayoutRequest& request, bool numbered = true);
// Whether the prepared layout serves the geometry and the request (at any month).
bool prepared_layout_serves(const PreparedLayout& prepared, const MapGeometry& geometry,
                            const MapLayoutRequest& request);
// The layout at the request's month through a prepared layout of the same
// geometry and request: equal to compute_map_layout(geometry, request).
MapLayout compute_map_layout(const PreparedLayout& prepared, const MapLayoutRequest& request);

// What the per-draw walk of a layout found, kept by a trail for the next
// month's: per draw its laid events (those the moment shows, before the
// journey keeps some), their points, its status, its position and where
// its kept events lie among the layout's.
struct LayoutWalk {
  std::vector<std::vector<std::uint32_t>> laid;            // per draw: event indices
  std::vector<std::vector<RoutePoint>> tracks;             // per draw: the laid events' points
  std::vector<std::uint8_t> status;                        // per draw
  std::vector<std::optional<RoutePoint>> arrival_points;   // per draw
  std::vector<std::optional<std::pair<float, float>>> positions;  // per draw
  std::vector<std::size_t> kept_begin;                     // per draw, into the layout's events
  std::vector<std::size_t> kept_end;
  std::vector<std::uint32_t> event_place;                  // per kept event: its place's number
  std::vector<std::uint32_t> event_person;                 // per kept event: its person's number
  std::vector<std::uint32_t> listed;                       // the persons listed, in order
  std::int32_t year = 0;
  std::int32_t now = 0;
  bool phase = false;
};

// The layouts of one film month after month: each is laid out from the
// one before, the draws whose laid events and status are unchanged copied
// from it, and equals a layout made afresh (a jump or a step back too).
struct LayoutTrail {
  std::shared_ptr<const PreparedLayout> prepared;
  std::shared_ptr<const MapLayout> layout;
  LayoutWalk walk;
  // The walk before, whose storage the next walk takes over.
  LayoutWalk spare;
};

// The layout of the request's month, laid out from the trail's last one
// when the trail holds a layout of this prepared record; the trail then
// holds the new layout.
const std::shared_ptr<const MapLayout>& lay_out_month(LayoutTrail& trail,
                                                      const std::shared_ptr<const PreparedLayout>& prepared,
                                                      const MapLayoutRequest& request);

// A place group's events (non-empty, in month order) with the label and
// position of the latest (views/map/places.cpp, which groups the same way).
// The parts of a moment's layout that come from the story alone.
void begin_story_layout(MapLayout& layout, const LineageStory& story, const PreparedLayout& prepared, bool phase);

// The laid form of `draw`'s event `ev`, spread to (sx, sy).
LaidOutEvent laid_out_event(const PersonDraw& draw, const DrawEvent& ev, std::string place_label, float sx, float sy,
                            bool current, std::uint8_t status);

void close_place_group(MapPlaceGroup& group, std::vector<std::size_t> indices, const std::vector<LaidOutEvent>& events);

// Whether a lineage story keeps the laid event e of draw d (the journey
// filter): all of a draw within the journey, of one a generation beyond
// its anchor alone. Outside a lineage story every laid event is kept.
bool journey_keeps(const PreparedLayout& prepared, std::size_t d, std::size_t e);

// The routes and the sorted moments of a lineage story.
void finish_lineage_story(const PreparedLayout& prepared, const MapLayoutRequest& request, bool phase,
                          const LayoutWalk& walk, MapLayout& layout);

}  // namespace corvane::ui
