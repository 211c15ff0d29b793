/*
 * Checks the look-up tables parsed from tab-separated rows, whose first column tells a country,
 * region or county row apart. Small hand-written texts pin down the parsing rules first, then
 * known rows are read from the built-in table. The last test parses the unzipped built-in text
 * again, cut down to a list of texts, and compares its answers with those of the whole table. The
 * keys made by admin_key join country, region and name, so one name can stand under several
 * countries.
 */
#include <gtest/gtest.h>

#include "places/country_scope.hpp"
#include "places/gunzip.hpp"
#include "places/pack.hpp"

namespace corvane::builtin_tables_test {
namespace {

// Returns a pointer into the given list, valid only as long as the list is, or null when no entry
// has that English name.
const LocalizedNames* find_names(const std::vector<LocalizedNames>& list, std::string_view en) {
  for (const auto& names : list)
    if (names.en == en) return &names;
  return nullptr;
}

TEST(AdminNameTable, ReadsRowsAsTheirKindSays) {
  const std::string text =
      "C\tpoland\tPL\t\tPoland\tPolska\tPolen\tPologne\tPolonia\n"
      "C\tpl\tPL\n"                                  // three columns: a name without display names
      "C\tengland\tGB\tENG\tEngland\n"               // a name of one region: not a country entry
      "1\tPL\tlesser poland\t77\tLesser Poland\tMałopolskie\n"
      "1\tPL\tmałopolska\t77\tLesser Poland\tMałopolska\n"  // same English name: listed once, first wins
      "1\tpl\tsilesia\tab12\tSilesia\r\n"            // lower-case code and a CRLF line end
      "1\tPL\tshort\n"                               // too few columns
      "2\tPL\t72\tboleslawiecki\t0201\n"
      "2\tPL\t72\tshort\n"
      "1P\tPL\tnot a kind\t99\n"                     // kind column of two bytes
      "\n"
      "X\tPL\tunknown\t1\t2\n";
  AdminNameTable t = parse_admin_names(text);

  EXPECT_EQ(t.country_by_name.at("poland"), (CountryByName{"PL", std::nullopt}));
  EXPECT_EQ(t.country_by_name.at("pl"), (CountryByName{"PL", std::nullopt}));
  EXPECT_EQ(t.country_by_name.at("england"), (CountryByName{"GB", "ENG"}));
  // The list comes out by English name, so England stands before Poland although its row is the
  // later one. The map by code holds PL alone: a name bound to one region does not become the
  // display name of all GB.
  ASSERT_EQ(t.countries.size(), 2u);
  EXPECT_EQ(t.countries[0].en, "England");
  EXPECT_EQ(t.countries[1], (LocalizedNames{"Poland", "Polska", "Polen", "Pologne", "Polonia"}));
  EXPECT_EQ(t.country_names_by_code.size(), 1u);
  EXPECT_EQ(t.country_names_by_code.at("PL").pl, "Polska");

  EXPECT_EQ(t.admin1_by_name.at(admin_key("PL", "lesser poland")), "77");
  EXPECT_EQ(t.admin1_by_name.at(admin_key("PL", "małopolska")), "77");
  // Keys meet whatever the case of the codes, but the stored value keeps the row's own spelling:
  // asking for AB12 gives ab12.
  EXPECT_EQ(t.admin1_by_code.at(admin_key("pl", "AB12")), "ab12");
  EXPECT_FALSE(t.admin1_by_name.contains(admin_key("PL", "short")));
  EXPECT_FALSE(t.admin1_by_name.contains(admin_key("PL", "not a kind")));
  // Both spellings above lead to 77, yet the display list has one entry, with the Polish name of
  // the first row. Silesia, whose row writes its country as pl, is not in the list found under PL.
  const auto& regions = t.admin1_names_by_country.at("PL");
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].pl, "Małopolskie");
  EXPECT_EQ(t.admin1_names_by_code.at(admin_key("PL", "77")).pl, "Małopolskie");
  // The carriage return before the line end is dropped, or the last column would read as Silesia
  // plus a stray byte.
  EXPECT_EQ(t.admin1_names_by_code.at(admin_key("PL", "AB12")).en, "Silesia");

  EXPECT_EQ(t.admin2_by_name.size(), 1u);
  EXPECT_EQ(t.admin2_by_name.at(admin_key("PL", "72", "boleslawiecki")), "0201");
  EXPECT_FALSE(t.has_no_names());
  // Rows of an unknown kind add nothing, so a text made of them alone counts as a table without
  // names.
  EXPECT_TRUE(parse_admin_names("X\ta\tb\tc\td\n").has_no_names());
}

// Trimming covers the no-break space as well as plain blanks. The row ends after two display
// names, so the other three are empty strings and the row is still kept.
TEST(AdminNameTable, DisplayNamesAreTrimmedAndMissingOnesEmpty) {
  AdminNameTable t = parse_admin_names("1\tDE\tbayern\t02\t Bavaria \t\u00A0Bawaria\n");
  EXPECT_EQ(t.admin1_names_by_code.at(admin_key("DE", "02")), (LocalizedNames{"Bavaria", "Bawaria", "", "", ""}));
}

TEST(BuiltinAdminNames, HoldsTheTellingRows) {
  const AdminNameTable& t = builtin_admin_names();
  // Both calls give the same object, so a reference or pointer taken from one call reads the same
  // table as the next.
  EXPECT_EQ(&t, &builtin_admin_names());

  EXPECT_EQ(t.country_by_name.at("poland"), (CountryByName{"PL", std::nullopt}));
  EXPECT_EQ(t.country_names_by_code.at("PL"), (LocalizedNames{"Poland", "Polska", "Polen", "Pologne", "Polonia"}));
  EXPECT_EQ(t.country_by_name.at("pl"), (CountryByName{"PL", std::nullopt}));
  EXPECT_EQ(t.country_by_name.at("polska"), (CountryByName{"PL", std::nullopt}));
  // The first pair is spelled out because the list's type is deduced from it; the bare braces
  // after it are then converted to that type.
  for (auto [name, code] : {std::pair{"england", "ENG"}, {"szkocja", "SCT"}, {"pays de galles", "WLS"},
                            {"irlanda del norte", "NIR"}})
    EXPECT_EQ(t.country_by_name.at(name), (CountryByName{"GB", code})) << name;
  // The parts of the United Kingdom are no countries of the country list.
  EXPECT_EQ(find_names(t.countries, "England"), nullptr);
  ASSERT_NE(find_names(t.countries, "Poland"), nullptr);
  EXPECT_TRUE(std::is_sorted(t.countries.begin(), t.countries.end(),
                             [](const auto& a, const auto& b) { return a.en < b.en; }));

  EXPECT_EQ(t.admin1_by_name.at(admin_key("PL", "lesser poland")), "77");
  EXPECT_EQ(t.admin1_by_name.at(admin_key("PL", "małopolskie")), "77");
  EXPECT_EQ(t.admin1_names_by_code.at(admin_key("PL", "77")).pl, "Małopolskie");
  EXPECT_EQ(t.admin1_names_by_code.at(admin_key("PL", "77")).de, "Woiwodschaft Kleinpolen");
  // Several names may share a code, as two of these share 82, and a name is found with or without
  // its Polish marks.
  for (auto [name, code] : {std::pair{"kaszuby", "82"}, {"mazowsze", "78"}, {"małopolska", "77"}, {"pomorze", "82"},
                            {"wielkopolska", "86"}, {"śląsk", "83"}, {"slask", "83"}})
    EXPECT_EQ(t.admin1_by_name.at(admin_key("PL", name)), code) << name;
  ASSERT_TRUE(t.admin1_names_by_country.contains("PL"));
  // The list counts regions and not names: sixteen voivodeships, however many spellings lead to
  // each of them.
  EXPECT_EQ(t.admin1_names_by_country.at("PL").size(), 16u);

  EXPECT_EQ(t.admin2_by_name.at(admin_key("PL", "72", "boleslawiecki")), "0201");
  EXPECT_EQ(t.admin2_by_name.at(admin_key("PL", "72", "powiat bolesławiecki")), "0201");
}

// The table cut down for a batch's texts answers every look-up settling
// makes of those texts (a region by name or by code, a county, a country
// with or without "the") as the whole built-in table does, and holds a
// small part of it.
TEST(AdminNameTable, CutDownForTextsAnswersTheirLookUpsAsTheWhole) {
  const std::vector<std::string> texts = {
      "Małopolskie", "Lesser Poland", " 77 ",    "ab12",         "Śląsk",   "Powiat Bolesławiecki",
      "bolesławiecki", "Polska",      "Netherlands", "the Netherlands", "The Gambia", "England",
      "Bayern",      "02",            "ENG",     "Kraków",       "Xqzzyq",  ""};
  auto text = gunzip_embedded_text(kBuiltinAdminNamesAsset);
  ASSERT_TRUE(text);
  const AdminNameTable cut = parse_admin_names_for(*text, texts);
  const AdminNameTable& whole = builtin_admin_names();
  const char* countries[] = {"PL", "pl", "DE", "GB", "NL", "GM", "US"};
  const char* regions[] = {"72", "77", "02", "ENG", "ab12"};
  // Each of the 18 texts is asked as a region in 7 countries and as a county in 7 times 5 regions,
  // 630 county look-ups in all, so a wrong hit in the cut table shows up as well as a lost one.
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(single_country_code(cut, t), single_country_code(whole, t));
    // Only the presence of a scope is compared, since a country scope points at a record of the
    // table it came from; the line above compares the codes.
    EXPECT_EQ(resolve_country_scope(cut, t).has_value(), resolve_country_scope(whole, t).has_value());
    for (const char* country : countries) {
      EXPECT_EQ(cut.admin1_code(country, t), whole.admin1_code(country, t)) << country;
      for (const char* region : regions)
        EXPECT_EQ(cut.admin2_code(country, region, t), whole.admin2_code(country, region, t)) << country << region;
    }
  }
  // Found at all, by name, by code and as a county.
  EXPECT_EQ(cut.admin1_code("PL", "Małopolskie"), std::optional<std::string_view>("77"));
  EXPECT_EQ(cut.admin1_code("PL", " 77 "), std::optional<std::string_view>("77"));
  EXPECT_EQ(cut.admin2_code("PL", "72", "Powiat Bolesławiecki"), std::optional<std::string_view>("0201"));
  // The cut table must hold under one hundredth of the county names and under one tenth of the
  // region names.
  EXPECT_LT(cut.admin2_by_name.size() * 100, whole.admin2_by_name.size());
  EXPECT_LT(cut.admin1_by_name.size() * 10, whole.admin1_by_name.size());

  // A region row is kept for its code alone; a county row for no asked key goes.
  const AdminNameTable small = parse_admin_names_for(
      "1\tpl\tsilesia\tab12\tSilesia\n2\tPL\t72\tboleslawiecki\t0201\n2\tPL\t72\tother\t0202\n",
      {"AB12", "Boleslawiecki"});
  // The asked texts are folded before rows are matched: AB12 finds the row with code ab12, and the
  // capital B of the county name does not matter.
  EXPECT_EQ(small.admin1_by_code.at(admin_key("pl", "AB12")), "ab12");
  EXPECT_EQ(small.admin2_by_name.size(), 1u);
  EXPECT_EQ(small.admin2_by_name.at(admin_key("PL", "72", "boleslawiecki")), "0201");
}

}  // namespace
}  // namespace corvane::builtin_tables_test
