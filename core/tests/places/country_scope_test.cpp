/*
 * Checks how a typed country text becomes a scope, and which places that scope then holds. A scope
 * is either a list of country codes, used for former states, or a country record, which may narrow
 * the country to one region. The tests share one small table and write scopes as short strings, so
 * a case reads as text in and scope out. Region and county codes and the building words are
 * checked at the end.
 */
#include <gtest/gtest.h>

#include "places/country_scope.hpp"

namespace corvane::country_scope_test {
namespace {

// Static because a country scope keeps a pointer to its record in the table, which must outlive
// the scopes made from it.
const AdminNameTable& table() {
  static const AdminNameTable t = parse_admin_names(
      "C\tpoland\tPL\n"
      "C\tengland\tGB\tENG\n"
      "C\tthe gambia\tGM\n"
      "C\tnetherlands\tNL\n"
      "C\tprussia\tXX\n"
      "1\tPL\tmałopolskie\t77\n"
      "1\tPL\t03\t02\n"
      "1\tPL\tśląskie\t83\n"
      "2\tPL\t77\tpowiat bocheński\t1201\n");
  return t;
}

PackPlace at(std::string country, std::string admin1) {
  PackPlace p;
  p.country = std::move(country);
  p.admin1 = std::move(admin1);
  return p;
}

// A record bound to a region is written with a slash, as in GB/ENG.
std::string describe(const std::optional<CountryScope>& scope) {
  if (!scope) return "none";
  if (const auto* codes = std::get_if<CountryScope::Codes>(&scope->form)) {
    std::string out = "codes";
    for (auto code : codes->codes) out += " " + std::string(code);
    return out;
  }
  const CountryByName& record = *std::get<CountryScope::Country>(scope->form).record;
  return "country " + record.country + (record.admin1 ? "/" + *record.admin1 : "");
}

// The article is tried both ways: Gambia finds the row filed with it, The Netherlands the row
// filed without. Case, outer blanks, a trailing comma and doubled blanks do not matter, but ss
// does not stand for ß.
TEST(ResolveCountryScope, FormerStatesThenCountriesWithOrWithoutThe) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Prusy", "codes DE PL RU LT"},
      {"  PRUSY , ", "codes DE PL RU LT"},
      {"Prusy,", "codes DE PL RU LT"},
      // the former state wins over a country filed under the same key
      {"Prussia", "codes DE PL RU LT"},
      {"Ostpreußen", "codes PL RU LT"},
      {"Ostpreussen", "none"},
      {"Austro-Węgry", "codes AT HU CZ SK SI HR PL UA RO RS BA IT"},
      {"Poland", "country PL"},
      {"England", "country GB/ENG"},
      {"The Gambia", "country GM"},
      {"Gambia", "country GM"},
      {"The Netherlands", "country NL"},
      {"the  netherlands", "country NL"},
      {"Holland", "none"},
      {"", "none"},
  };
  for (const auto& [text, scope] : cases) EXPECT_EQ(describe(resolve_country_scope(table(), text)), scope) << text;

  // Former states do not come from the table, so they resolve even when it is empty.
  AdminNameTable empty;
  EXPECT_EQ(describe(resolve_country_scope(empty, "Poland")), "none");
  EXPECT_EQ(describe(resolve_country_scope(empty, "Galizien")), "codes PL UA");
}

TEST(CountryScopeContains, CodesAndRegionsWithoutRegardToCase) {
  auto poland = resolve_country_scope(table(), "Poland");
  auto england = resolve_country_scope(table(), "England");
  auto galicia = resolve_country_scope(table(), "Galicja");
  ASSERT_TRUE(poland && england && galicia);
  EXPECT_TRUE(poland->contains(at("pl", "")));
  EXPECT_FALSE(poland->contains(at("UA", "")));
  EXPECT_TRUE(england->contains(at("gb", "eng")));
  EXPECT_FALSE(england->contains(at("GB", "SCT")));
  // A list of codes looks at the country alone, so the region 12 plays no part.
  EXPECT_TRUE(galicia->contains(at("ua", "12")));
  EXPECT_FALSE(galicia->contains(at("DE", "")));
}

TEST(AdminCodes, RegionsByNameOrCodeCountiesWithinTheirRegion) {
  EXPECT_EQ(table().admin1_code("pl", "MAŁOPOLSKIE"), "77");
  EXPECT_EQ(table().admin1_code("PL", " 77 "), "77");
  EXPECT_EQ(table().admin1_code("PL", "83"), "83");
  // a name that looks like a code is found as a name first
  EXPECT_EQ(table().admin1_code("PL", "03"), "02");
  EXPECT_EQ(table().admin1_code("DE", "małopolskie"), std::nullopt);
  EXPECT_EQ(table().admin1_code("PL", "99"), std::nullopt);
  EXPECT_EQ(table().admin2_code("pl", "77", "Powiat Bocheński"), "1201");
  // The county is filed under region 77, so the same name under 83 finds nothing.
  EXPECT_EQ(table().admin2_code("PL", "83", "powiat bocheński"), std::nullopt);
}

// Case, outer blanks and trailing dots are ignored, but a further word or another ending makes the
// text no building word.
TEST(IsBuildingWord, WholeTextsOnly) {
  const std::pair<std::string_view, bool> cases[] = {
      {"Church.", true}, {"CHURCH", true}, {"churches", false}, {"Kościół", true}, {"KOŚCIÓŁ", true},
      {"ch.", true},     {"Ch..", true},   {"Kościół Mariacki", false}, {" Schloss ", true}, {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_building_word(text), expected) << text;
}

}  // namespace
}  // namespace corvane::country_scope_test
