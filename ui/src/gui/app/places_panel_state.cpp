#include "gui/app/places_panel_state.hpp"

#include <charconv>
#include <cmath>

#include "text.hpp"

namespace corvane::ui {

std::optional<double> parse_coordinate_text(std::string_view text, double bound) {
  std::string t(corvane::text::trim(text));
  for (char& c : t)
    if (c == ',') c = '.';
  std::string_view v = t;
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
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
  return (name_input != b.name_input) + (lat_input != b.lat_input) + (lon_input != b.lon_input) +
         (region_input != b.region_input) + (country_input != b.country_input) + (parish_input != b.parish_input) +
         (county_input != b.county_input) + (aliases != b.aliases) + (historical_names != b.historical_names);
}

}  // namespace corvane::ui
