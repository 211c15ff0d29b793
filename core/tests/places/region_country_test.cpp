#include "places/region_country.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace corvane::region_country_test {
namespace {

// A place text that ends with a state, a province or a county reads with
// its country, by the built-in tables; one that ends with a country reads
// as written.
TEST(PlaceTextCountry, ARegionAtTheEndGivesItsCountry) {
  struct Case {
    std::string_view text;
    PlaceQuery query;  // name; county, region, country, parish
  };
  const std::string us = "United States of America";
  const Case cases[] = {
      {"Reno, Washoe Co., NV", {"Reno", {"Washoe Co.", "NV", us, std::nullopt}}},
      {"Boston, Suffolk, Massachusetts", {"Boston", {"Suffolk", "Massachusetts", us, std::nullopt}}},
      {"Reno, NV", {"Reno", {std::nullopt, "NV", us, std::nullopt}}},
      {"Reno, nv", {"Reno", {std::nullopt, "nv", us, std::nullopt}}},
      {"Cincinnati, Ohio", {"Cincinnati", {std::nullopt, "Ohio", us, std::nullopt}}},
      {"Toronto, Ontario", {"Toronto", {std::nullopt, "Ontario", "Canada", std::nullopt}}},
      {"Munich, Bavaria", {"Munich", {std::nullopt, "Bavaria", "Germany", std::nullopt}}},
      {"Kraków, małopolskie", {"Kraków", {std::nullopt, "małopolskie", "Poland", std::nullopt}}},
      // Counties are the tables' second level: their first level and
      // country come with them.
      {"Bagshot Park, Surrey", {"Bagshot Park", {"Surrey", "England", "United Kingdom", std::nullopt}}},
      {"Cork, County Cork", {"Cork", {"County Cork", "Munster", "Ireland", std::nullopt}}},
      // Five levels at most, as for any text: the first inner piece goes.
      {"A, B, C, D, Ohio", {"A", {"D", "Ohio", us, "C"}}},
      {"A, B, C, Ohio", {"A", {"C", "Ohio", us, "B"}}},
      {"Ohio, X, Ohio", {"Ohio", {"X", "Ohio", us, std::nullopt}}},
      {"Washington, D.C.", {"Washington", {std::nullopt, "D.C.", us, std::nullopt}}},
      // A country at the end reads as written.
      {"Reno, Washoe, Nevada, USA", {"Reno", {"Washoe", "Nevada", "USA", std::nullopt}}},
      {"Raleigh, Wake, North Carolina, United States", {"Raleigh", {"Wake", "North Carolina", "United States", std::nullopt}}},
      {"Kraków, Polska", {"Kraków", {std::nullopt, std::nullopt, "Polska", std::nullopt}}},
      {"London, England", {"London", {std::nullopt, std::nullopt, "England", std::nullopt}}},
      {"Königsberg, Ostpreußen", {"Königsberg", {std::nullopt, std::nullopt, "Ostpreußen", std::nullopt}}},
      {"Zurich, CH", {"Zurich", {std::nullopt, std::nullopt, "CH", std::nullopt}}},
      // A piece that is a country's and another country's region, a region
      // of several countries, or no country the tables know is never taken
      // for a country: without other places to tell, it is kept one level
      // lower and the country is left empty.
      {"Atlanta, Georgia", {"Atlanta", {std::nullopt, "Georgia", std::nullopt, std::nullopt}}},
      {"Omaha, NE", {"Omaha", {std::nullopt, "NE", std::nullopt, std::nullopt}}},
      {"Springfield, IL", {"Springfield", {std::nullopt, "IL", std::nullopt, std::nullopt}}},
      {"Dover, DE", {"Dover", {std::nullopt, "DE", std::nullopt, std::nullopt}}},
      {"Baltimore, Maryland", {"Baltimore", {std::nullopt, "Maryland", std::nullopt, std::nullopt}}},
      {"Osborne House, Isle of Wight", {"Osborne House", {std::nullopt, "Isle of Wight", std::nullopt, std::nullopt}}},
      {"Lisburn, Suffolk", {"Lisburn", {std::nullopt, "Suffolk", std::nullopt, std::nullopt}}},
      {"Somewhere, Nowhere Land", {"Somewhere", {std::nullopt, "Nowhere Land", std::nullopt, std::nullopt}}},
      {"Georgetown, Washington D.C.", {"Georgetown", {std::nullopt, "Washington D.C.", std::nullopt, std::nullopt}}},
      {"A, B, C, D, Nowhere Land", {"A", {"D", "Nowhere Land", std::nullopt, "C"}}},
      {"Ohio", {"Ohio", {}}},
      {"", {"", {}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(split_place_text_levels_with_country(c.text, builtin_region_names()), c.query) << c.text;
}

// A file's other places tell which country a piece several countries may
// claim lies in: in a file whose places lie in the United States, "GA" and
// "Georgia" are the state; in one whose places lie in England, the Isle of
// Wight is the English one.
TEST(PlaceTextCountry, TheFilesOtherPlacesDecideAPieceOfSeveralCountries) {
  const std::string us = "United States of America";
  const std::vector<std::string_view> american = {"Boston, Massachusetts", "Reno, Washoe, Nevada, USA",
                                                  "Chicago, Illinois", "Richmond, VA", "Savannah, Georgia"};
  const std::vector<std::string_view> english = {"Windsor Castle, Berkshire, England", "London, England",
                                                 "Osborne House, Isle of Wight"};
  const std::vector<std::string_view> georgian = {"Tbilisi, Georgia", "Kutaisi, Georgia", "Batumi, Adjara"};
  struct Case {
    std::string_view text;
    const std::vector<std::string_view>* file;
    PlaceQuery query;
  };
  const Case cases[] = {
      {"Richmond, VA", &american, {"Richmond", {std::nullopt, "VA", us, std::nullopt}}},
      {"Louisville, KY", &american, {"Louisville", {std::nullopt, "KY", us, std::nullopt}}},
      {"Athens, GA", &american, {"Athens", {std::nullopt, "GA", us, std::nullopt}}},
      {"Savannah, Georgia", &american, {"Savannah", {std::nullopt, "Georgia", us, std::nullopt}}},
      {"Baltimore, Maryland", &american, {"Baltimore", {std::nullopt, "Maryland", us, std::nullopt}}},
      {"Helena, Montana", &american, {"Helena", {std::nullopt, "Montana", us, std::nullopt}}},
      {"Tampa, Florida", &american, {"Tampa", {std::nullopt, "Florida", us, std::nullopt}}},
      {"Springfield, IL", &american, {"Springfield", {std::nullopt, "IL", us, std::nullopt}}},
      {"Osborne House, Isle of Wight", &english,
       {"Osborne House", {"Isle of Wight", "England", "United Kingdom", std::nullopt}}},
      {"Osborne House, Isle of Wight", &american,
       {"Osborne House", {"Isle of Wight", "Virginia", us, std::nullopt}}},
      // The country the piece names wins where the file lies in it.
      {"Tbilisi, Georgia", &georgian, {"Tbilisi", {std::nullopt, std::nullopt, "Georgia", std::nullopt}}},
      {"Tbilisi, Georgia", &english, {"Tbilisi", {std::nullopt, "Georgia", std::nullopt, std::nullopt}}},
      // A piece of one reading is read so whatever the file.
      {"Toronto, Ontario", &english, {"Toronto", {std::nullopt, "Ontario", "Canada", std::nullopt}}},
      {"Kraków, Polska", &american, {"Kraków", {std::nullopt, std::nullopt, "Polska", std::nullopt}}},
  };
  for (const Case& c : cases) {
    const CountryContext context = country_context_of(*c.file, builtin_region_names());
    EXPECT_EQ(split_place_text_levels_with_country(c.text, builtin_region_names(), context), c.query) << c.text;
  }
}

}  // namespace
}  // namespace corvane::region_country_test
