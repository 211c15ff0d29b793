#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "places/pack.hpp"

namespace corvane {
namespace {

TEST(BuiltinTownIndex, FilesEachTownUnderItsKeys) {
  const std::string rows =
      "Kraków\tKrakow\t50.06143\t19.93658\tPL\t77\t804237\n"
      "Warszawa\tWarszawa\t52.22977\t21.01178\tPL\t78\t1702139\n"  // both spellings one key: filed once
      "Lyon\tLyon\t45.74846\t4.84671\tFR\t84\t472317\n"
      "Lyon\tLyon\t42.0\t-86.0\tUS\tMI\t\r\n"                        // empty population, CRLF
      "Nowhere\tNowhere\tnan\t1.0\tPL\t77\t1\n"
      "Far\tFar\t91\t1.0\tPL\t77\t1\n"
      "Wide\tWide\t1.0\t-180.5\tPL\t77\t1\n"
      "Endless\tEndless\t1.0\tinf\tPL\t77\t1\n"
      "Blank\tBlank\t\t1.0\tPL\t77\t1\n"
      "\tNameless\t1.0\t1.0\tPL\t77\t1\n"
      "Edge\t\t-90\t+180\tAQ\t\tmany\n"                              // edges of the range; a population that is no number
      "Short\tShort\t1.0\n";
  BuiltinTownIndex index = index_town_rows(rows);

  BuiltinTown krakow{"Kraków", "PL", "77", 50.06143, 19.93658, 804237};
  auto towns = [&](std::string_view key) {
    auto found = index.find(key);
    return std::vector<BuiltinTown>(found.begin(), found.end());
  };
  EXPECT_EQ(towns("kraków"), std::vector{krakow});
  EXPECT_EQ(towns("krakow"), std::vector{krakow});
  EXPECT_EQ(towns("warszawa").size(), 1u);

  auto lyons = towns("lyon");
  ASSERT_EQ(lyons.size(), 2u);
  EXPECT_EQ(lyons[0].country, "FR");
  EXPECT_EQ(lyons[1].country, "US");
  EXPECT_EQ(lyons[1].population, 0u);

  EXPECT_EQ(towns("edge"), (std::vector{BuiltinTown{"Edge", "AQ", "", -90, 180, 0}}));
  for (auto skipped : {"nowhere", "far", "wide", "endless", "blank", "nameless", "short"})
    EXPECT_FALSE(index.contains(skipped)) << skipped;
  EXPECT_EQ(index.size(), 5u);
  EXPECT_EQ(index.all_towns().size(), 6u);
}

TEST(BuiltinTownIndex, EmbeddedTableCoversTheWorld) {
  auto index = load_builtin_towns();
  ASSERT_TRUE(index.has_value()) << index.error().message;

  auto krakow = index->find("kraków");
  auto in_poland = std::find_if(krakow.begin(), krakow.end(), [](const BuiltinTown& t) { return t.country == "PL"; });
  ASSERT_NE(in_poland, krakow.end());
  EXPECT_EQ(in_poland->admin1, "77");
  EXPECT_EQ(in_poland->name, "Kraków");
  EXPECT_TRUE(index->contains("krakow"));

  double lat_min = 90, lat_max = -90, lon_min = 180, lon_max = -180;
  std::set<std::string> countries;
  for (const auto& town : index->all_towns()) {
    countries.insert(town.country);
    if (town.country != "PL") continue;
    lat_min = std::min(lat_min, town.lat);
    lat_max = std::max(lat_max, town.lat);
    lon_min = std::min(lon_min, town.lon);
    lon_max = std::max(lon_max, town.lon);
  }
  EXPECT_EQ(lat_min, 49.21328);
  EXPECT_EQ(lat_max, 54.83135);
  EXPECT_EQ(lon_min, 14.20249);
  EXPECT_EQ(lon_max, 24.03723);
  EXPECT_EQ(countries.size(), 246u);
}

}  // namespace
}  // namespace corvane
