/*
 * Reads typed coordinates and keeps the place editor's derived state in step with its inputs. The
 * pick lists come from one name table, narrowed step by step: country text to country code, code
 * to regions, region to place names. A step that finds nothing leaves the later lists empty. The
 * last country code that resolved outlives unclear text, and a change of country is judged against
 * it.
 */
#include "gui/app/places_panel_state.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "places/country_scope.hpp"
#include "places/pack.hpp"
#include "places/table_text.hpp"
#include "text.hpp"

namespace corvane::ui {

// The whole text must be one number: "52,23" gives 52.23, but "52.2N" and "1,234.5" (two points
// once the comma is replaced) give none.
std::optional<double> parse_coordinate_text(std::string_view text, double bound) {
  std::string t(corvane::text::trim(text));
  for (char& c : t)
    if (c == ',') c = '.';
  std::string_view v = t;
  // std::from_chars takes a minus sign but no plus.
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  // The fixed format still accepts "inf" and "nan", and a NaN would pass the bound test because
  // its comparisons are false.
  if (!std::isfinite(value) || std::abs(value) > bound) return std::nullopt;
  return value;
}

PlaceEditorSnapshot PlaceEditorState::snapshot() const {
  return {name_input,    lat_input,     lon_input, region_input,    country_input,
          parish_input,  county_input,  aliases,   historical_names};
}

std::uint64_t PlaceEditorState::changed_count() const {
  if (!baseline) return 0;
  const PlaceEditorSnapshot& b = *baseline;
  // Each comparison adds 0 or 1, so a list counts once however many of its rows differ, and
  // reordering it counts too.
  return (name_input != b.name_input) + (lat_input != b.lat_input) + (lon_input != b.lon_input) +
         (region_input != b.region_input) + (country_input != b.country_input) + (parish_input != b.parish_input) +
         (county_input != b.county_input) + (aliases != b.aliases) + (historical_names != b.historical_names);
}

namespace {

// The display names in the interface language, sorted by their bytes.
std::vector<std::string> sorted_display_names(const std::vector<LocalizedNames>& names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const LocalizedNames& n : names) out.emplace_back(pick_localized_name(n));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

void PlaceEditorState::refresh_offline_choices() {
  const std::shared_ptr<const PlacePack> pack = installed_place_pack();
  const AdminNameTable& table = effective_admin_names(pack);
  const std::optional<std::string_view> code = single_country_code(table, country_input);
  if (code) resolved_country_code = std::string(*code);
  country_choices = sorted_display_names(table.countries);
  // Emptied before the early returns, so an unresolved country can't keep another country's
  // regions or names.
  region_choices.clear();
  name_suggestions.clear();
  if (!code) return;
  if (auto regions = table.admin1_names_by_country.find(places_detail::ascii_upper(*code));
      regions != table.admin1_names_by_country.end())
    region_choices = sorted_display_names(regions->second);
  if (!pack) return;
  const std::optional<std::string_view> admin1 = table.admin1_code(*code, region_input);
  if (!admin1 || corvane::text::trim(*admin1).empty()) return;
  name_suggestions = pack->names_in_region(*code, *admin1, name_input);
}

void PlaceEditorState::set_country(std::string text) {
  // Runs before the refresh below, which may overwrite the old code. A region the old country
  // doesn't know either is kept.
  if (!corvane::text::is_blank(region_input) && resolved_country_code) {
    const std::shared_ptr<const PlacePack> pack = installed_place_pack();  // held while its table is read
    const AdminNameTable& table = effective_admin_names(pack);
    const std::optional<std::string_view> code = single_country_code(table, text);
    if (code && !places_detail::same_code(*code, *resolved_country_code) &&
        table.admin1_code(*resolved_country_code, region_input) && !table.admin1_code(*code, region_input))
      region_input.clear();
  }
  country_input = std::move(text);
  refresh_offline_choices();
}

}  // namespace corvane::ui
