/*
 * Matches place words by exact comparison of normalised keys: a text goes through place_name_key
 * and is then looked up in the fixed tables here or in the maps of an AdminNameTable.
 * resolve_country_scope chooses between a former state's list of codes and one country record,
 * contains tests a place against that choice, and single_country_code narrows it to one code. The
 * admin-1 and admin-2 lookups build compound keys that start with the country code, so a country
 * has to be resolved before its region and a region before its county. Results borrow from these
 * tables, so an AdminNameTable has to outlive them.
 */
#include "places/country_scope.hpp"

#include <algorithm>
#include <array>

#include "model/place_name_key.hpp"
#include "places/table_text.hpp"
#include "text.hpp"

namespace corvane {

namespace {

using places_detail::ascii_upper;
using places_detail::same_code;

// FormerState and CountryScope::Codes hold spans over these arrays and copy nothing, so the arrays
// need static storage. The list decides what contains accepts: a place in LT lies in "prussia" and
// "east prussia" but not in "west prussia", which has PL and DE alone.
constexpr std::array<std::string_view, 4> kPrussia = {"DE", "PL", "RU", "LT"};
constexpr std::array<std::string_view, 2> kWestPrussia = {"PL", "DE"};
constexpr std::array<std::string_view, 3> kEastPrussia = {"PL", "RU", "LT"};
constexpr std::array<std::string_view, 12> kAustriaHungary = {"AT", "HU", "CZ", "SK", "SI", "HR",
                                                              "PL", "UA", "RO", "RS", "BA", "IT"};
constexpr std::array<std::string_view, 2> kGalicia = {"PL", "UA"};
constexpr std::array<std::string_view, 7> kGermanEmpire = {"DE", "PL", "FR", "RU", "LT", "DK", "BE"};
constexpr std::array<std::string_view, 13> kRussianEmpire = {"RU", "UA", "BY", "LT", "LV", "EE", "PL",
                                                             "FI", "MD", "GE", "AM", "AZ", "KZ"};
constexpr std::array<std::string_view, 15> kSovietUnion = {"RU", "UA", "BY", "LT", "LV", "EE", "MD", "GE",
                                                           "AM", "AZ", "KZ", "KG", "TJ", "TM", "UZ"};
constexpr std::array<std::string_view, 5> kKingdomOfPoland = {"PL", "RU", "LT", "BY", "UA"};
constexpr std::array<std::string_view, 2> kCzechoslovakia = {"CZ", "SK"};
constexpr std::array<std::string_view, 6> kYugoslavia = {"RS", "HR", "SI", "BA", "ME", "MK"};

// Keys are compared with ==, so an entry spelled otherwise than place_name_key writes it is never
// found. The declared length of kFormerStates has to match its entries: a spare slot would hold an
// empty key and no codes.
struct FormerState {
  std::string_view key;  // in place_name_key form
  std::span<const std::string_view> codes;
};

// Former states by the key of their names; their land lies in several of
// today's countries, so they stand for all of them.
constexpr std::array<FormerState, 30> kFormerStates = {{
    {"prusy", kPrussia},
    {"prussia", kPrussia},
    {"preussen", kPrussia},
    {"preußen", kPrussia},
    {"prusy zachodnie", kWestPrussia},
    {"west prussia", kWestPrussia},
    {"westpreußen", kWestPrussia},
    {"prusy wschodnie", kEastPrussia},
    {"east prussia", kEastPrussia},
    {"ostpreußen", kEastPrussia},
    {"austria-hungary", kAustriaHungary},
    {"austro-hungary", kAustriaHungary},
    {"austro-węgry", kAustriaHungary},
    {"galicja", kGalicia},
    {"galizien", kGalicia},
    {"deutsches reich", kGermanEmpire},
    {"german empire", kGermanEmpire},
    {"cesarstwo niemieckie", kGermanEmpire},
    {"russian empire", kRussianEmpire},
    {"imperium rosyjskie", kRussianEmpire},
    {"zsrr", kSovietUnion},
    {"ussr", kSovietUnion},
    {"soviet union", kSovietUnion},
    {"królestwo polskie", kKingdomOfPoland},
    {"czechoslovakia", kCzechoslovakia},
    {"czechosłowacja", kCzechoslovakia},
    {"tschechoslowakei", kCzechoslovakia},
    {"yugoslavia", kYugoslavia},
    {"jugosławia", kYugoslavia},
    {"jugoslawien", kYugoslavia},
}};

// English, German, French, Polish and Spanish words (and the abbreviations
// of old registers) for the buildings a place text may name instead of a
// settlement.
constexpr std::array<std::string_view, 48> kBuildingWords = {
    "abbey",     "castle",   "cath",        "cathedral", "cemetery",  "ch",        "chap",       "chapel",
    "church",    "convent",  "hosp",        "hospital",  "house",     "hse",       "lodge",      "minster",
    "monastery", "palace",   "priory",      "tower",     "dom",       "friedhof",  "kirche",     "kloster",
    "krankenhaus", "schloss", "abbaye",     "cathédrale", "chapelle", "château",   "cimetière",  "église",
    "hôpital",   "palais",   "cmentarz",    "kaplica",   "katedra",   "klasztor",  "kościół",    "pałac",
    "szpital",   "zamek",    "castillo",    "catedral",  "cementerio", "iglesia",  "monasterio", "palacio",
};

// A miss gives nothing, which lets resolve_country_scope go on to its next spelling. A hit points
// at the map's own record.
std::optional<CountryScope> country_named(const AdminNameTable& table, const std::string& key) {
  auto it = table.country_by_name.find(key);
  if (it == table.country_by_name.end()) return std::nullopt;
  return CountryScope{CountryScope::Country{&it->second}};
}

}  // namespace

bool CountryScope::contains(const PackPlace& place) const {
  if (const auto* codes = std::get_if<Codes>(&form))
    return std::any_of(codes->codes.begin(), codes->codes.end(),
                       [&](std::string_view code) { return same_code(code, place.country); });
  // With two alternatives in the variant, a form that is not Codes must be Country; its record
  // must not be null here.
  const CountryByName& record = *std::get<Country>(form).record;
  if (!same_code(record.country, place.country)) return false;
  // A record without an admin-1 code covers the whole country; with one, a place in the right
  // country but another region is refused.
  return !record.admin1 || same_code(*record.admin1, place.admin1);
}

std::optional<CountryScope> resolve_country_scope(const AdminNameTable& table, std::string_view text) {
  std::string key = place_name_key(text);
  for (const auto& state : kFormerStates)
    if (state.key == key) return CountryScope{CountryScope::Codes{state.codes}};
  if (auto scope = country_named(table, key)) return scope;
  // The second try swaps the spelling: "the gambia" is looked up again as "gambia", and below
  // "gambia" as "the gambia". Four is the length of "the " with its space.
  if (key.size() >= 4 && key.starts_with("the ")) return country_named(table, std::string(text::trim_start(std::string_view(key).substr(4))));
  return country_named(table, "the " + key);
}

std::optional<std::string_view> AdminNameTable::admin1_code(std::string_view country,
                                                            std::string_view region) const {
  std::string country_code = ascii_upper(country);
  if (auto it = admin1_by_name.find(admin_key(country_code, place_name_key(region))); it != admin1_by_name.end())
    return it->second;
  // The name is tried before the code, so a region whose name equals another region's code
  // resolves by name. Codes are matched trimmed and in upper case, not through place_name_key.
  if (auto it = admin1_by_code.find(admin_key(country_code, ascii_upper(text::trim(region))));
      it != admin1_by_code.end())
    return it->second;
  return std::nullopt;
}

// `admin1` has to be a code already, such as admin1_code gives: it is only put in upper case, and
// a region's name would miss. The county is matched by name alone.
std::optional<std::string_view> AdminNameTable::admin2_code(std::string_view country, std::string_view admin1,
                                                            std::string_view county) const {
  auto it = admin2_by_name.find(admin_key(ascii_upper(country), ascii_upper(admin1), place_name_key(county)));
  if (it == admin2_by_name.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string_view> single_country_code(const AdminNameTable& table, std::string_view text) {
  auto scope = resolve_country_scope(table, text);
  if (!scope) return std::nullopt;
  // A record for one part of a country gives the country's code too; its admin-1 code is dropped.
  if (const auto* country = std::get_if<CountryScope::Country>(&scope->form)) return country->record->country;
  const auto& codes = std::get<CountryScope::Codes>(scope->form).codes;
  // The former states listed above have at least two codes each, so they give nothing here.
  if (codes.size() != 1) return std::nullopt;
  return codes.front();
}

bool is_building_word(std::string_view text) {
  std::string key = place_name_key(text);
  // Only stops at the end are cut, so "ch." and "ch.." both become "ch", while a longer text that
  // merely contains a building word does not match.
  std::string_view word = key;
  while (word.ends_with('.')) word.remove_suffix(1);
  return std::find(kBuildingWords.begin(), kBuildingWords.end(), word) != kBuildingWords.end();
}

}  // namespace corvane
