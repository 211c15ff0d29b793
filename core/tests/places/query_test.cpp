/*
 * Checks the place search by name and the splitting of a written place into its levels. The search
 * runs against a small town table, an empty source and a place pack written to disk, since one
 * call has to answer for all of them. The order of the finds is part of what is checked. The last
 * two tests need no source and cover the split and the trimming of levels.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "places/place_query.hpp"
#include "places/query.hpp"
#include "test_support.hpp"

namespace corvane::query_test {
namespace {

// A small town table: name, ASCII name, lat, lon, country, admin-1, population.
PlaceSource towns() {
  PlaceSource source;
  // The name and the ASCII name are both searchable, and Sankt Gallen has "Saint Gallen" as the
  // second. That is how one spelling reaches the Swiss town and the French ones.
  source.towns = index_town_rows(
      "Sankt Gallen\tSaint Gallen\t47.42391\t9.37477\tCH\tSG\t70572\n"
      "Saint Gallen\tSaint Gallen\t45.0\t5.0\tFR\t84\t100\n"
      "Saint-Gallen\tSaint-Gallen\t45.0\t5.0\tFR\t84\t100\n"
      "Sankt St Gallen\tSankt St Gallen\t46.0\t9.0\tCH\tSG\t10\n"
      "Bad Sainte Marie\tBad Sainte Marie\t48.0\t7.0\tDE\t01\t10\n"
      "Mount Saint\tMount Saint\t40.0\t-70.0\tUS\tME\t10\n"
      "Twin\tTwin\t50.0\t20.0\tPL\t77\t1\n"
      "Twin\tTwin\t50.0\t20.000001\tPL\t77\t2\n"
      "Kraków\tKrakow\t50.06143\t19.93658\tPL\t77\t755050\n");
  return source;
}

// The country is added because several rows share a name; the order of the finds is kept.
std::vector<std::string> found(const PlaceSource& source, std::string_view name) {
  std::vector<std::string> out;
  for (const PackPlace& p : search_place_candidates(source, name)) out.push_back(p.name + "/" + p.country);
  return out;
}

using Names = std::vector<std::string>;

TEST(SearchPlaceCandidates, SpellsOutSaintOnce) {
  PlaceSource source = towns();
  // St or Ste is spelled out only as a word of its own, with or without dots, and with a space
  // after it. A hyphen, a tab, the next word directly after the dot or the end of the text all
  // prevent it, so "Mount St" does not find Mount Saint. Only the first one is replaced: "St St
  // Gallen" finds "Sankt St Gallen".
  const std::pair<std::string_view, Names> cases[] = {
      // Sankt Gallen is found by its ASCII name first and once only; the two
      // French rows share coordinates but not their names: both are kept
      {"St. Gallen", {"Sankt Gallen/CH", "Saint Gallen/FR", "Saint-Gallen/FR"}},
      {"ST Gallen", {"Sankt Gallen/CH", "Saint Gallen/FR", "Saint-Gallen/FR"}},
      {"st.. Gallen", {"Sankt Gallen/CH", "Saint Gallen/FR", "Saint-Gallen/FR"}},
      {"St.  Gallen", {"Sankt Gallen/CH", "Saint Gallen/FR", "Saint-Gallen/FR"}},
      {"St St Gallen", {"Sankt St Gallen/CH"}},
      {"St.-Gallen", {}},
      {"St.Gallen", {}},
      {"St.\tGallen", {}},
      {"Mount St", {}},
      {"Bad Ste Marie", {"Bad Sainte Marie/DE"}},
      {"  Kraków ", {"Kraków/PL"}},
      {"krakow", {"Kraków/PL"}},
      // coordinates differing in the last digit are two places
      {"Twin", {"Twin/PL", "Twin/PL"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(found(source, name), expected) << name;
}

// Town rows have no second admin level and no feature code, so the place gets an empty text and
// PPL. The key is the name in lower case with its accents kept.
TEST(SearchPlaceCandidates, TownsBecomePlaces) {
  auto places = search_place_candidates(towns(), "KRAKÓW");
  ASSERT_EQ(places.size(), 1u);
  const PackPlace& p = places[0];
  EXPECT_EQ(p.key, "kraków");
  EXPECT_EQ(p.admin1, "77");
  EXPECT_EQ(p.admin2, "");
  EXPECT_EQ(p.feature, "PPL");
  EXPECT_EQ(p.population, 755050u);
  EXPECT_EQ(p.lat, 50.06143);
  EXPECT_FALSE(p.via_alias);
  // Without an abbreviation to spell out, both searches must agree.
  EXPECT_EQ(search_place_by_name(towns(), "KRAKÓW"), places);
}

TEST(SearchPlaceCandidates, NothingToSearch) {
  PlaceSource empty;
  EXPECT_TRUE(search_place_candidates(empty, "Kraków").empty());
}

TEST(SearchPlaceCandidates, PackFindsOnceDirectBeatsAlias) {
  namespace fs = std::filesystem;
  fs::path dir = testing::fresh_test_dir("corvane-query");
  // Rows sorted by key; aliases point at the byte offset of their row.
  std::string places =
      "sankt gallen\tSankt Gallen\t47.42391\t9.37477\tCH\tSG\t1721\t70572\tPPLA\n"
      "sankt gallen\tSankt Gallen\t47.68631\t14.61705\tAT\t06\t612\t792\tPPL\n";
  // Starting at 1 passes over the first row, and the capitalised name in that row does not match,
  // so the hit is the start of the second row, byte 65. The alias must hold exactly this offset;
  // changing the first row moves it.
  std::size_t austrian = places.find("sankt gallen", 1);
  testing::spit(dir / "MANIFEST.toml", "format = 3\n");
  testing::spit(dir / "places.tsv", places);
  testing::spit(dir / "aliases.tsv", fmt::format("saint gallen\t{}\n", austrian));
  testing::spit(dir / "by_region.tsv", "");
  auto pack = PlacePack::open(dir);
  ASSERT_TRUE(pack) << pack.error().message;
  PlaceSource source = PlaceSource::for_pack(*pack);
  // The town table stays empty, so the finds below can only come from the pack.
  EXPECT_EQ(source.towns.size(), 0u);

  // "Saint Gallen" finds the Austrian one through its alias first, then
  // "Sankt Gallen" finds both directly.
  auto found = search_place_candidates(source, "St. Gallen");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].country, "AT");
  // The row was met through its alias first and directly later. It keeps its first position but no
  // longer counts as an alias find.
  EXPECT_FALSE(found[0].via_alias);
  EXPECT_EQ(found[1].country, "CH");

  // Written out in full, the name is searched as it stands, so only the alias matches and the mark
  // stays.
  auto by_alias = search_place_candidates(source, "Saint Gallen");
  ASSERT_EQ(by_alias.size(), 1u);
  EXPECT_TRUE(by_alias[0].via_alias);
  fs::remove_all(dir);
}

TEST(SplitPlaceText, PiecesAndLevels) {
  struct Case {
    std::string_view text;
    PlaceQuery query;
  };
  // Empty pieces are dropped first. The first piece left is the name, and the rest fill the levels
  // from the end: country, region, county, parish. Five pieces A to E give county C, region D,
  // country E and parish B; with a sixth, B is dropped. A semicolon does not separate.
  const Case cases[] = {
      {"", {"", {}}},
      {" , ,, ", {"", {}}},
      {", Kraków", {"Kraków", {}}},
      {"A,,B", {"A", {std::nullopt, std::nullopt, "B", std::nullopt}}},
      {"A; B, C", {"A; B", {std::nullopt, std::nullopt, "C", std::nullopt}}},
      {"A, B, C", {"A", {std::nullopt, "B", "C", std::nullopt}}},
      {"A, B, C, D", {"A", {"B", "C", "D", std::nullopt}}},
      {"A, B, C, D, E", {"A", {"C", "D", "E", "B"}}},
      {"A, B, C, D, E, F", {"A", {"D", "E", "F", "C"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_place_text_levels(c.text), c.query) << c.text;
}

// All four levels keep their position even when empty, so they can be read by index. A blank text
// counts as missing.
TEST(PlaceHierarchyLevels, TrimmedOrNone) {
  PlaceHierarchy h{" Bocheński ", "  ", std::nullopt, "Bochnia"};
  auto levels = h.levels();
  EXPECT_EQ(levels[0].first, HierarchyLevel::County);
  EXPECT_EQ(levels[0].second, "Bocheński");
  EXPECT_EQ(levels[1].second, std::nullopt);
  EXPECT_EQ(levels[2].second, std::nullopt);
  EXPECT_EQ(levels[3].first, HierarchyLevel::Parish);
  EXPECT_EQ(levels[3].second, "Bochnia");
}

}  // namespace
}  // namespace corvane::query_test
