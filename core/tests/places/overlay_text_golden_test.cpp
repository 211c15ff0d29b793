// The overlay writer's exact bytes against goldens written by the first
// writer (a tree of nodes printed by one routine): a table of small lists
// at every edge of the format, the round-trip fixture read back, and a
// seeded random list of every kind with numbers of every magnitude.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "places/overlay.hpp"
#include "test_support.hpp"

namespace corvane::overlay_text_golden_test {
namespace {

namespace fs = std::filesystem;
using testing::slurp;
using testing::spit;
using Land = OverlayFeature::Land;
using Country = OverlayFeature::Country;
using River = OverlayFeature::River;
using Poi = OverlayFeature::Poi;

fs::path golden_path(std::string_view name) {
  return testing::source_dir() / "core/tests/fixtures/worldmap" / name;
}

// `actual` against the golden `name`; CORVANE_UPDATE_GOLDEN=1 writes it.
void expect_overlay_golden(std::string_view name, const std::string& actual) {
  const fs::path golden = golden_path(name);
  // In update mode the golden is overwritten and the function returns before any comparison, so
  // such a run passes whatever the writer produced. Read the changed fixture before keeping it.
  if (testing::env_flag("CORVANE_UPDATE_GOLDEN")) {
    spit(golden, actual);
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(actual, slurp(golden)) << name;
}

// splitmix64: the same numbers on every system and library.
struct OverlaySeed {
  // The only state: the sequence depends on the seed and on how many numbers were drawn before.
  // Adding, dropping or reordering a draw anywhere shifts every later value and so the bytes of
  // the random golden.
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be 0, since the remainder would be undefined.
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  // Mostly plain coordinates, some with few digits, some of any magnitude
  // (any bit pattern: huge, tiny, subnormal, negative zero, not finite).
  double coordinate() {
    // Three of the six outcomes fall to the default. The draws in cases 0 and 1 are made signed
    // before the subtraction, because an unsigned 0 - 180 would wrap instead of giving -180.
    switch (below(6)) {
      case 0: return static_cast<double>(static_cast<std::int64_t>(below(361)) - 180);
      case 1: return static_cast<double>(static_cast<std::int64_t>(below(36001)) - 18000) / 100.0;
      case 2: return std::bit_cast<double>(next());
      // The shift leaves 53 bits, as many as a double holds exactly, and the divisor is 2 to the
      // 53rd, so the fraction lies in [0, 1) and the result in [-180, 180).
      default: return (static_cast<double>(next() >> 11) / 9007199254740992.0) * 360.0 - 180.0;
    }
  }
  // Braces evaluate their items from left to right, so the first coordinate is drawn first with
  // every compiler; function arguments would not promise that order.
  LatLon point() { return {coordinate(), coordinate()}; }
  std::vector<LatLon> points(std::size_t most) {
    // The length runs from 0 to `most` inclusive, so empty lists turn up too.
    std::vector<LatLon> out(below(most + 1));
    for (auto& p : out) p = point();
    return out;
  }
  std::string name() {
    static const std::vector<std::string> parts = {"Łódź", "\"quoted\"", "back\\slash", "tab\there", "\x01\x1f",
                                                   "Kraków", "", " ", "مدينة", "</text>", "line\nbreak", "日本"};
    std::string out;
    // Joins zero to two parts. One part is itself empty, so a name can come out empty even when
    // parts were drawn.
    for (std::uint64_t n = below(3); n > 0; --n) out += parts[below(parts.size())];
    return out;
  }
};

// One generator serves the whole list, so each feature depends on all the draws made for those
// before it.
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
          // An empty ring has no front to repeat, and the short circuit also means that it uses up
          // no draw for the closing choice.
          if (!ring.empty() && g.below(2) == 0) ring.push_back(ring.front());  // stored closed
          country.rings.push_back(std::move(ring));
        }
        list.push_back({country});
        break;
      }
      case 2: {
        River river;
        // About one river in three keeps no name at all, which differs from a drawn name that
        // happens to be empty.
        if (g.below(3) != 0) river.name = g.name();
        river.points = g.points(8);
        list.push_back({river});
        break;
      }
      default: {
        // Drawn into a local first, so that the position uses up its numbers before the symbol and
        // the name do.
        const LatLon at = g.point();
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
    MapOverlay shown = list;
    // This case is empty in the table and filled here from the size of the code table, so a new
    // symbol enters the text by itself. Symbol 3, for example, sits at latitude 3 and longitude
    // -3.
    if (label == "every symbol")
      for (std::size_t s = 0; s < kPoiSymbolCodes.size(); ++s)
        shown.push_back({Poi{static_cast<PoiSymbol>(s), static_cast<double>(s), -static_cast<double>(s), "p"}});
    // The label becomes part of the golden text, which shows the case a difference belongs to;
    // renaming a label therefore changes the golden.
    all += fmt::format("== {}\n{}\n", label, serialize_map_overlay(shown));
  }
  expect_overlay_golden("overlay_writer_cases.txt", all);
}

TEST(OverlayTextGolden, TheRoundTripFixtureIsWrittenAsBefore) {
  const fs::path vault = testing::fresh_test_dir("corvane-overlay-golden");
  // The loader takes a folder, so the fixture is copied into a fresh one under the file name used
  // there.
  spit(vault / "map.geojson", slurp(golden_path("overlay_roundtrip.geojson")));
  auto list = load_map_overlay(vault);
  ASSERT_TRUE(list);
  // Compared directly and not through the golden helper, so update mode leaves this fixture alone:
  // it is both the input and the expected output.
  EXPECT_EQ(serialize_map_overlay(*list), slurp(golden_path("overlay_roundtrip.geojson")));
  fs::remove_all(vault);
}

TEST(OverlayTextGolden, ARandomListIsWrittenAsBefore) {
  std::string all;
  for (std::uint64_t seed : {1u, 2u, 3u}) all += serialize_map_overlay(random_overlay(seed, 40)) + "\n";
  expect_overlay_golden("overlay_writer_random.txt", all);
}

}  // namespace
}  // namespace corvane::overlay_text_golden_test
