// The world frame, the prepared shapes and labels, and the three stores
// built from a real overlay list, a real maps folder and the built-in world.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>

#include "files.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "places/world_tables.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// The frame is 2000 by 1000 with north at the top: x = (lon + 180) / 360 * 2000 and y = (90 - lat)
// / 180 * 1000. Latitude 90, longitude -180 is therefore the origin, and latitude 0, longitude 0
// is the middle. These results are whole numbers a float holds exactly, so plain equality is
// enough.
TEST(BasemapShapes, ProjectionCorners) {
  const Equirectangular proj;
  struct Case {
    double lat, lon;
    float x, y;
  } cases[] = {{90, -180, 0, 0}, {-90, 180, 2000, 1000}, {0, 0, 1000, 500}};
  for (const Case& c : cases) {
    const tk::Point p = proj.project(c.lat, c.lon);
    EXPECT_EQ(p.x, c.x) << c.lat << "," << c.lon;
    EXPECT_EQ(p.y, c.y) << c.lat << "," << c.lon;
  }
  EXPECT_EQ(proj.unproject(1000, 500), (LatLon{0, 0}));
  EXPECT_EQ(proj.world_size(), (tk::Size{2000, 1000}));
  // Non-finite in, non-finite out: nothing is validated.
  EXPECT_TRUE(std::isnan(proj.project(std::nan(""), 0).y));
}

TEST(BasemapShapes, RingBoxes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ShapeSet none = ring_bounds({});
  EXPECT_TRUE(none.rings.empty());
  EXPECT_TRUE(none.bounds.empty());
  // An empty ring, a single point, and a ring with a NaN in each axis. Each must still get a box,
  // because rings and bounds are matched by index.
  const ShapeSet set = ring_bounds({{}, {{3, 4}}, {{1, 5}, {nan, 2}, {4, nan}, {2, 9}}});
  ASSERT_EQ(set.rings.size(), 3u);
  ASSERT_EQ(set.bounds.size(), 3u);
  EXPECT_EQ(set.bounds[0], kEmptyRingBox);
  // An empty box keeps the largest float as its minimum, so the first real coordinate would always
  // replace it.
  EXPECT_EQ(set.bounds[0][0], 3.4028235e38f);
  EXPECT_EQ(set.bounds[1], (RingBox{3, 4, 3, 4}));
  // Coordinates count one by one, not point by point: {nan, 2} still gives the lowest y, 2, and
  // {4, nan} the highest x, 4.
  EXPECT_EQ(set.bounds[2], (RingBox{1, 2, 4, 9}));  // NaN never enters
  // Source points are latitude first, while boxes are x first: min x, min y, max x, max y.
  const ShapeSet projected = project_rings({{{90, -180}, {0, 0}}}, {2000, 1000});
  EXPECT_EQ(projected.bounds[0], (RingBox{0, 0, 1000, 500}));
}

TEST(BasemapShapes, LabelTiersByAreaRank) {
  // Areas are 100, 101 and so on, so the last source has the largest area and ranks first, and c0
  // ranks last.
  auto sources_of = [](int n) {
    std::vector<BasemapFeature> s;
    for (int i = 0; i < n; ++i) s.push_back({fmt::format("c{}", i), {0, 0}, static_cast<double>(100 + i)});
    return s;
  };
  EXPECT_TRUE(layout_area_labels({}, {2000, 1000}).empty());
  for (const MapLabel& l : layout_area_labels(sources_of(8), {2000, 1000})) {
    EXPECT_EQ(l.tier, 1);
    EXPECT_EQ(l.min_zoom, 0.0f);
  }
  // Areas grow with the index: source 0 is the smallest.
  struct Case {
    int sources;
    std::uint8_t tier;
    float min_zoom;
  } cases[] = {{9, 3, 3.0f}, {26, 6, 8.0f}, {71, 10, 25.0f}};
  // Each count puts c0 one rank past a tier's end. Of 9 sources it ranks ninth and gets tier 3, as
  // the first eight ranks are tier 1; ranks 26 and 71 begin tiers 6 and 10.
  for (const Case& c : cases) {
    const auto labels = layout_area_labels(sources_of(c.sources), {2000, 1000});
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(c.sources));
    EXPECT_EQ(labels[0].tier, c.tier) << c.sources;
    EXPECT_EQ(labels[0].min_zoom, c.min_zoom) << c.sources;
    EXPECT_EQ(labels[0].name, "c0");  // source order kept
    // c1 is one rank above c0, at 8, 25 or 70, so it is the last label of the tier before.
    // Together the two checks fix both sides of each boundary.
    EXPECT_EQ(labels[1].tier, c.sources == 9 ? 1 : c.sources == 26 ? 3 : 6);
  }
  // Equal areas: the earlier source ranks first.
  std::vector<BasemapFeature> equal = sources_of(8);
  // "late" ties with c0 at area 100, below the seven areas from 101 to 107. The tie decides who
  // gets the eighth place, the last of tier 1; the other falls to ninth and tier 3.
  equal.push_back({"late", {0, 0}, 100});
  equal[0].area = 100;
  const auto ranked = layout_area_labels(equal, {2000, 1000});
  EXPECT_EQ(ranked[0].tier, 1);
  EXPECT_EQ(ranked[8].tier, 3);
  EXPECT_EQ(ranked[8].pos, (tk::Point{1000, 500}));
}

TEST(BasemapShapes, LabelCachesCopyAsTheyAre) {
  MapLabel a;
  a.value_cache.get_or_fill([] { return 12.5f; });
  const MapLabel b = a;
  EXPECT_EQ(b.value_cache.get(), 12.5f);
  // Copying a label must not fill a cache that was empty in the source.
  EXPECT_FALSE(b.list_cache.get());
}

OverlayFeature store_test_country(std::string name, std::vector<Ring> rings) {
  return {OverlayFeature::Country{std::move(name), std::move(rings)}};
}

TEST(OverlayStoreTest, OwnersFollowTheFeatureIndex) {
  const Ring square = {{10, 10}, {10, 20}, {0, 20}, {0, 10}};
  const MapOverlay list = {
      {OverlayFeature::River{"Vistula", {{50, 19}, {54, 18}}}},
      store_test_country("Two", {square, {{40, 0}, {40, 5}, {35, 5}}}),
      {OverlayFeature::Poi{PoiSymbol::Church, 50.25, 19.5, ""}},
      {OverlayFeature::Land{{square}}},
      store_test_country("", {square}),
      {OverlayFeature::Land{{{}}}},
  };
  const OverlayStore s = build_overlay_store(list);
  EXPECT_EQ(s.river_owner, (std::vector<std::size_t>{0}));
  // Owners run parallel to the rings, not to the features: "Two" is feature 1 and has two rings,
  // so its index appears twice, and the unnamed country is feature 4.
  EXPECT_EQ(s.country_owner, (std::vector<std::size_t>{1, 1, 4}));
  // Feature 5 has only an empty ring, yet it keeps its entry, so that ring, box and owner indices
  // stay in step.
  EXPECT_EQ(s.land_owner, (std::vector<std::size_t>{3, 5}));
  ASSERT_EQ(s.pois.size(), 1u);
  EXPECT_EQ(s.pois[0].feature, 2u);
  EXPECT_EQ(s.pois[0].name, "");
  EXPECT_EQ(s.pois[0].kind, static_cast<std::uint8_t>(PoiSymbol::Church));
  EXPECT_EQ(s.pois[0].pos, project_point(50.25, 19.5));
  ASSERT_EQ(s.labels.size(), 1u);  // the unnamed country has none
  EXPECT_EQ(s.labels[0].name, "Two");
  EXPECT_EQ(s.labels[0].tier, 1);
  EXPECT_EQ(s.lands.bounds[1], kEmptyRingBox);
  EXPECT_EQ(s.rivers.rings[0].size(), 2u);
  EXPECT_EQ(s.countries.bounds.size(), 3u);
}

TEST(OverlayStoreTest, NothingLoadedIsEmptyAndSharedOnceBuilt) {
  // The current overlay outlives a single test, so it is cleared before the empty case is checked.
  set_current_map_overlay(std::nullopt);
  const OverlayStore empty = build_overlay_store();
  EXPECT_TRUE(empty.lands.rings.empty() && empty.countries.rings.empty() && empty.rivers.rings.empty());
  EXPECT_TRUE(empty.labels.empty() && empty.pois.empty() && empty.land_owner.empty());
  set_current_map_overlay(MapOverlay{{OverlayFeature::Poi{PoiSymbol::Mill, 1, 2, "m"}}});
  // Setting the overlay and publishing the store are separate steps; the shared store is read only
  // after both.
  publish_overlay_store();
  const auto first = shared_overlay_store();
  EXPECT_EQ(first, shared_overlay_store());
  ASSERT_EQ(first->pois.size(), 1u);
  set_current_map_overlay(std::nullopt);
  publish_overlay_store();
  EXPECT_EQ(first->pois.size(), 1u);  // a store handed out never changes
  EXPECT_TRUE(shared_overlay_store()->pois.empty());
}

// Gives each test a fresh configuration directory, so that the map packs it writes with pack() are
// the ones the era store loads.
class EraStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = corvane::testing::fresh_test_dir("corvane-erastore");
    config_home_.set(root_.c_str());
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes one map pack whose era lasts ten years from `from`. It returns void because the ASSERT
  // macros need that; a failed one leaves only this function, and the test goes on.
  void pack(const std::string& folder, std::string_view name, int from, int countries, bool admin0 = true) {
    const fs::path dir = map_packs_dir() / folder;
    fs::create_directories(dir);
    ASSERT_TRUE(write_file_atomically(dir / "manifest.toml",
                                      fmt::format("name = \"{}\"\nfrom = {}\nto = {}\n", name, from, from + 10)));
    if (!admin0) return;
    std::string features;
    for (int i = 0; i < countries; ++i) {
      // The sides grow with i, so k0 has the smallest area and ranks last among its era's labels.
      const double s = 1 + i;  // country i is a square of side 1 + i
      // Doubled braces are literal ones to fmt. The first placeholder puts a comma before every
      // feature but the first, and the ring repeats its first corner to close, as GeoJSON
      // requires.
      features += fmt::format(
          R"({}{{"type":"Feature","properties":{{"NAME":"k{}"}},"geometry":{{"type":"Polygon","coordinates":[[[0,0],[{},0],[{},{}],[0,{}],[0,0]]]}}}})",
          i ? "," : "", i, s, s, s, s);
    }
    ASSERT_TRUE(write_file_atomically(dir / "admin0.geojson",
                                      fmt::format(R"({{"type":"FeatureCollection","features":[{}]}})", features)));
  }

  fs::path root_;
  // Starts without a value because the directory is known only in SetUp, and is a member so that
  // it lasts through the whole test.
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(EraStoreTest, NoFolderIsEmpty) {
  EXPECT_TRUE(load_era_store({2000, 1000}).empty());
  // The shared store may still hold eras from an earlier test, so it is reloaded before it is
  // read.
  reload_era_store();
  EXPECT_TRUE(shared_era_store()->empty());
}

TEST_F(EraStoreTest, SortedByFromAndRankedPerEra) {
  pack("a", "First 1914", 1914, 9);
  pack("b", "Westphalia", 1648, 2);
  pack("c", "Second 1914", 1914, 1);
  pack("d", "Broken", 1700, 0, false);  // no admin0: skipped, the others load
  const EraStore store = load_era_store({2000, 1000});
  ASSERT_EQ(store.size(), 3u);
  EXPECT_EQ(store[0].from, 1648);
  // Equal years keep the folder listing's order.
  std::vector<std::string> listed;
  // The order of directory_iterator is unspecified, so the expected order is read from the folder
  // instead of assuming "a" before "c".
  for (const auto& entry : fs::directory_iterator(map_packs_dir()))
    if (entry.path().filename() == "a" || entry.path().filename() == "c")
      listed.push_back(entry.path().filename() == "a" ? "First 1914" : "Second 1914");
  EXPECT_EQ(store[1].name, listed[0]);
  EXPECT_EQ(store[2].name, listed[1]);
  const EraMap& nine = store[1].name == "First 1914" ? store[1] : store[2];
  const EraMap& one = store[1].name == "First 1914" ? store[2] : store[1];
  EXPECT_EQ(one.to, 1924);
  ASSERT_EQ(nine.labels.size(), 9u);
  EXPECT_EQ(nine.labels[0].tier, 3);  // k0 is the smallest of nine
  EXPECT_EQ(nine.labels[0].min_zoom, 3.0f);
  EXPECT_EQ(one.labels[0].tier, 1);  // ranked among its own era only
  // pack() writes no regions, and a pack without them still loads.
  EXPECT_TRUE(store[0].regions.rings.empty());
  EXPECT_EQ(nine.borders.rings.size(), 9u);
  // A reference taken before a reload keeps the old list.
  reload_era_store();
  const auto before = shared_era_store();
  fs::remove_all(map_packs_dir() / "b");
  reload_era_store();
  EXPECT_EQ(before->size(), 3u);
  // Four folders were written: "b" is now gone and "d" is still skipped, which leaves the two eras
  // of 1914.
  EXPECT_EQ(shared_era_store()->size(), 2u);
}

TEST(WorldBasemapTest, LakesByClassAndCities) {
  const Ring ring = {{1, 1}, {1, 2}, {2, 2}};
  const auto [lakes, detail] = split_lakes({{3, ring}, {4, ring}, {0, ring}, {5, ring}});
  EXPECT_EQ(lakes.rings.size(), 2u);
  EXPECT_EQ(detail.rings.size(), 2u);
  const auto cities = prepare_city_labels({corvane::CityLabel{"London", {51.5, -0.12}, 0, true}});
  ASSERT_EQ(cities.size(), 1u);
  // x = (-0.12 + 180) / 360 * 2000, about 999.3333, and y = (90 - 51.5) / 180 * 1000, about
  // 213.8889, each compared as the exact float.
  EXPECT_EQ(cities[0].pos.x, 999.33337f);
  EXPECT_EQ(cities[0].pos.y, 213.88889f);
  EXPECT_TRUE(cities[0].capital);
  EXPECT_EQ(cities[0].tier, 0);
}

TEST(WorldBasemapTest, BuiltOnceAndCopiesShareCaches) {
  const std::size_t decodes_before = builtin_table_decodes();
  const WorldBasemap* seen[2] = {};
  // Two threads ask for the world at once. Each writes its own slot, and the slots are read only
  // after both joins, so the test itself has no data race.
  std::thread a([&] { seen[0] = &world_basemap(); });
  std::thread b([&] { seen[1] = &world_basemap(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  const std::size_t decodes_after = builtin_table_decodes();
  world_basemap();
  EXPECT_EQ(builtin_table_decodes(), decodes_after);
  // An upper bound, not an exact count: if an earlier test in this process has already built the
  // world, no tables are decoded here.
  EXPECT_LE(decodes_after - decodes_before, 6u);
  const WorldBasemap& world = world_basemap();
  EXPECT_GT(world.countries.rings.size(), 100u);
  EXPECT_EQ(world.countries.rings.size(), world.countries.bounds.size());
  EXPECT_TRUE(world.local_names);
  EXPECT_TRUE(world.overlay->pois.empty());
  // Every built-in area stays inside the world after the date-line cut.
  for (const RingBox& b : world.countries.bounds) {
    // Elements 0 and 2 of a box are its lowest and highest x, and the world is 2000 wide.
    EXPECT_GE(b[0], 0);
    EXPECT_LE(b[2], 2000);
  }
  const WorldBasemap copy = map_view_basemap();
  // These compare pointers: the copy must use the very same caches, not equal ones, while its
  // overlay comes from the shared store.
  EXPECT_EQ(copy.name_cache, world.name_cache);
  EXPECT_EQ(copy.local_name_cache, world.local_name_cache);
  EXPECT_EQ(copy.placement_cache, world.placement_cache);
  EXPECT_EQ(copy.overlay, shared_overlay_store());
}

}  // namespace
}  // namespace corvane::ui
