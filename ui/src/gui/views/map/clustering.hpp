#pragma once
// Crowded maps: whether the canvas folds its pins into clusters, the
// binning into 42-pixel cells, and the side panel's content for a cluster,
// a place group or a place (who was there, with their events).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui/views/map/canvas.hpp"

namespace corvane::ui {

struct PointCluster {
  std::uint64_t count = 0;
  float x = 0;
  float y = 0;
  // The binning cells the bubble stands for: one, or the cells of the
  // bubbles that were drawn as one.
  std::vector<OccupancyCell> cells;
  bool operator==(const PointCluster&) const = default;
};

struct ClusterMember {
  std::string person_id;
  std::string name;
  std::optional<std::string> event_type;
  std::int32_t year = 0;
  std::uint8_t kind = 0;
};

struct PanelEntry {
  std::string person_id;
  std::string name;
  std::string detail;  // the person's event lines joined by " · "
  bool operator==(const PanelEntry&) const = default;
};

// The map's side panel content.
struct MapPanel {
  std::string title;
  std::optional<MapPlaceKey> place;
  std::vector<PanelEntry> entries;
  bool operator==(const MapPanel&) const = default;
};

// Cluster mode: never with place grouping; always when forced; never with
// routes; else when more events than the threshold lie in view (grown by
// 3.5 px).
bool clusters_shown(const MapCanvas& canvas, tk::Size size);

// The current events binned by their own place into cells of `cell` world
// units, sorted by x, then y.
std::vector<PointCluster> build_point_clusters(const std::vector<LaidOutEvent>& events, float cell);

// Bubbles whose circles would overlap or touch (2 px apart at least, at
// ZOOM) drawn as one: counts summed, placed at the count-weighted mean of
// their positions, their cells joined. Sorted by x, then y.
std::vector<PointCluster> separate_point_clusters(std::vector<PointCluster> clusters, float zoom);
// The bubbles the canvas draws: binned at its zoom, then kept apart.
std::vector<PointCluster> map_point_clusters(const MapCanvas& canvas);

// The cluster under P (canvas pixels): the nearest within its own radius.
std::optional<PointCluster> hit_cluster(const MapCanvas& canvas, tk::Point p, tk::Size size);
// A cluster's radius in pixels: min(3 √n + 5, 22).
float cluster_radius(std::uint64_t count);

MapPanel people_in_cluster_cell(const std::vector<LaidOutEvent>& events, float cell, float x, float y);
// Who a drawn bubble stands for: the current events of all its cells.
MapPanel people_in_cluster(const std::vector<LaidOutEvent>& events, float cell, const PointCluster& cluster);
MapPanel people_at_place_group(const std::vector<LaidOutEvent>& events, const MapPlaceGroup& group);
MapPanel people_at_place(const MapCanvas& canvas, const PlaceTally& place);
std::vector<PanelEntry> group_people_by_person(const std::vector<ClusterMember>& members);

}  // namespace corvane::ui
