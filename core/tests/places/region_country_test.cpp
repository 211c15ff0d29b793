#include "places/region_country.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace corvane::region_country_test {
namespace {

// A place text that ends with a state, a province or a county reads with
// its country, by the built-in tables; one that ends with a country, or
// with a word several countries' regions share, reads as before.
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
      // As before: a country at the end, a region of several countries or
      // none, a text of one piece.
      {"Reno, Washoe, Nevada, USA", {"Reno", {"Washoe", "Nevada", "USA", std::nullopt}}},
      {"Raleigh, Wake, North Carolina, United States", {"Raleigh", {"Wake", "North Carolina", "United States", std::nullopt}}},
      {"Kraków, Polska", {"Kraków", {std::nullopt, std::nullopt, "Polska", std::nullopt}}},
      {"Atlanta, Georgia", {"Atlanta", {std::nullopt, std::nullopt, "Georgia", std::nullopt}}},
      {"Königsberg, Ostpreußen", {"Königsberg", {std::nullopt, std::nullopt, "Ostpreußen", std::nullopt}}},
      {"Omaha, NE", {"Omaha", {std::nullopt, std::nullopt, "NE", std::nullopt}}},
      // A code that is a country's and a state's stays as written.
      {"Springfield, IL", {"Springfield", {std::nullopt, std::nullopt, "IL", std::nullopt}}},
      {"Dover, DE", {"Dover", {std::nullopt, std::nullopt, "DE", std::nullopt}}},
      {"Berlin, DE", {"Berlin", {std::nullopt, std::nullopt, "DE", std::nullopt}}},
      {"Zurich, CH", {"Zurich", {std::nullopt, std::nullopt, "CH", std::nullopt}}},
      {"Lisburn, Suffolk", {"Lisburn", {std::nullopt, std::nullopt, "Suffolk", std::nullopt}}},
      {"Somewhere, Nowhere Land", {"Somewhere", {std::nullopt, std::nullopt, "Nowhere Land", std::nullopt}}},
      {"Ohio", {"Ohio", {}}},
      {"", {"", {}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(split_place_text_levels_with_country(c.text, builtin_region_names()), c.query) << c.text;
}

}  // namespace
}  // namespace corvane::region_country_test
