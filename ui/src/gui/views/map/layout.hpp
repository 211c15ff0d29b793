#pragma once
// The map at one moment of its clock: which events have happened and are
// shown, where (crowded points spread apart), each person's current event,
// the visited places, the lineage story's routes, links and labels. A pure
// function of the geometry and the request, on any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/views/map/geometry.hpp"
#include "gui/views/map/places.hpp"

namespace corvane::ui {

struct MapLayoutRequest {
  std::set<std::uint8_t> hidden_groups;  // event groups 0-4 left out
  std::int32_t year = 0;
  std::uint8_t month = 0;                // 1-12, 0 unknown
  std::uint8_t journey_generations = 3;  // 3 and more: no limit
  bool show_deceased = true;
  bool points_at_places = false;
  bool life_story = false;
  bool operator==(const MapLayoutRequest&) const = default;
};

struct RoutePoint {
  std::int32_t year = 0;
  float x = 0;
  std::uint8_t month = 0;
  float y = 0;
  bool operator==(const RoutePoint&) const = default;
};

struct LaidOutEvent {
  MapPlaceKey place;
  std::string person_id;
  std::string person_name;
  std::string place_label;
  std::optional<std::string> event_type;
  std::string date;
  std::optional<std::string> note;
  std::optional<std::int32_t> age;
  std::int32_t year = 0;
  float x = 0;
  float y = 0;
  float place_x = 0;
  float place_y = 0;
  bool is_key_stop = false;
  bool current = false;  // the latest laid-out event of its person
  std::uint8_t status = 0;
  std::uint8_t kind = 0;
  std::uint8_t month = 0;
  bool operator==(const LaidOutEvent&) const = default;
};

struct PlaceTally {
  MapPlaceKey key;
  std::string label;
  std::string short_label;
  std::optional<std::string> historical_name;
  std::uint64_t count = 0;
  float x = 0;
  float y = 0;
  bool operator==(const PlaceTally&) const = default;
};

struct PersonLine {
  std::string person_id;
  std::vector<std::pair<float, float>> points;
  std::int32_t year = 0;
  bool operator==(const PersonLine&) const = default;
};

struct LocateEntry {
  std::string person_id;
  std::string label;
  bool operator==(const LocateEntry&) const = default;
};

struct MapRoute {
  std::string person_id;
  std::vector<RoutePoint> points;
  std::vector<std::string> hosted;  // children whose arrivals the route borrowed
  bool dashed = false;
  MapRole role;
  bool operator==(const MapRoute&) const = default;
};

struct MapLink {
  std::vector<std::size_t> events;  // 0 to 2 indices into the layout's events
  float from_x = 0;
  float from_y = 0;
  float to_x = 0;
  float to_y = 0;
  bool marriage = false;
  bool operator==(const MapLink&) const = default;
};

struct ApproximateLabel {
  MapPlaceKey key;
  std::string text;
  float x = 0;
  float y = 0;
  bool operator==(const ApproximateLabel&) const = default;
};

struct MapLayout {
  std::vector<LaidOutEvent> events;
  std::vector<PersonLine> person_lines;
  std::vector<PlaceTally> places;
  std::vector<MapPlaceGroup> place_groups;
  std::vector<ApproximateLabel> approximate_labels;
  std::vector<PlaceLabel> placed_places;
  std::vector<MapLink> links;
  std::vector<MapRoute> routes;
  std::vector<std::vector<float>> route_bends;
  std::vector<std::string> branch_roots;
  std::vector<std::int32_t> appearance_moments;
  std::vector<std::int32_t> root_stops;
  std::vector<LocateEntry> locate_entries;
  std::vector<std::string> surnames;
  std::vector<std::string> tags;
  std::optional<std::int32_t> root_afterlife;
  std::unordered_map<MapPlaceKey, std::size_t, MapPlaceKeyHash> place_group_index;
  std::shared_ptr<const ApproximateTable> approximate;
  std::uint64_t waiting_places = 0;
  std::uint64_t root_key_stops = 0;
  std::uint64_t root_event_count = 0;
  std::int32_t min_year = 0;
  std::int32_t max_year = 0;
  float world_w = 0;
  float world_h = 0;
  bool routes_trimmed = false;
  // Equal when every field is, the shared table compared by content.
  bool operator==(const MapLayout& o) const;
};

// The event group (0 birth, 1 death, 2 union, 3 move, 4 other) of a kind.
std::uint8_t map_event_group(EventKind kind);

MapLayout compute_map_layout(const MapGeometry& geometry, const MapLayoutRequest& request);
// The same through a layout prepared once for the geometry and the request
// at any month (layout/held.hpp's prepare_map_layout).
struct PreparedLayout;
MapLayout compute_map_layout(const PreparedLayout& prepared, const MapLayoutRequest& request);

// Sorts by search key (stable) and drops every text whose key equals the
// one before it.
void sort_by_search_key(std::vector<std::string>& texts);

// The historical name of a place valid in `year`, the narrowest span winning.
std::optional<std::string> historical_name_in_year(const std::vector<HistoricalName>& names, std::int32_t year);

}  // namespace corvane::ui
