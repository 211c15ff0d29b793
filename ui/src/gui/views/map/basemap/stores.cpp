/*
 * Turns the overlay, the historical packs and the built-in tables into projected shapes and
 * labels, and keeps the current overlay and era stores in two process-wide slots. Readers leave a
 * slot with their own shared reference, so a publish or reload swaps the slot without touching a
 * store still in use. The built-in world is a function static; map_view_basemap copies it and puts
 * in the stores the slots hold at that moment. A copy taken earlier keeps the stores it was given.
 */
#include "gui/views/map/basemap/stores.hpp"

#include <shared_mutex>
#include <type_traits>

#include "logging.hpp"
#include "places/world_tables.hpp"

namespace corvane::ui {

namespace {

// One slot of a shared store: a reference under a reader-writer lock, held
// only to copy or swap it. A lock that fails stops the program with its name.
template <class T>
struct StoreSlot {
  std::shared_mutex lock;
  std::shared_ptr<const T> value;
};

// Null until the first slot_put. The reference count is raised under the lock, so a swap at the
// same moment cannot free the store before the caller owns a share.
template <class T>
std::shared_ptr<const T> slot_read(StoreSlot<T>& slot) {
  std::shared_lock lock(slot.lock);
  return slot.value;
}

template <class T>
void slot_put(StoreSlot<T>& slot, std::shared_ptr<const T> next) {
  std::shared_ptr<const T> previous;
  {
    std::unique_lock lock(slot.lock);
    previous = std::exchange(slot.value, std::move(next));
  }
  // The old store is freed here, outside the lock, if this was its last holder.
}

// A function static is set up on first call, even with several threads arriving, so no start-up
// order has to be kept.
StoreSlot<OverlayStore>& overlay_store_slot() {
  static StoreSlot<OverlayStore> slot;  // the overlay store lock
  return slot;
}

StoreSlot<EraStore>& era_store_slot() {
  static StoreSlot<EraStore> slot;  // the era store lock
  return slot;
}

// Keeps one output ring for each input ring, which the owner lists rely on; project_area_rings may
// turn one ring into several pieces or none.
WorldRing stores_project_ring(const Ring& ring) {
  WorldRing out;
  out.reserve(ring.size());
  for (const LatLon& p : ring) out.push_back(project_point(p.lat, p.lon));
  return out;
}

}  // namespace

// Owners are positions in the whole feature list, not among features of one kind: a river followed
// by a country of two rings gives river_owner {0} and country_owner {1, 1}.
OverlayStore build_overlay_store(const MapOverlay& features) {
  OverlayStore store;
  std::vector<WorldRing> lands, countries, rivers;
  std::vector<BasemapFeature> sources;
  for (std::size_t i = 0; i < features.size(); ++i) {
    std::visit(
        [&](const auto& f) {
          using F = std::decay_t<decltype(f)>;
          if constexpr (std::is_same_v<F, OverlayFeature::Land>) {
            // Ring and owner are pushed together, and ring_bounds keeps the order, so
            // land_owner[k] belongs to lands.rings[k]. An empty ring still takes its place, with
            // kEmptyRingBox as its box.
            for (const Ring& r : f.rings) lands.push_back(stores_project_ring(r)), store.land_owner.push_back(i);
          } else if constexpr (std::is_same_v<F, OverlayFeature::Country>) {
            for (const Ring& r : f.rings)
              countries.push_back(stores_project_ring(r)), store.country_owner.push_back(i);
            // A country without a name, or one for which no feature is made, keeps its rings but
            // gets no label, so a label's index says nothing about country_owner.
            if (!f.name.empty())
              if (auto src = make_basemap_feature(f.name, f.rings)) sources.push_back(std::move(*src));
          } else if constexpr (std::is_same_v<F, OverlayFeature::River>) {
            rivers.push_back(stores_project_ring(f.points));
            store.river_owner.push_back(i);
          } else {
            // This branch takes every remaining alternative of the variant: a new kind of feature
            // needs its own branch above, or it must have these four fields to compile.
            store.pois.push_back({f.name, i, project_point(f.lat, f.lon), static_cast<std::uint8_t>(f.symbol)});
          }
        },
        features[i].shape);
  }
  store.lands = ring_bounds(std::move(lands));
  store.countries = ring_bounds(std::move(countries));
  store.rivers = ring_bounds(std::move(rivers));
  store.labels = layout_area_labels(sources, {kWorldW, kWorldH});
  return store;
}

OverlayStore build_overlay_store() {
  const std::shared_ptr<const MapOverlay> current = current_map_overlay();
  // No overlay gives an empty store rather than a null reference, so the slot still counts as
  // filled.
  if (!current) return {};
  return build_overlay_store(*current);
}

void publish_overlay_store() {
  // The store is complete before slot_put takes the lock, so readers wait only for the swap.
  slot_put(overlay_store_slot(), std::make_shared<const OverlayStore>(build_overlay_store()));
}

// A null store empties the slot, and the next shared_overlay_store then builds from the current
// overlay.
void publish_overlay_store(std::shared_ptr<const OverlayStore> store) { slot_put(overlay_store_slot(), std::move(store)); }

std::shared_ptr<const OverlayStore> shared_overlay_store() {
  if (auto held = slot_read(overlay_store_slot())) return held;
  auto built = std::make_shared<const OverlayStore>(build_overlay_store());
  slot_put(overlay_store_slot(), built);
  return built;
}

EraMap prepare_era_map(const WorldBaseLayers& pack, tk::Size world) {
  EraMap era;
  era.name = pack.name;
  // Historical borders cross the date line as the modern ones do (Russia,
  // the Pacific empires): cut like the built-in countries, never streaked.
  if (world.width == kWorldW && world.height == kWorldH) {
    era.borders = project_area_rings(pack.admin0_rings);
    era.regions = project_area_rings(pack.admin1_rings);
  } else {
    // cut_area_ring projects to and cuts at 2000 x 1000 units only, so for another world size the
    // rings stay whole.
    era.borders = project_rings(pack.admin0_rings, world);
    era.regions = project_rings(pack.admin1_rings, world);
  }
  // Must follow the borders: inner_edges is indexed by the rings of era.borders, whose number can
  // differ from admin0_rings after the cut.
  era.land_outline = std::make_shared<const LandOutline>(merged_ring_outline(era.borders));
  era.labels = layout_area_labels(pack.admin0_features, world);
  era.from = pack.from;
  era.to = pack.to;
  return era;
}

// Both end years count as inside. For 1500, with eras 1000 to 2000 and 1400 to 1600, the spans are
// 1000 and 200, so the second is returned. The pointer goes into the store, so the caller must
// keep that store alive while using it.
const EraMap* era_of_year(const EraStore* eras, std::int32_t year) {
  if (!eras) return nullptr;
  const EraMap* best = nullptr;
  for (const EraMap& e : *eras) {
    if (e.from > year || year > e.to) continue;
    // The spans are taken in 64 bits because the difference of two 32-bit years can overflow. The
    // strict comparison keeps the earlier of equal spans.
    if (!best || static_cast<std::int64_t>(e.to) - e.from < static_cast<std::int64_t>(best->to) - best->from)
      best = &e;
  }
  return best;
}

EraStore load_era_store(tk::Size world) {
  // The packs come sorted by `from` (stable), failures logged and left out.
  EraStore store;
  for (const WorldBaseLayers& pack : load_era_packs()) store.push_back(prepare_era_map(pack, world));
  return store;
}

std::shared_ptr<const EraStore> shared_era_store() {
  // This tests the reference, not the contents: an era store without maps counts as loaded, and
  // packs added later appear only after reload_era_store.
  if (auto held = slot_read(era_store_slot())) return held;
  auto loaded = std::make_shared<const EraStore>(load_era_store({kWorldW, kWorldH}));
  slot_put(era_store_slot(), loaded);
  return loaded;
}

void reload_era_store() {
  slot_put(era_store_slot(), std::make_shared<const EraStore>(load_era_store({kWorldW, kWorldH})));
}

DrawingCaches make_drawing_caches() {
  return {std::make_shared<LabelListCache>(), std::make_shared<LabelListCache>(),
          std::make_shared<PlacementCache>()};
}

std::pair<ShapeSet, ShapeSet> split_lakes(const std::vector<LakeShape>& lakes) {
  std::vector<Ring> main, detail;
  // Class 3 goes to main and class 4 to detail. Cutting may split a lake, so a ring's index in the
  // result is not a lake's index.
  for (const LakeShape& l : lakes) (l.prominence >= 4 ? detail : main).push_back(l.ring);
  return {project_area_rings(main), project_area_rings(detail)};
}

std::vector<CityLabel> prepare_city_labels(const std::vector<corvane::CityLabel>& cities) {
  std::vector<CityLabel> out;
  out.reserve(cities.size());
  for (const corvane::CityLabel& c : cities)
    out.push_back({c.name, project_point(c.position.lat, c.position.lon), c.capital, c.prominence});
  return out;
}

WorldBasemap build_world_basemap() {
  WorldBasemap map;
  // Area layers are cut at the date line so no ring streaks across the
  // world; rivers are lines and stay as they are.
  map.countries = project_area_rings(builtin_country_shapes());
  // Built from the cut countries, so map.countries must be set first and its rings must not be
  // reordered afterwards.
  map.land_outline = std::make_shared<const LandOutline>(merged_ring_outline(map.countries));
  map.regions = project_area_rings(builtin_region_shapes());
  map.rivers = project_rings(builtin_rivers(), {kWorldW, kWorldH});
  map.urban_areas = project_area_rings(builtin_urban_areas());
  std::tie(map.lakes, map.detail_lakes) = split_lakes(builtin_lakes());
  map.city_labels = prepare_city_labels(builtin_cities());
  DrawingCaches caches = make_drawing_caches();
  map.name_cache = std::move(caches.name_cache);
  map.local_name_cache = std::move(caches.local_name_cache);
  map.placement_cache = std::move(caches.placement_cache);
  map.local_names = true;
  map.overlay = std::make_shared<const OverlayStore>();
  map.eras = shared_era_store();
  return map;
}

// Its eras stay those of the first call and its overlay stays empty; views that need current
// stores use map_view_basemap.
const WorldBasemap& world_basemap() {
  static const WorldBasemap map = build_world_basemap();
  return map;
}

WorldBasemap map_view_basemap() {
  // Copies the shapes and city labels in full, while the caches and the land outline are shared
  // through their pointers.
  WorldBasemap copy = world_basemap();
  copy.eras = shared_era_store();
  copy.overlay = shared_overlay_store();
  return copy;
}

}  // namespace corvane::ui
