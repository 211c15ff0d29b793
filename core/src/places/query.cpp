/*
 * Looks a place name up in the offline place data, trying the name as written and then its
 * spelled-out Saint forms. A PlaceSource settles which data is used: an installed pack, or the
 * built-in towns, which can be cut down to the names of one batch. The search runs every variant
 * through that source and merges places found more than once. Cutting down works only because it
 * derives its keys from the same variants the search tries later.
 */
#include "places/query.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <span>
#include <string>

#include "model/place_name_key.hpp"
#include "places/gunzip.hpp"
#include "places/place_query.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// One spelled-out word for an abbreviation, and what joins it to the words that follow.
struct Expansion {
  std::string_view word;
  std::string_view separator;
};

constexpr std::array<Expansion, 2> kSainteForms = {{{"Sainte", " "}, {"Sainte", "-"}}};
// The order here is the order in which the variants are searched, and so decides the order of the
// results.
constexpr std::array<Expansion, 3> kSaintForms = {{{"Saint", " "}, {"Saint", "-"}, {"Sankt", " "}}};

// Joins the words of the half-open range [from, to) with single spaces; an empty range gives an
// empty string.
std::string joined_words(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out.push_back(' ');
    out.append(words[i]);
  }
  return out;
}

// The name itself, then the spelled-out forms of its first "St" or "Ste"
// word that is not its last word.
std::vector<std::string> name_variants(std::string_view name) {
  std::string_view trimmed = text::trim(name);
  std::vector<std::string> variants{std::string(trimmed)};
  std::vector<std::string_view> words;
  // A run of spaces yields no empty words, because a word is kept only when the next space lies
  // beyond pos.
  for (std::size_t pos = 0; pos <= trimmed.size();) {
    std::size_t space = std::min(trimmed.find(' ', pos), trimmed.size());
    if (space > pos) words.push_back(trimmed.substr(pos, space - pos));
    pos = space + 1;
  }
  // Stops before the last word, since a closing "St" has nothing after it to be the saint's name.
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    std::string_view word = words[i];
    while (word.ends_with('.')) word.remove_suffix(1);
    std::string lower = text::to_lower(word);
    std::span<const Expansion> forms;
    if (lower == "st")
      forms = kSaintForms;
    else if (lower == "ste")
      forms = kSainteForms;
    else
      continue;
    // "Mont St. Michel" has prefix "Mont" and rest "Michel", giving "Mont Saint Michel", "Mont
    // Saint-Michel" and "Mont Sankt Michel" after the name itself.
    std::string prefix = joined_words(words, 0, i);
    std::string rest = joined_words(words, i + 1, words.size());
    for (const Expansion& form : forms) {
      std::string variant = prefix;
      if (!variant.empty()) variant.push_back(' ');
      variant.append(form.word).append(form.separator).append(rest);
      variants.push_back(std::move(variant));
    }
    break;
  }
  return variants;
}

// A pack answers alone: when it finds nothing, the built-in towns are not tried.
std::vector<PackPlace> places_for_variant(const PlaceSource& source, std::string_view variant) {
  if (source.pack) return source.pack->search_name(variant);
  std::vector<PackPlace> found;
  if (source.towns.size() == 0) return found;
  std::string key = place_name_key(variant);
  // The built-in index is searched by place key, and its rows are reshaped as pack places so that
  // callers need not know the source.
  for (BuiltinTown& town : source.towns.find(key)) {
    PackPlace place;
    place.key = key;
    place.name = std::move(town.name);
    place.country = std::move(town.country);
    place.admin1 = std::move(town.admin1);
    place.feature = "PPL";
    place.lat = town.lat;
    place.lon = town.lon;
    place.population = town.population;
    found.push_back(std::move(place));
  }
  return found;
}

// One place found twice (by two spellings, or directly and by an alias).
bool same_place(const PackPlace& a, const PackPlace& b) {
  // Coordinates are compared exactly, so two records of one town with slightly different positions
  // stay apart.
  return a.lat == b.lat && a.lon == b.lon && a.name == b.name && a.feature == b.feature;
}

}  // namespace

PlaceSource PlaceSource::for_pack(std::shared_ptr<const PlacePack> pack) {
  PlaceSource source;
  if (pack)
    source.pack = std::move(pack);
  else if (auto towns = load_builtin_towns())
    source.towns = std::move(*towns);
  return source;
}

PlaceSource PlaceSource::installed_for(const std::vector<std::string>& names) {
  return installed_for(names, std::nullopt, std::nullopt);
}

PlaceSource PlaceSource::installed_for(const std::vector<std::string>& names, std::optional<std::string> towns_text,
                                       std::optional<std::string> admin_text) {
  std::shared_ptr<const PlacePack> pack = installed_place_pack();
  // With a pack the passed texts go unused and `admin` stays null, which selects the names of the
  // pack.
  if (pack) return for_pack(std::move(pack));
  // The keys places_for_variant looks up for these names.
  std::set<std::string> keys;
  // Uses the same name_variants and place_name_key as the search. If the two drifted apart, a town
  // could be in the data and still not be found for its name.
  for (const std::string& name : names)
    for (const std::string& variant : name_variants(name)) keys.insert(place_name_key(variant));
  PlaceSource source;
  if (towns_text)
    source.towns = index_town_rows(std::move(*towns_text), keys);
  else if (auto towns = load_builtin_towns(keys))
    source.towns = std::move(*towns);
  // An embedded table that cannot be read is an empty one, as the whole
  // built-in table is then.
  if (!admin_text)
    if (auto text = gunzip_embedded_text(kBuiltinAdminNamesAsset)) admin_text = std::move(*text);
  // Set even when the table is empty, because null would mean the whole tables rather than no
  // names.
  source.admin = std::make_shared<const AdminNameTable>(
      admin_text ? parse_admin_names_for(*admin_text, names) : AdminNameTable{});
  return source;
}

std::vector<PackPlace> search_place_candidates(const PlaceSource& source, std::string_view name) {
  std::vector<PackPlace> result;
  for (const std::string& variant : name_variants(name)) {
    for (PackPlace& place : places_for_variant(source, variant)) {
      // A handful of places per name: a plain scan.
      auto known = std::find_if(result.begin(), result.end(), [&](const PackPlace& p) { return same_place(p, place); });
      if (known == result.end())
        result.push_back(std::move(place));
      else
        known->via_alias = known->via_alias && place.via_alias;
    }
  }
  return result;
}

std::vector<PackPlace> search_place_by_name(const PlaceSource& source, std::string_view name) {
  PlaceQuery query{std::string(name), {}};
  return search_place_candidates(source, query.name);
}

}  // namespace corvane
