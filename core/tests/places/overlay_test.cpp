/*
 * Writes map overlays as GeoJSON text and reads them back through map.geojson in a fresh vault
 * folder, checking the elements, the exact bytes and the logged warnings. Coordinates are [lon,
 * lat] in the file but latitude first in memory, so expected values look swapped beside their
 * JSON. Files that cannot be read must be reported and left untouched. Later tests leave the vault
 * aside: they cover the published current list, compare the writer with golden files built from
 * fixed tables and seeded random lists, and check that text made from a kept memo equals text
 * written whole.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "logging.hpp"
#include "places/overlay.hpp"
#include "places/overlay_text.hpp"
#include "test_support.hpp"

namespace corvane::overlay_test {
namespace {

namespace fs = std::filesystem;
using testing::slurp;
using testing::spit;
using Land = OverlayFeature::Land;
using Country = OverlayFeature::Country;
using River = OverlayFeature::River;
using Poi = OverlayFeature::Poi;

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override { vault_ = testing::fresh_test_dir("corvane-overlay"); }
  void TearDown() override { fs::remove_all(vault_); }

  // Goes through a real file, replacing the one of an earlier call, so a test can load several
  // texts in a row.
  std::optional<MapOverlay> load(std::string_view text) {
    spit(vault_ / "map.geojson", text);
    return load_map_overlay(vault_);
  }
  // One feature object with the given properties and geometry.
  std::optional<MapOverlay> load_feature(std::string_view properties, std::string_view geometry) {
    // Both arguments are pasted in as raw JSON, which lets a case pass null or a malformed
    // geometry. The doubled braces are how fmt writes a literal brace.
    return load(fmt::format(R"({{"type":"FeatureCollection","features":[{{"type":"Feature","properties":{},"geometry":{}}}]}})",
                            properties, geometry));
  }

  fs::path vault_;
};

TEST_F(OverlayTest, WrittenLayoutReadsBackByteForByte) {
  fs::path fixture = testing::source_dir() / "core/tests/fixtures/worldmap/overlay_roundtrip.geojson";
  std::string text = slurp(fixture);
  // Without this an empty fixture would only show up later, as a puzzling failure to load.
  ASSERT_FALSE(text.empty());
  log::Capture capture;
  auto list = load(text);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 7u);
  EXPECT_EQ(capture.count(log::Level::Warn), 0u);
  // Rings come back open; -0.0 stays negative zero.
  const auto& land = std::get<Land>((*list)[0].shape);
  ASSERT_EQ(land.rings.size(), 1u);
  ASSERT_EQ(land.rings[0].size(), 3u);
  // Compared by sign bit because -0.0 == 0.0 is true; an equality check would not notice the lost
  // sign.
  EXPECT_TRUE(std::signbit(land.rings[0][2].lat));
  EXPECT_EQ(std::get<Country>((*list)[1].shape).rings.size(), 2u);
  EXPECT_EQ(std::get<Country>((*list)[1].shape).name, "Łódź \"Land\"\t\\ \x01");
  EXPECT_EQ(std::get<River>((*list)[4].shape).name, std::nullopt);
  EXPECT_EQ(std::get<Poi>((*list)[5].shape), (Poi{PoiSymbol::Mill, 52.2297, 21.0125, "Old mill"}));
  // The list read above is written again and must give the fixture's own bytes, which also covers
  // the number format, the key order and the escapes in the names.
  EXPECT_EQ(serialize_map_overlay(*list), text);
}

TEST_F(OverlayTest, WriterLayoutDetails) {
  // An empty list keeps its "features" array on one line, and the text ends without a line break.
  EXPECT_EQ(serialize_map_overlay({}), "{\n  \"features\": [],\n  \"type\": \"FeatureCollection\"\n}");
  // A single Poi: properties sorted by key, the pair as [lon, lat] on two lines.
  std::string poi = serialize_map_overlay({{Poi{PoiSymbol::Church, 13, 14, "a"}}});
  EXPECT_NE(poi.find("\"properties\": {\n        \"ardeny_kind\": \"poi\",\n        \"name\": \"a\",\n"
                     "        \"poi\": \"church\"\n      },"),
            std::string::npos)
      << poi;
  EXPECT_NE(poi.find("\"coordinates\": [\n          14.0,\n          13.0\n        ],"), std::string::npos) << poi;

  // A Land with no rings is an empty MultiPolygon, skipped when read back.
  std::string empty_land = serialize_map_overlay({{Land{}}});
  EXPECT_NE(empty_land.find("\"coordinates\": [],\n        \"type\": \"MultiPolygon\""), std::string::npos)
      << empty_land;
  log::Capture capture;
  auto back = load(empty_land);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->empty());
  EXPECT_EQ(capture.count(log::Level::Warn, "map overlay: degenerate polygon skipped"), 1u);

  // Non-finite coordinates are written as null; their position disappears.
  double nan = std::numeric_limits<double>::quiet_NaN();
  // Of the four points, the second has no valid latitude and the third no valid longitude. A
  // single null is enough to drop the whole position, so the river reads back with its first and
  // last points only.
  std::string river = serialize_map_overlay(
      {{River{"r", {{1, 2}, {nan, 4}, {5, std::numeric_limits<double>::infinity()}, {7, 8}}}}});
  EXPECT_NE(river.find("null"), std::string::npos);
  auto read = load(river);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (MapOverlay{{River{"r", {{1, 2}, {7, 8}}}}}));

  // A ring already closed is closed once; a ring of one point is two equal
  // positions; a closed ring [A, B, A, A] keeps [A, B, A].
  auto closed = serialize_map_overlay({{Country{"c", {{{0, 0}, {0, 1}, {1, 1}, {0, 0}}}}}});
  EXPECT_EQ(closed, serialize_map_overlay({{Country{"c", {{{0, 0}, {0, 1}, {1, 1}}}}}}));
}

// Each row is one feature: its properties, its geometry, the elements expected from it and the one
// warning it may cause.
TEST_F(OverlayTest, ReaderEdgeCases) {
  struct Case {
    std::string properties;
    std::string geometry;
    MapOverlay expected;
    std::string warning;  // "" for none
  };
  // The same triangle twice: closed and longitude first as the file has it, open and latitude
  // first as the list keeps it. The file's [1,0] is the list's {0, 1}.
  const std::string tri = "[[0,0],[1,0],[1,1],[0,0]]";
  const Ring open_tri = {{0, 0}, {0, 1}, {1, 1}};
  const std::string poly = fmt::format(R"({{"type":"Polygon","coordinates":[{}]}})", tri);
  // A polygon with a name becomes a Country and one without becomes a Land, unless ardeny_kind
  // decides: "land" drops the name, "country" allows an empty one. Some input vanishes without a
  // warning: stray numbers among the lines or polygons, a one-point line inside a MultiLineString,
  // a LineString with no coordinates at all, a bad point. A third number in a position is ignored.
  // A symbol has to match exactly apart from blanks around it, so "Mill" falls back to Village
  // while " mill " is read as Mill.
  const std::vector<Case> cases = {
      {"{}", "null", {}, "map overlay: unsupported geometry None skipped"},
      {"{}", R"({"type":"Circle"})", {}, "map overlay: unsupported geometry Some(\"Circle\") skipped"},
      {"{}", R"({"type":"Ci\"r"})", {}, "map overlay: unsupported geometry Some(\"Ci\\\"r\") skipped"},
      // Names: "name" first, then "NAME", trimmed; both blank gives none.
      {R"({"name":7,"NAME":"  Terra "})", poly, {{Country{"Terra", {open_tri}}}}, ""},
      {R"({"name":" ","NAME":""})", poly, {{Land{{open_tri}}}}, ""},
      {R"({"ardeny_kind":"country"})", poly, {{Country{"", {open_tri}}}}, ""},
      {R"({"ardeny_kind":"land","name":"x"})", poly, {{Land{{open_tri}}}}, ""},
      {R"({"ardeny_kind":"river"})", poly, {}, "map overlay: polygon with ardeny_kind \"river\" skipped"},
      // Outer ring and hole: two rings.
      {"{}", fmt::format(R"({{"type":"Polygon","coordinates":[{0},{0}]}})", tri), {{Land{{open_tri, open_tri}}}}, ""},
      // [A,B,A] opens to [A,B] and goes; [A,B,A,A] loses only the last.
      {"{}", R"({"type":"Polygon","coordinates":[[[0,0],[1,1],[0,0]]]})", {}, "map overlay: degenerate polygon skipped"},
      {"{}", R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,1],[0,0],[0,0]]],7]})",
       {{Land{{{{0, 0}, {1, 1}, {0, 0}}}}}}, ""},
      {"{}", R"({"type":"Polygon"})", {}, "map overlay: degenerate polygon skipped"},
      // Rivers.
      {R"({"name":"R"})", R"({"type":"LineString","coordinates":[[1,2]]})", {}, "map overlay: degenerate river skipped"},
      {"{}", R"({"type":"LineString"})", {}, ""},
      {R"({"name":"R"})", R"({"type":"MultiLineString","coordinates":[[[1,2]],[[1,2,9],[3,4]],5]})",
       {{River{"R", {{2, 1}, {4, 3}}}}}, ""},
      // Points and their symbol.
      {R"({"ardeny_kind":"country","poi":"mill"})", R"({"type":"Point","coordinates":[1,2]})",
       {{Poi{PoiSymbol::Village, 2, 1, ""}}}, ""},
      {R"({"poi":"mill","name":"M"})", R"({"type":"Point","coordinates":[13,2]})", {{Poi{PoiSymbol::Mill, 2, 13, "M"}}}, ""},
      {R"({"poi":"Mill"})", R"({"type":"Point","coordinates":[1,2]})", {{Poi{PoiSymbol::Village, 2, 1, ""}}}, ""},
      {R"({"ardeny_kind":"poi","poi":" mill "})", R"({"type":"Point","coordinates":[1,2]})",
       {{Poi{PoiSymbol::Mill, 2, 1, ""}}}, ""},
      {"{}", R"({"type":"Point","coordinates":[1]})", {}, ""},
      {"{}", R"({"type":"MultiPoint","coordinates":[[1,2],["x",1],[3,4,5]]})",
       {{Poi{PoiSymbol::Village, 2, 1, ""}}, {Poi{PoiSymbol::Village, 4, 3, ""}}}, ""},
      // Members of a collection inherit the feature's texts.
      {R"({"name":"G","poi":"cave"})",
       fmt::format(R"({{"type":"GeometryCollection","geometries":[{},{{"type":"Point","coordinates":[5,6]}}]}})", poly),
       {{Country{"G", {open_tri}}}, {Poi{PoiSymbol::Cave, 6, 5, "G"}}}, ""},
  };
  for (const auto& c : cases) {
    // A capture for each row, so a warning from one row cannot be counted for another.
    log::Capture capture;
    auto list = load_feature(c.properties, c.geometry);
    // A skipped geometry still gives a list, if an empty one; no list at all is kept for files
    // that are absent or unreadable.
    ASSERT_TRUE(list) << c.geometry;
    EXPECT_EQ(*list, c.expected) << c.properties << " " << c.geometry;
    // Silence is part of what a row expects: one without a warning must log none.
    if (c.warning.empty()) {
      EXPECT_EQ(capture.count(log::Level::Warn), 0u) << c.geometry;
    } else {
      EXPECT_EQ(capture.count(log::Level::Warn, c.warning), 1u) << c.geometry;
    }
  }
}

TEST_F(OverlayTest, DocumentShapes) {
  // A collection without features is a valid, empty overlay and not the same as having none.
  auto empty = load(R"({"type":"FeatureCollection","features":[]})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // A bare Feature, a bare geometry: one element each.
  auto feature = load(R"({"type":"Feature","properties":{"name":"P"},"geometry":{"type":"Point","coordinates":[1,2]}})");
  EXPECT_EQ(feature, (MapOverlay{{Poi{PoiSymbol::Village, 2, 1, "P"}}}));
  auto bare = load(R"({"type":"Point","coordinates":[1,2]})");
  EXPECT_EQ(bare, (MapOverlay{{Poi{PoiSymbol::Village, 2, 1, ""}}}));
  // A bad feature does not stop the others.
  auto mixed = load(R"({"features":[{"geometry":null},{"geometry":{"type":"Point","coordinates":[3,4]}}]})");
  EXPECT_EQ(mixed, (MapOverlay{{Poi{PoiSymbol::Village, 4, 3, ""}}}));
}

// A file that does not read is the user's drawing all the same: it stays
// where it is, byte for byte, and the reader says why it could not read it.
TEST_F(OverlayTest, UnreadableFilesStayWhereTheyAreWithTheirReason) {
  {
    // A vault without the file is an ordinary state: it gives no list, has a state of its own and
    // logs nothing.
    log::Capture capture;
    EXPECT_EQ(load_map_overlay(vault_), std::nullopt);
    EXPECT_EQ(read_map_overlay_file(vault_).state, MapOverlayFile::State::Absent);
    EXPECT_EQ(capture.records().size(), 0u);
  }
  struct Case {
    std::string bytes;
    std::string reason;
  };
  // A complete, valid feature. With text trailing after the document, it must not be returned as a
  // partial result.
  const std::string point = R"({"type":"Feature","properties":{"name":"Kept"},"geometry":{"type":"Point","coordinates":[1,2]}})";
  // Each row fails for a reason of its own: a syntax error on the third line, text after the end,
  // 1e999 being too large for a double, NaN not being JSON, 129 nested arrays where 128 are
  // allowed, and bytes that never occur in UTF-8.
  const std::vector<Case> cases = {
      {"{\"features\": [\n  1,\n  oops]}", " at line 3 column "},
      {"{\"features\": [" + point + "]} trailing", "at line 1 column "},
      {R"({"features": [{"type":"Feature","geometry":{"type":"Point","coordinates":[1e999,2]}}]})", "number overflow"},
      {R"({"features": [{"type":"Feature","geometry":{"type":"Point","coordinates":[NaN,2]}}]})", "at line 1 column "},
      {std::string(129, '[') + std::string(129, ']'), "nesting deeper than 128"},
      {"{\"name\": \"\xff\xfe\"}", "not UTF-8"},
  };
  for (const auto& c : cases) {
    // Cut to 60 bytes to keep the trace short, as the nesting row alone is 258 bytes long.
    SCOPED_TRACE(c.bytes.substr(0, 60));
    spit(vault_ / "map.geojson", c.bytes);
    log::Capture capture;
    const MapOverlayFile file = read_map_overlay_file(vault_);
    EXPECT_EQ(file.state, MapOverlayFile::State::Unreadable);
    EXPECT_NE(file.problem.find(c.reason), std::string::npos) << file.problem;
    // Counted before load_map_overlay below reads the same file a second time.
    EXPECT_EQ(capture.count(log::Level::Warn, "map.geojson cannot be read, left as it is: "), 1u);
    EXPECT_EQ(load_map_overlay(vault_), std::nullopt);
    EXPECT_EQ(slurp(vault_ / "map.geojson"), c.bytes);
    // The bytes stay under their own name: no copy or renamed file may appear beside them.
    EXPECT_FALSE(fs::exists(vault_ / "map.geojson.bad"));
  }
}

// A detailed overlay (a border or river file put in the vault, or a long
// drawing) runs past 16 MiB as written: it reads back whole.
TEST_F(OverlayTest, ATwentyMegabyteOverlayIsWrittenAndReadBack) {
  // 100 countries of 2200 points make 220,000 positions. Sines and cosines give nearly every
  // number its full run of digits, which brings the text past 20,000,000 bytes and so past 16 MiB,
  // which is 16,777,216.
  MapOverlay overlay;
  for (int c = 0; c < 100; ++c) {
    // Starts with one empty ring, because the loop below fills rings[0].
    Country country{fmt::format("Land {}", c), {{}}};
    for (int i = 0; i < 2200; ++i)
      country.rings[0].push_back({45.0 + c * 0.01 + std::sin(i * 0.003) / 7.0, 10.0 + std::cos(i * 0.003) / 3.0});
    overlay.push_back({std::move(country)});
  }
  ASSERT_TRUE(write_map_overlay_file(vault_, overlay));
  const auto size = fs::file_size(vault_ / "map.geojson");
  EXPECT_GT(size, 20'000'000u);
  EXPECT_LT(size, kMaxOverlayFileBytes);
  // Starts after the write, so it holds only what reading logs, and a large but valid file must
  // log nothing at all.
  log::Capture capture;
  auto back = load_map_overlay(vault_);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, overlay);
  EXPECT_EQ(capture.records().size(), 0u);
}

TEST_F(OverlayTest, AFileOverTheCapIsLoggedAndLeftWhereItIs) {
  // resize_file needs an existing file, so an empty one is made first and then stretched to one
  // byte over the cap.
  spit(vault_ / "map.geojson", "");
  fs::resize_file(vault_ / "map.geojson", kMaxOverlayFileBytes + 1);  // sparse: costs no disk
  log::Capture capture;
  const MapOverlayFile file = read_map_overlay_file(vault_);
  EXPECT_EQ(file.state, MapOverlayFile::State::Unreadable);
  EXPECT_EQ(file.problem, fmt::format("it holds more than {} bytes, the most read", kMaxOverlayFileBytes));
  EXPECT_EQ(capture.count(log::Level::Warn, "it holds more than"), 1u);
  // Only the size is compared, so the test does not have to read the huge file itself.
  EXPECT_EQ(fs::file_size(vault_ / "map.geojson"), kMaxOverlayFileBytes + 1);
  EXPECT_FALSE(fs::exists(vault_ / "map.geojson.bad"));
}

TEST(CurrentOverlay, HandlesKeepTheirListAfterAPublication) {
  // The published list is shared by the whole process, so the test clears it first instead of
  // relying on what ran before.
  set_current_map_overlay(std::nullopt);
  EXPECT_EQ(current_map_overlay(), nullptr);
  // An empty list counts as published: the handle is not null but points to a list with no
  // elements.
  set_current_map_overlay(MapOverlay{});
  ASSERT_NE(current_map_overlay(), nullptr);
  EXPECT_TRUE(current_map_overlay()->empty());

  set_current_map_overlay(MapOverlay{{Poi{PoiSymbol::Tower, 1, 2, "old"}}});
  auto before = current_map_overlay();
  EXPECT_EQ(current_map_overlay(), before);  // the same list, not a copy
  set_current_map_overlay(MapOverlay{{Poi{PoiSymbol::Tower, 1, 2, "new"}}});
  // Publishing swaps in a new list and leaves the old one unchanged, so a holder of the earlier
  // handle goes on reading what it got.
  EXPECT_EQ(std::get<Poi>((*before)[0].shape).name, "old");
  EXPECT_EQ(std::get<Poi>((*current_map_overlay())[0].shape).name, "new");
  set_current_map_overlay(std::nullopt);
  EXPECT_EQ(current_map_overlay(), nullptr);
  // With the current list cleared, this handle is the old list's last owner: nothing else keeps
  // replaced lists alive.
  EXPECT_EQ(before.use_count(), 1);
}

// The writer's exact bytes against goldens written by the first writer (a
// tree of nodes printed by one routine; the round-trip fixture above is
// one more): a table of small lists at every edge of the format, and seeded
// random lists of every kind with numbers of every magnitude.

fs::path golden_path(std::string_view name) {
  return testing::source_dir() / "core/tests/fixtures/worldmap" / name;
}

// `actual` against the golden `name`; CORVANE_UPDATE_GOLDEN=1 writes it.
void expect_overlay_golden(std::string_view name, const std::string& actual) {
  // In update mode the golden is written and nothing is compared, so such a run passes whatever
  // the writer produced. Otherwise a missing golden is a failure and is not created silently.
  const fs::path golden = golden_path(name);
  if (testing::env_flag("CORVANE_UPDATE_GOLDEN")) {
    spit(golden, actual);
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(actual, slurp(golden)) << name;
}

// splitmix64: the same numbers on every system and library.
struct OverlaySeed {
  std::uint64_t state;
  // Relies on unsigned arithmetic, which wraps by definition, so the state may overflow freely.
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. n must not be zero, as the remainder would divide by it.
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  // Mostly plain coordinates, some with few digits, some of any magnitude
  // (any bit pattern: huge, tiny, subnormal, negative zero, not finite).
  double coordinate() {
    // Three of the six draws land in the default, so about half the numbers are plain ones from
    // -180 up to but not including 180: the shift leaves 53 bits, and dividing by 2^53 gives a
    // fraction below 1. Case 0 gives whole degrees and case 1 hundredths, both from -180 to 180.
    // The cast to a signed type comes before the subtraction, which would wrap on an unsigned
    // value.
    switch (below(6)) {
      case 0: return static_cast<double>(static_cast<std::int64_t>(below(361)) - 180);
      case 1: return static_cast<double>(static_cast<std::int64_t>(below(36001)) - 18000) / 100.0;
      case 2: return std::bit_cast<double>(next());
      default: return (static_cast<double>(next() >> 11) / 9007199254740992.0) * 360.0 - 180.0;
    }
  }
  // Elements in braces are evaluated left to right, so the latitude is drawn first on every
  // compiler. The golden text depends on that order.
  LatLon point() { return {coordinate(), coordinate()}; }
  // Gives from none to `most` points, both ends included, so empty rings and rivers turn up too.
  std::vector<LatLon> points(std::size_t most) {
    std::vector<LatLon> out(below(most + 1));
    for (auto& p : out) p = point();
    return out;
  }
  // Joins none, one or two parts; the count is drawn once, when the loop starts. Adding a part
  // changes which one a draw selects, and with it the random golden.
  std::string name() {
    static const std::vector<std::string> parts = {"Łódź", "\"quoted\"", "back\\slash", "tab\there", "\x01\x1f",
                                                   "Kraków", "", " ", "مدينة", "</text>", "line\nbreak", "日本"};
    std::string out;
    for (std::uint64_t n = below(3); n > 0; --n) out += parts[below(parts.size())];
    return out;
  }
};

// The list follows wholly from the seed and the order of the draws. A draw added, removed or moved
// changes everything after it, and the random golden no longer matches.
MapOverlay random_overlay(std::uint64_t seed, std::size_t count) {
  OverlaySeed g{seed};
  MapOverlay list;
  for (std::size_t i = 0; i < count; ++i) {
    switch (g.below(4)) {
      case 0: {
        Land land;
        for (std::uint64_t r = g.below(4); r > 0; --r) land.rings.push_back(g.points(6));
        list.push_back({land});
        break;
      }
      case 1: {
        Country country{g.name(), {}};
        for (std::uint64_t r = g.below(4); r > 0; --r) {
          Ring ring = g.points(6);
          // The test for an empty ring comes first for two reasons: front() needs a point, and an
          // empty ring must not use up a draw.
          if (!ring.empty() && g.below(2) == 0) ring.push_back(ring.front());  // stored closed
          country.rings.push_back(std::move(ring));
        }
        list.push_back({country});
        break;
      }
      case 2: {
        River river;
        if (g.below(3) != 0) river.name = g.name();
        river.points = g.points(8);
        list.push_back({river});
        break;
      }
      default: {
        // The point is drawn ahead of the symbol and the name; drawing it inside the braces below
        // would change the sequence.
        const LatLon at = g.point();
        // Drawing below the size of the symbol table keeps the cast within the known symbols.
        list.push_back({Poi{static_cast<PoiSymbol>(g.below(kPoiSymbolCodes.size())), at.lat, at.lon, g.name()}});
      }
    }
  }
  return list;
}

TEST(OverlayTextGolden, EdgesOfTheFormatAreWrittenAsBefore) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<std::string, MapOverlay>> cases = {
      {"empty", {}},
      {"land without rings", {{Land{}}}},
      {"land of an empty ring and a ring of one point", {{Land{{{}, {{1, 2}}}}}}},
      {"country closed and open", {{Country{"", {{{0, 0}, {0, 1}, {1, 1}, {0, 0}}}}}, {Country{"x", {{{0, 0}, {0, 1}, {1, 1}}}}}}},
      {"country of two rings", {{Country{"two", {{{0, 0}, {0, 1}, {1, 1}}, {{5, 5}, {5, 6}, {6, 6}}}}}}},
      {"rivers named, unnamed, empty", {{River{std::nullopt, {{1, 2}, {3, 4}}}}, {River{"", {}}}, {River{"Wisła", {{50, 19}}}}}},
      {"every symbol", {}},
      {"numbers", {{River{"n",
                         {{21, 1e-7}, {1e15, 1e16}, {1e21, -1e-300}, {-0.0, 0.1 + 0.2}, {5e-324, 1.7976931348623157e308},
                          {nan, inf}, {-inf, 123456789.125}, {0.5, -180}}}}}},
      {"escapes", {{Poi{PoiSymbol::Church, 50.25, 19.5, "a\"b\\c\nd\te\x01\x7f/ü€"}}}},
  };
  std::string all;
  for (const auto& [label, list] : cases) {
    // A copy, because the "every symbol" case is empty in the table and is filled here from the
    // symbol codes; a new symbol therefore changes the golden.
    MapOverlay shown = list;
    if (label == "every symbol")
      for (std::size_t s = 0; s < kPoiSymbolCodes.size(); ++s)
        shown.push_back({Poi{static_cast<PoiSymbol>(s), static_cast<double>(s), -static_cast<double>(s), "p"}});
    // The label goes above each text, so a difference in the golden file shows which case it
    // belongs to.
    all += fmt::format("== {}\n{}\n", label, serialize_map_overlay(shown));
  }
  expect_overlay_golden("overlay_writer_cases.txt", all);
}

TEST(OverlayTextGolden, ARandomListIsWrittenAsBefore) {
  std::string all;
  // Three seeds of 40 elements each, 120 in all, joined into one golden text.
  for (std::uint64_t seed : {1u, 2u, 3u}) all += serialize_map_overlay(random_overlay(seed, 40)) + "\n";
  expect_overlay_golden("overlay_writer_random.txt", all);
}

// The write job's kept texts: after every edit the text made with the memo
// of the list before is the text written whole.
TEST(OverlayTextMemo, EveryEditGivesTheTextWrittenWhole) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The steps below address these by position: 0 the church, 1 the river, 2 the country, 3 the
  // land, 4 the mill, whose latitude of 0.0 serves the signed-zero and NaN steps.
  const MapOverlay base = {
      {Poi{PoiSymbol::Church, 50.25, 19.5, "a"}},
      {River{"r", {{1, 2}, {3, 4}}}},
      {Country{"c", {{{0, 0}, {0, 1}, {1, 1}}}}},
      {Land{{{{5, 5}, {5, 6}, {6, 6}}}}},
      {Poi{PoiSymbol::Mill, 0.0, 1, "zero"}},
  };
  // Each edit starts from a new copy of the base, while the memo comes from the step before.
  // "moved" after "renamed" thus changes two things for the memo: the name goes back to "a" and
  // the latitude becomes 51.
  auto with = [&](auto change) {
    MapOverlay list = base;
    change(list);
    return list;
  };
  // The return type is spelled out because plain auto would return a copy, and the edits would be
  // lost.
  auto poi = [](MapOverlay& list, std::size_t i) -> Poi& { return std::get<Poi>(list[i].shape); };
  // The order matters, since each step is written with the memo of the one before. Comparing
  // elements with == would mislead at two places: 0.0 equals -0.0 although their texts differ, and
  // a NaN differs from itself although its text, null, stays the same.
  const std::vector<std::pair<std::string, MapOverlay>> steps = {
      {"first write", base},
      {"the same again", base},
      {"appended", with([](MapOverlay& l) { l.push_back({Poi{PoiSymbol::Tower, 7, 8, "new"}}); })},
      {"back to the base", base},
      {"first removed", with([](MapOverlay& l) { l.erase(l.begin()); })},
      {"back", base},
      {"middle removed", with([](MapOverlay& l) { l.erase(l.begin() + 2); })},
      {"back", base},
      {"last removed", with([](MapOverlay& l) { l.pop_back(); })},
      {"back", base},
      {"renamed", with([&](MapOverlay& l) { poi(l, 0).name = "b"; })},
      {"moved", with([&](MapOverlay& l) { poi(l, 0).lat = 51; })},
      {"zero made negative zero", with([&](MapOverlay& l) { poi(l, 4).lat = -0.0; })},
      {"and back to zero", base},
      {"a NaN", with([&](MapOverlay& l) { poi(l, 4).lat = nan; })},
      {"the same NaN", with([&](MapOverlay& l) { poi(l, 4).lat = nan; })},
      {"another NaN", with([&](MapOverlay& l) { poi(l, 4).lat = std::bit_cast<double>(0x7ff8000000000123ull); })},
      {"inserted in the middle", with([](MapOverlay& l) { l.insert(l.begin() + 2, {River{std::nullopt, {{9, 9}, {8, 8}}}}); })},
      {"two neighbours changed", with([&](MapOverlay& l) {
         poi(l, 0).name = "x";
         std::get<River>(l[1].shape).name.reset();
       })},
      {"two swapped", with([](MapOverlay& l) { std::swap(l[1], l[3]); })},
      {"the same element twice", with([](MapOverlay& l) { l.insert(l.begin() + 1, l[1]); })},
      {"a ring closed", with([](MapOverlay& l) {
         // Closing the ring changes the list but not the text, as the writer closes an open ring
         // itself and leaves a closed one as it is.
         auto& ring = std::get<Country>(l[2].shape).rings[0];
         ring.push_back(ring.front());
       })},
      {"a river's name made empty", with([](MapOverlay& l) { std::get<River>(l[1].shape).name = ""; })},
      {"empty", {}},
      {"from empty", base},
  };
  // Starts out empty, so the first step has nothing to reuse and writes the whole list.
  OverlayTextMemo memo;
  for (const auto& [label, list] : steps) {
    // A new list object for every step: in "the same again" the contents are equal but the address
    // is not, so reuse cannot rest on the pointer alone.
    const auto shared = std::make_shared<const MapOverlay>(list);
    // The new memo replaces the old one, so a mistake in one step's kept text could also surface
    // in a later step.
    memo = serialize_map_overlay(shared, memo);
    EXPECT_EQ(memo.text, serialize_map_overlay(list)) << label;
  }
}

TEST(OverlayTextMemo, RandomEditsOfRandomListsGiveTheTextWrittenWhole) {
  OverlaySeed g{66};
  for (std::uint64_t seed : {4u, 5u, 6u}) {
    MapOverlay list = random_overlay(seed, 30);
    // The supply of elements to insert or to put in place of others, from a different seed than
    // the list. It stays at 30 elements, which is why draws from it use below(30) while the list
    // grows and shrinks.
    const MapOverlay others = random_overlay(seed + 100, 30);
    OverlayTextMemo memo;
    for (int round = 0; round < 60; ++round) {
      switch (g.below(4)) {
        // The size plus one allows the position past the last element, so appending is drawn too,
        // and an emptied list can still be inserted into.
        case 0: list.insert(list.begin() + static_cast<std::ptrdiff_t>(g.below(list.size() + 1)), others[g.below(30)]); break;
        case 1:
          // An emptied list is left alone: there is nothing to erase, and below(0) would divide by
          // zero.
          if (!list.empty()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(g.below(list.size())));
          break;
        case 2:
          if (!list.empty()) list[g.below(list.size())] = others[g.below(30)];
          break;
        default: break;  // written again unchanged
      }
      const auto shared = std::make_shared<const MapOverlay>(list);
      memo = serialize_map_overlay(shared, memo);
      // Stops at the first difference, since later rounds build on the memo that just went wrong;
      // the seed and the round tell where it happened.
      ASSERT_EQ(memo.text, serialize_map_overlay(list)) << seed << " " << round;
    }
  }
}

}  // namespace
}  // namespace corvane::overlay_test
