#pragma once
// The three prepared map stores: the user's drawn overlay, the installed
// historical border packs and the built-in present-day world. Each is
// immutable once built and shared by reference; the process-wide slots
// hold the current ones behind their own locks, held only to copy or swap
// a reference.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/views/map/basemap/shapes.hpp"
#include "places/overlay.hpp"
#include "places/world_tables.hpp"
#include "places/worldmap_packs.hpp"

namespace corvane::ui {

struct OverlayPoi {
  std::string name;
  std::size_t feature = 0;  // index in the overlay list
  tk::Point pos;
  std::uint8_t kind = 0;    // the PoiSymbol code
};

// The overlay prepared for drawing; every piece names the index of the
// feature it came from (counting features of every kind).
struct OverlayStore {
  ShapeSet lands;
  ShapeSet countries;
  ShapeSet rivers;
  std::vector<MapLabel> labels;
  std::vector<OverlayPoi> pois;
  std::vector<std::size_t> land_owner;
  std::vector<std::size_t> country_owner;
  std::vector<std::size_t> river_owner;
};

// From a given list, and from the current overlay (the empty store when
// none is loaded).
OverlayStore build_overlay_store(const MapOverlay& features);
OverlayStore build_overlay_store();
void publish_overlay_store();
// Publishes a store built beforehand from the list now current.
void publish_overlay_store(std::shared_ptr<const OverlayStore> store);
std::shared_ptr<const OverlayStore> shared_overlay_store();

struct EraMap {
  std::string name;
  ShapeSet borders;
  ShapeSet regions;
  std::vector<MapLabel> labels;
  std::int32_t from = 0;
  std::int32_t to = 0;
  // The borders' merged outline, for filling the land and its coast; none
  // where the map was made by hand (the borders are used then).
  std::shared_ptr<const LandOutline> land_outline;
};
// By `from`, then in the maps folder's listing order.
using EraStore = std::vector<EraMap>;
// The era whose years hold `year`, the narrowest span first (the first of
// equals); none when no era holds it.
const EraMap* era_of_year(const EraStore* eras, std::int32_t year);

EraMap prepare_era_map(const WorldBaseLayers& pack, tk::Size world);
EraStore load_era_store(tk::Size world);
std::shared_ptr<const EraStore> shared_era_store();
void reload_era_store();

struct CityLabel {
  std::string name;
  tk::Point pos;
  bool capital = false;
  std::uint8_t tier = 0;  // 0 the most prominent
};

// A language code with the label list made for it.
struct LabelListCache {
  std::mutex lock;
  std::optional<std::pair<std::string, std::shared_ptr<const std::vector<MapLabel>>>> entry;
};

// Recent label placements of the map canvas: for a pair of label lists
// (by content hash) and a zoom step, which labels were placed.
struct LabelPlacement {
  std::uint64_t hash_a = 0;
  std::uint64_t hash_b = 0;
  std::uint64_t zoom_band = 0;
  std::int32_t scale_step = 0;
  std::shared_ptr<const std::vector<std::uint32_t>> placed;
};
struct PlacementCache {
  std::mutex lock;
  std::vector<LabelPlacement> entries;  // least recently used first, at most 4
};

// The world under every map view. Copies share the three caches and the
// two stores.
struct WorldBasemap {
  ShapeSet countries;
  ShapeSet regions;
  ShapeSet rivers;
  ShapeSet urban_areas;
  ShapeSet lakes;         // water classes 0-3, shown from zoom 1
  ShapeSet detail_lakes;  // classes 4 and above, from zoom 4
  std::vector<CityLabel> city_labels;
  std::shared_ptr<LabelListCache> name_cache;
  std::shared_ptr<LabelListCache> local_name_cache;
  std::shared_ptr<PlacementCache> placement_cache;
  bool local_names = true;
  std::shared_ptr<const EraStore> eras;
  std::shared_ptr<const OverlayStore> overlay;
  // The countries' merged outline (see EraMap::land_outline).
  std::shared_ptr<const LandOutline> land_outline;
};

struct DrawingCaches {
  std::shared_ptr<LabelListCache> name_cache;
  std::shared_ptr<LabelListCache> local_name_cache;
  std::shared_ptr<PlacementCache> placement_cache;
};
DrawingCaches make_drawing_caches();

// Lakes by class: (class 0-3, class 4 and above), each in input order.
std::pair<ShapeSet, ShapeSet> split_lakes(const std::vector<LakeShape>& lakes);
std::vector<CityLabel> prepare_city_labels(const std::vector<corvane::CityLabel>& cities);

WorldBasemap build_world_basemap();
// Built once per process on first use; concurrent callers wait for it.
const WorldBasemap& world_basemap();
// A copy for a map view, carrying the current era and overlay stores.
WorldBasemap map_view_basemap();

}  // namespace corvane::ui
