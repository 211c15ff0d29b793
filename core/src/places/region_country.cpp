#include "places/region_country.hpp"

#include <algorithm>
#include <mutex>
#include <variant>

#include "model/place_name_key.hpp"
#include "places/country_scope.hpp"
#include "places/table_text.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// "US\tNV" -> ("US", "NV"); the rest after a second tab is left out.
std::pair<std::string_view, std::string_view> region_key_parts(std::string_view key) {
  const std::size_t tab = key.find('\t');
  if (tab == std::string_view::npos) return {key, {}};
  std::string_view rest = key.substr(tab + 1);
  return {key.substr(0, tab), rest.substr(0, rest.find('\t'))};
}

// A code a person writes for a region: two or three ASCII letters (postal
// codes such as NV); the numeric GeoNames codes are no words of a text.
bool is_letter_code(std::string_view code) {
  return code.size() >= 2 && code.size() <= 3 &&
         std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

template <class Region>
void add_region(std::vector<Region>& list, Region region) {
  if (std::find(list.begin(), list.end(), region) == list.end()) list.push_back(std::move(region));
}

}  // namespace

RegionNames::RegionNames(const AdminNameTable& table) : table_(table) {
  for (const auto& [key, code] : table.admin1_by_name) {
    auto [country, name] = region_key_parts(key);
    add_region(admin1_[std::string(name)], Region{std::string(country), code});
  }
  for (const auto& [key, code] : table.admin1_by_code) {
    if (!is_letter_code(code)) continue;
    auto [country, upper] = region_key_parts(key);
    add_region(admin1_[std::string(upper)], Region{std::string(country), code});
  }
  for (const auto& [key, code] : table.admin2_by_name) {
    auto [country, admin1] = region_key_parts(key);
    std::string_view name = std::string_view(key).substr(country.size() + admin1.size() + 2);
    add_region(admin2_[std::string(name)], Region{std::string(country), std::string(admin1)});
  }
}

std::vector<std::string> RegionNames::missing_levels(std::string_view last_piece) const {
  const std::string_view piece = text::trim(last_piece);
  if (piece.empty()) return {};
  // A country's name or code wins over a region's. A code that is both
  // ("IL" for Israel and Illinois, "DE" for Germany and Delaware) stays as
  // written: "Berlin, DE" is as likely as "Dover, DE".
  if (resolve_country_scope(table_, piece)) return {};
  auto country_name = [&](const std::string& code) -> std::string {
    auto it = table_.country_names_by_code.find(places_detail::ascii_upper(code));
    return it == table_.country_names_by_code.end() ? std::string() : it->second.en;
  };
  const std::string key = place_name_key(piece);
  std::vector<Region> found;
  if (auto it = admin1_.find(key); it != admin1_.end()) found = it->second;
  if (is_letter_code(piece))
    if (auto it = admin1_.find(places_detail::ascii_upper(piece)); it != admin1_.end())
      for (const auto& region : it->second) add_region(found, region);
  if (found.size() == 1) {
    std::string country = country_name(found.front().country);
    if (country.empty()) return {};
    return {std::move(country)};
  }
  if (!found.empty()) return {};
  auto it = admin2_.find(key);
  if (it == admin2_.end() || it->second.size() != 1) return {};
  const Region& region = it->second.front();
  auto admin1 = table_.admin1_names_by_code.find(
      admin_key(places_detail::ascii_upper(region.country), places_detail::ascii_upper(region.admin1)));
  std::string country = country_name(region.country);
  if (admin1 == table_.admin1_names_by_code.end() || admin1->second.en.empty() || country.empty()) return {};
  return {admin1->second.en, std::move(country)};
}

const RegionNames& builtin_region_names() {
  static std::once_flag once;
  static std::unique_ptr<RegionNames> names;
  std::call_once(once, [] { names = std::make_unique<RegionNames>(builtin_admin_names()); });
  return *names;
}

PlaceQuery split_place_text_levels_with_country(std::string_view text, const RegionNames& regions) {
  std::vector<std::string_view> pieces = split_place_text(text);
  if (pieces.size() < 2) return split_place_text_levels(text);
  const std::vector<std::string> missing = regions.missing_levels(pieces.back());
  if (missing.empty()) return split_place_text_levels(text);
  for (const auto& level : missing) pieces.push_back(level);
  // The same levels as split_place_text_levels over the longer list.
  PlaceQuery query;
  query.name = std::string(pieces.front());
  std::optional<std::string>* by_distance_from_end[] = {&query.hierarchy.country, &query.hierarchy.region,
                                                        &query.hierarchy.county, &query.hierarchy.parish};
  const std::size_t used = std::min<std::size_t>(pieces.size() - 1, 4);
  for (std::size_t i = 0; i < used; ++i) *by_distance_from_end[i] = std::string(pieces[pieces.size() - 1 - i]);
  return query;
}

}  // namespace corvane
