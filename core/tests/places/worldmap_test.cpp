/*
 * Follows map data from text to shapes: GeoJSON and bare ring arrays are parsed into rings and
 * labels, gzip is unpacked first, and rings are projected onto a flat plane. Packs are then read
 * from a real folder, where a manifest gives name and years and layer files give the shapes. The
 * pack tests share a fixture that points XDG_CONFIG_HOME at a fresh root before a pack is written
 * or loaded. Positions are lon first in the texts but lat first once parsed, so expected values
 * look swapped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "logging.hpp"
#include "places/worldmap.hpp"
#include "places/worldmap_packs.hpp"
#include "test_support.hpp"
#include "worldmap_test_support.hpp"

namespace corvane::worldmap_test {
namespace {

using testing::gzip;

namespace fs = std::filesystem;
using testing::spit;

// Passed to fmt::format as an argument, so it needs no escaping. A closed ring with sides of 10:
// area 100 and centre (5, 5), while the mean of its five points would be (4, 4).
constexpr std::string_view kSquare = "[[0,0],[10,0],[10,10],[0,10],[0,0]]";

TEST(BasemapGeojson, ItemsRingsAndFeatures) {
  struct Case {
    std::string text;
    std::size_t rings;
    std::vector<std::string> features;
  };
  std::string sq(kSquare);
  // Texts that go through fmt::format double their literal braces; those passed straight in do
  // not. A label needs both a non-blank NAME and a ring, so there can be fewer names than rings.
  const std::vector<Case> cases = {
      // A bare geometry: rings, no label.
      {fmt::format(R"({{"type":"Polygon","coordinates":[{}]}})", sq), 1, {}},
      // A bare Feature with a NAME: one label, its name trimmed.
      {fmt::format(R"({{"type":"Feature","properties":{{"NAME":"  Gaul "}},"geometry":{{"type":"Polygon","coordinates":[{}]}}}})", sq),
       1, {"Gaul"}},
      // Blank NAME, lower-case name: rings, no label.
      {fmt::format(R"({{"features":[{{"type":"Feature","properties":{{"NAME":"  "}},"geometry":{{"type":"Polygon","coordinates":[{0}]}}}},
                     {{"type":"Feature","properties":{{"name":"x"}},"geometry":{{"type":"Polygon","coordinates":[{0}]}}}}]}})", sq),
       2, {}},
      // A Point with a name gives nothing at all.
      {R"({"features":[{"type":"Feature","properties":{"NAME":"P"},"geometry":{"type":"Point","coordinates":[1,2]}}]})", 0, {}},
      // Lower-case type contributes nothing.
      {fmt::format(R"({{"type":"polygon","coordinates":[{}]}})", sq), 0, {}},
      // One valid position, or only malformed ones: the ring is dropped; an
      // altitude is ignored.
      {R"({"type":"MultiLineString","coordinates":[[[1,2]],[["a",1],[2]],[[1,2,300],[3,4,5]]]})", 1, {}},
      // Holes are rings too; a MultiPolygon ring list; LineString whole.
      {fmt::format(R"({{"type":"GeometryCollection","geometries":[{{"type":"Polygon","coordinates":[{0},{0}]}},
                     {{"type":"MultiPolygon","coordinates":[[{0}],[{0}],7]}},{{"type":"LineString","coordinates":[[0,0],[1,1]]}}]}})", sq),
       5, {}},
      // A nested FeatureCollection gives rings but its features no labels.
      {fmt::format(R"({{"features":[{{"type":"FeatureCollection","features":[{{"type":"Feature","properties":{{"NAME":"In"}},
                     "geometry":{{"type":"Polygon","coordinates":[{}]}}}}]}}]}})", sq),
       1, {}},
      // Any valid JSON is a (possibly empty) map.
      {"42", 0, {}},
      {R"({"features":{"not":"an array"},"type":"FeatureCollection"})", 0, {}},
  };
  for (const auto& c : cases) {
    auto shapes = parse_basemap_geojson(c.text);
    ASSERT_TRUE(shapes) << c.text << ": " << shapes.error().message;
    EXPECT_EQ(shapes->rings.size(), c.rings) << c.text;
    std::vector<std::string> names;
    for (const auto& f : shapes->features) names.push_back(f.name);
    EXPECT_EQ(names, c.features) << c.text;
  }
}

// A holds a 1 by 1 ring before the 10 by 10 square, so taking the first ring would anchor it
// wrongly. B's ring is unclosed and still measures 2 * 2 = 4; its anchor must ignore the larger
// square, which belongs to A.
TEST(BasemapGeojson, LabelAnchorsTheLargestRingOfItsOwnItem) {
  std::string text = fmt::format(
      R"({{"features":[{{"type":"Feature","properties":{{"NAME":"A"}},"geometry":{{"type":"MultiPolygon","coordinates":[
      [[[100,0],[101,0],[101,1],[100,1],[100,0]]],[{}]]}}}},
      {{"type":"Feature","properties":{{"NAME":"B"}},"geometry":{{"type":"Polygon","coordinates":[[[20,20],[22,20],[22,22],[20,22]]]}}}}]}})",
      kSquare);
  auto shapes = parse_basemap_geojson(text);
  ASSERT_TRUE(shapes);
  ASSERT_EQ(shapes->features.size(), 2u);
  EXPECT_EQ(shapes->features[0], (BasemapFeature{"A", {5, 5}, 100}));
  EXPECT_EQ(shapes->features[1], (BasemapFeature{"B", {21, 21}, 4}));
}

TEST(BasemapGeojson, SyntaxErrorsNameLineAndColumn) {
  auto r = parse_basemap_geojson("{\"type\":\n  nope}");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find(" at line 2 column "), std::string::npos) << r.error().message;

  // Nesting deeper than 128 levels is refused rather than walked.
  std::string deep = std::string(129, '[') + std::string(129, ']');
  // The brackets balance, so depth is the sole reason to refuse: 129 is one too many, while 128
  // passes below.
  auto d = parse_basemap_geojson(deep);
  ASSERT_FALSE(d);
  EXPECT_NE(d.error().message.find("nesting deeper than 128"), std::string::npos) << d.error().message;
  EXPECT_TRUE(parse_basemap_geojson(std::string(128, '[') + std::string(128, ']')));
}

TEST(BasemapFeatureAnchor, Cases) {
  struct Case {
    std::vector<Ring> rings;
    std::optional<BasemapFeature> expected;
  };
  Ring square = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
  // Encloses nothing, so its area is 0 and the anchor falls back to the mean: (0 + 1 + 2 + 0) / 4
  // = 0.75 on both axes.
  Ring collinear = {{0, 0}, {1, 1}, {2, 2}, {0, 0}};
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{square}, BasemapFeature{"n", {2, 2}, 16}},
      // Equal areas: the later ring wins.
      {{square, {{10, 10}, {10, 14}, {14, 14}, {14, 10}}}, BasemapFeature{"n", {12, 12}, 16}},
      // All areas 0: the last ring; the mean of its points, closing point included.
      {{{{5, 5}}, collinear}, BasemapFeature{"n", {0.75, 0.75}, 0}},
      // ... and when that last ring is empty, no feature.
      {{collinear, {}}, std::nullopt},
      {{{{3, 7}}}, BasemapFeature{"n", {3, 7}, 0}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(make_basemap_feature("n", cases[i].rings), cases[i].expected) << "case " << i;
}

TEST(RingArrayJson, ReadsExactlyTheShape) {
  auto rings = parse_ring_array_json(" [[[1,2],[3.5,-4]],[],[[7,8]]] \n");
  ASSERT_TRUE(rings) << rings.error().message;
  // The pair [3.5,-4] is lon, lat and becomes {-4, 3.5}. Unlike the GeoJSON reader, this one keeps
  // empty rings and single points.
  EXPECT_EQ(*rings, (std::vector<Ring>{{{2, 1}, {-4, 3.5}}, {}, {{8, 7}}}));

  for (std::string_view bad : {"[[[1,2,3]]]", "[[[1]]]", "[[[1,\"2\"]]]", "[[1,2]]", "{}", "[[[1,2]]] x",
                               "[[[1,2]]]]", "[[[[1,2]]]]", "[[[1,null]]]"}) {
    auto r = parse_ring_array_json(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_NE(r.error().message.find(" at line 1 column "), std::string::npos) << bad << ": " << r.error().message;
  }
}

// The scanner that reads the tables as written gives what the JSON reader's
// events give, value for value (the sign of a zero too), and leaves every
// text it does not take, right or wrong, to that reader and its message.
TEST(RingArrayJson, TheFastRoadEqualsTheReader) {
  // An ASSERT in here leaves only the lambda, so one bad text does not stop the rest; the trace
  // puts the text in each failure.
  auto same = [](std::string_view text) {
    SCOPED_TRACE(std::string(text));
    auto fast = parse_ring_array_json(text);
    auto plain = parse_ring_array_json_by_events(text);
    ASSERT_EQ(fast.has_value(), plain.has_value());
    if (!fast) {
      EXPECT_EQ(fast.error().message, plain.error().message);
      return;
    }
    ASSERT_EQ(*fast, *plain);
    for (std::size_t r = 0; r < fast->size(); ++r)
      for (std::size_t i = 0; i < (*fast)[r].size(); ++i) {
        // -0.0 == 0.0 holds, so the comparison above would miss a lost minus sign, as in
        // [[[-0,0]]].
        EXPECT_EQ(std::signbit((*fast)[r][i].lat), std::signbit((*plain)[r][i].lat));
        EXPECT_EQ(std::signbit((*fast)[r][i].lon), std::signbit((*plain)[r][i].lon));
      }
  };
  // The list does not say which texts are valid, only that both readers must agree.
  // 9007199254740993 has no exact double, so both must round it alike; 1e400 and 1e-400 lie
  // outside the range of a double.
  for (std::string_view text :
       {"[]", " [ ] ", "[[]]", "[[],[]]", "[[[1,2]]]", "\t[\r\n[ [ 1 , 2 ] , [3,4] ]\n]\n", "[[[-0,0]]]",
        "[[[-0.0,0.0]]]", "[[[1e2,1E-2]]]", "[[[1.5e+3,-2.25E0]]]", "[[[123456789012345678901234567890,1]]]",
        "[[[9007199254740993,-9223372036854775808]]]", "[[[18446744073709551615,0.1]]]",
        "[[[179.999,-89.999],[0.001,0.0001]]]", "[[[1e400,1]]]", "[[[1e-400,1]]]", "[[[01,2]]]", "[[[1.,2]]]",
        "[[[.5,2]]]", "[[[+1,2]]]", "[[[1,2],]]", "[[[1,2]],]", "[[[1,2]]", "[[[1 2]]]", "[[[1,2,3]]]",
        "[[[1]]]", "[[[inf,2]]]", "[[[nan,2]]]", "[[[1,2]]] x", "\xef\xbb\xbf[[[1,2]]]", "[[[1,\"2\"]]]",
        "[[1,2]]", "{}", "", "[[[1,2]]]]", "[[[[1,2]]]]", "[[[1,null]]]", "[[[1e,2]]]", "[[[-,2]]]",
        "[[[1e+,2]]]"})
    same(text);
}

TEST(RingArrayJson, GzipForm) {
  auto rings = decode_gzip_ring_array(gzip("[[[1,2],[3,4],[5,6]]]"));
  ASSERT_TRUE(rings);
  EXPECT_EQ(rings->size(), 1u);
  // Each refusal comes from a different stage: no gzip stream at all, a stray byte after the
  // unpacked array, and positions of three numbers.
  EXPECT_FALSE(decode_gzip_ring_array("not gzip"));
  EXPECT_FALSE(decode_gzip_ring_array(gzip("[[[1,2]]]\xff")));
  EXPECT_FALSE(decode_gzip_ring_array(gzip("[[[1,2,3]]]")));
}

// The expected points fit x = (lon + 180) / 360 * width and y = (90 - lat) / 180 * height: lat 0,
// lon 0 lands on (1000, 500). An empty ring keeps its slot, so output indexes match the input.
TEST(WorldProjection, CornersAndShape) {
  auto out = project_rings_to_world({{{90, -180}, {-90, 180}, {0, 0}}, {}, {{100, 200}}}, 2000, 1000);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (WorldRing{{0, 0}, {2000, 1000}, {1000, 500}}));
  EXPECT_TRUE(out[1].empty());
  // Outside the plane, not clipped.
  EXPECT_FLOAT_EQ(out[2][0][0], 2000.0f * 380.0f / 360.0f);
  EXPECT_LT(out[2][0][1], 0.0f);
}

// --- Map packs on a real folder ---------------------------------------------------

class MapPacksTest : public ::testing::Test {
 protected:
  // root_ must be set before its c_str() is taken, and the variable must name it before a test
  // body asks for map_packs_dir().
  void SetUp() override {
    root_ = testing::fresh_test_dir("corvane-mappacks");
    config_home_.set(root_.c_str());
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes only the manifest and returns the folder, so a test adds layer files itself or leaves
  // them out on purpose. Nothing here makes the folder; spit has to create missing parents.
  fs::path pack(std::string_view name, std::string_view manifest) {
    fs::path dir = map_packs_dir() / name;
    spit(dir / "manifest.toml", manifest);
    return dir;
  }
  // One closed triangle under one name gives a single ring and a single label. The name is pasted
  // in raw, so a quote or backslash in it would break the JSON.
  static std::string feature_collection(std::string_view name) {
    return fmt::format(R"({{"type":"FeatureCollection","features":[{{"type":"Feature","properties":{{"NAME":"{}"}},
        "geometry":{{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,0]]]}}}}]}})", name);
  }

  fs::path root_;
  testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(MapPacksTest, ManifestRules) {
  struct Case {
    std::string folder;
    std::string manifest;
    Result<MapPackManifest> expected;
  };
  // A single-year era is allowed. A name that is not a string falls back to the folder name, while
  // an empty string is kept. The wide years, cut to 32 bits, would read as 1500 and 1600 and pass
  // as a plausible era.
  const std::vector<Case> cases = {
      {"same", "name = \"Same\"\nfrom = 1500\nto = 1500\n", MapPackManifest{"Same", 1500, 1500}},
      {"backwards", "from = 1600\nto = 1500\n", fail("manifest.toml: from 1600 > to 1500")},
      {"float", "from = 1500.0\nto = 1600\n", fail("manifest.toml: missing integer `from`")},
      {"only-to", "to = 1600\n", fail("manifest.toml: missing integer `from`")},
      {"no-to", "from = 1\nto = \"2\"\n", fail("manifest.toml: missing integer `to`")},
      // Cutting a wide year to 32 bits would give a wrong era.
      {"wide", "from = 4294968796\nto = 4294968896\n", fail("manifest.toml: missing integer `from`")},
      {"int-name", "name = 7\nfrom = -500\nto = 10\n", MapPackManifest{"int-name", -500, 10}},
      {"empty-name", "name = \"\"\nfrom = 1\nto = 2\n", MapPackManifest{"", 1, 2}},
  };
  for (const auto& c : cases) {
    auto read = read_map_pack_manifest(pack(c.folder, c.manifest));
    EXPECT_EQ(read, c.expected) << c.folder << ": " << (read ? read->name : read.error().message);
  }
  auto missing = read_map_pack_manifest(root_ / "nowhere");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message.starts_with("manifest.toml: ")) << missing.error().message;
  auto broken = read_map_pack_manifest(pack("broken", "from = = 3\n"));
  ASSERT_FALSE(broken);
  EXPECT_FALSE(broken.error().message.starts_with("manifest.toml")) << broken.error().message;
}

TEST_F(MapPacksTest, ManifestWrittenReadsBack) {
  // The quotes in the name must come out escaped and the year must keep its sign; comparing the
  // exact text also fixes the key order.
  auto text = serialize_map_pack_manifest("World 1492 \"x\"", -1492, 1530);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "name = \"World 1492 \\\"x\\\"\"\nfrom = -1492\nto = 1530\n");
  fs::path dir = pack("w", *text);
  EXPECT_EQ(read_map_pack_manifest(dir), (MapPackManifest{"World 1492 \"x\"", -1492, 1530}));
}

TEST_F(MapPacksTest, LayersPicksTheFirstSuffixThatExists) {
  fs::path both = pack("both", "from = 1\nto = 2\n");
  // The .json written next is good, so a success here would mean the reader fell back to it after
  // the .geojson failed.
  spit(both / "admin0.geojson", "{ broken");
  spit(both / "admin0.json", "[[[1,2],[3,4],[5,6]]]");
  auto r = load_world_base_layers(both);
  ASSERT_FALSE(r);  // the .json file is never tried
  EXPECT_NE(r.error().message.find(" at line 1 column "), std::string::npos) << r.error().message;

  fs::path json = pack("json", "from = 1\nto = 2\n");
  spit(json / "admin0.json", "[[[1,2],[3,4],[5,6]]]");
  fs::path gz = pack("gz", "from = 1\nto = 2\n");
  spit(gz / "admin0.json.gz", gzip("[[[1,2],[3,4],[5,6]]]"));
  // Plain and gzipped tables must give the same layers. A ring array carries no names, so there
  // are no features, and a missing admin1 is an empty layer, not an error.
  for (const fs::path& dir : {json, gz}) {
    auto layers = load_world_base_layers(dir);
    ASSERT_TRUE(layers) << layers.error().message;
    EXPECT_EQ(layers->admin0_rings, (std::vector<Ring>{{{2, 1}, {4, 3}, {6, 5}}}));
    EXPECT_TRUE(layers->admin0_features.empty());
    EXPECT_TRUE(layers->admin1_rings.empty());
  }
}

TEST_F(MapPacksTest, FolderWalkWarnsSkipsAndOrders) {
  // Listed in the order the system gives; equal `from` must keep it.
  auto ok = [&](std::string_view name, int from, std::string_view label) {
    fs::path dir = pack(name, fmt::format("name = \"{}\"\nfrom = {}\nto = {}\n", label, from, from + 10));
    spit(dir / "admin0.geojson", feature_collection(label));
    return dir;
  };
  ok("late", 1800, "Late");
  ok("early", -200, "Early");
  ok("mid-a", 1000, "MidA");
  ok("mid-b", 1000, "MidB");
  fs::path no_admin0 = pack("no-admin0", "from = 1\nto = 2\n");
  fs::path bad_admin1 = ok("bad-admin1", 5, "BadAdmin1");
  // An absent admin1 is fine, but one that does not parse costs the pack its place, even with a
  // good admin0.
  spit(bad_admin1 / "admin1.geojson", "[");
  fs::path good_admin1 = ok("good-admin1", 6, "GoodAdmin1");
  spit(good_admin1 / "admin1.json", "[[[1,1],[2,2],[3,1]],[]]");
  fs::path bad_manifest = pack("bad-manifest", "from = 9\n");
  spit(bad_manifest / "admin0.geojson", feature_collection("X"));
  // A file directly in the maps folder is no pack and is passed over without a warning, as the
  // total of three below shows.
  spit(map_packs_dir() / "stray.geojson", feature_collection("Stray"));
  // A link to a pack folder is passed over: nothing is read through links.
  fs::create_directory_symlink(map_packs_dir() / "late", map_packs_dir() / "linked");

  // directory_iterator promises no fixed order, so the order of the two packs that both start at
  // 1000 is read from the disk, not assumed.
  std::vector<std::string> listing_order;
  for (const auto& entry : fs::directory_iterator(map_packs_dir()))
    if (entry.path().filename() == "mid-a" || entry.path().filename() == "mid-b")
      listing_order.push_back(entry.path().filename() == "mid-a" ? "MidA" : "MidB");

  log::Capture capture;
  auto packs = load_era_packs();
  std::vector<std::string> names;
  for (const auto& p : packs) names.push_back(p.name);
  // bad-admin1 (from 5) is left out whole.
  std::vector<std::string> expected = {"Early", "GoodAdmin1"};
  expected.insert(expected.end(), listing_order.begin(), listing_order.end());
  expected.push_back("Late");
  ASSERT_EQ(names, expected);
  EXPECT_EQ(packs[1].admin1_rings.size(), 2u);
  EXPECT_EQ(packs[0].admin0_features.size(), 1u);

  // An empty error leaves the wording open, which serves bad-admin1, where the text comes from the
  // JSON reader.
  auto warned = [&](const fs::path& dir, std::string_view error) {
    return capture.count(log::Level::Warn, fmt::format("skipping map pack {}: {}", dir.string(), error));
  };
  EXPECT_EQ(warned(no_admin0, "no admin0.{geojson,json,json.gz}"), 1u);
  EXPECT_EQ(warned(bad_admin1, ""), 1u);
  EXPECT_EQ(warned(bad_manifest, "manifest.toml: missing integer `to`"), 1u);
  EXPECT_EQ(capture.count(log::Level::Warn), 3u);
  EXPECT_EQ(capture.count(log::Level::Info, "map era pack: \"Early\" [-200..=-190], 1 rings"), 1u);

  log::Capture list_capture;
  // Listing needs only a readable manifest: no-admin0 and bad-admin1 appear here although the load
  // refused them, and the one warning left is for bad-manifest.
  auto listed = list_installed_map_packs();
  std::vector<std::string> folders;
  for (const auto& p : listed) folders.push_back(p.folder_name);
  std::vector<std::string> expected_folders = {"early", "no-admin0", "bad-admin1", "good-admin1"};
  for (const auto& n : listing_order) expected_folders.push_back(n == "MidA" ? "mid-a" : "mid-b");
  expected_folders.push_back("late");
  EXPECT_EQ(folders, expected_folders);
  EXPECT_EQ(listed[1].manifest.name, "no-admin0");
  EXPECT_EQ(listed[1].folder_path, no_admin0);
  EXPECT_EQ(list_capture.count(log::Level::Warn), 1u);
}

// pack() is not called, so this test never creates the maps folder. Having no packs is a normal
// state, so no log record of any level may appear.
TEST_F(MapPacksTest, MissingMapsFolderGivesNothingQuietly) {
  log::Capture capture;
  EXPECT_TRUE(load_era_packs().empty());
  EXPECT_TRUE(list_installed_map_packs().empty());
  EXPECT_EQ(capture.records().size(), 0u);
}

}  // namespace
}  // namespace corvane::worldmap_test
