#pragma once
// The present-day world map built into the program: eight gzip-compressed
// JSON tables (country and region borders, rivers, urban areas, lakes,
// cities, country names, feature names), each decoded once on first use
// and shared read-only from then on. A table that does not decode is empty.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "places/worldmap.hpp"
#include "result.hpp"

namespace corvane {

struct LakeShape {
  std::uint8_t prominence = 0;  // 0 is the most prominent
  Ring ring;
  bool operator==(const LakeShape&) const = default;
};

struct CityLabel {
  std::string name;
  LatLon position;
  std::uint8_t prominence = 0;
  bool capital = false;
  bool operator==(const CityLabel&) const = default;
};

// Names in the built-in languages' order: en, pl, de, fr, es.
using FiveNames = std::array<std::string, 5>;

struct CountryLabel {
  FiveNames names;
  LatLon position;
  std::uint8_t prominence = 0;
  bool operator==(const CountryLabel&) const = default;
};

enum class FeatureKind : std::uint8_t { Ocean, Sea, Range, Desert, Plateau, Peninsula, River };

struct FeatureLabel {
  FiveNames names;
  LatLon position;
  FeatureKind kind = FeatureKind::Ocean;
  std::uint8_t prominence = 0;
  float angle = 0;  // rotation in degrees
  bool operator==(const FeatureLabel&) const = default;
};

// The embedded tables, by the path of their asset.
inline constexpr std::string_view kCountryShapesAsset = "map/countries.json.gz";
inline constexpr std::string_view kRegionShapesAsset = "map/regions.json.gz";
inline constexpr std::string_view kRiversAsset = "map/rivers.json.gz";
inline constexpr std::string_view kUrbanAreasAsset = "map/urban_areas.json.gz";
inline constexpr std::string_view kLakesAsset = "map/lakes.json.gz";
inline constexpr std::string_view kCitiesAsset = "map/cities.json.gz";
inline constexpr std::string_view kCountryLabelsAsset = "map/country_labels.json.gz";
inline constexpr std::string_view kFeatureLabelsAsset = "map/feature_labels.json.gz";

// The decode-once tables. Safe for concurrent first use: one caller
// decodes, the others wait and then share the same list.
const std::vector<Ring>& builtin_country_shapes();
const std::vector<Ring>& builtin_region_shapes();
const std::vector<Ring>& builtin_rivers();
const std::vector<Ring>& builtin_urban_areas();
const std::vector<LakeShape>& builtin_lakes();
const std::vector<CityLabel>& builtin_cities();
const std::vector<CountryLabel>& builtin_country_labels();
const std::vector<FeatureLabel>& builtin_feature_labels();

// City rows [name, lon, lat, prominence 0-255, capital mark 0-255]; any
// other row shape is an error.
Result<std::vector<CityLabel>> parse_city_table_json(std::string_view text);

// The tables from their gzip bytes; empty on any failure (bad gzip, not
// UTF-8, a JSON error, a row of the wrong shape, a prominence above 255).
std::vector<Ring> decode_ring_table(std::string_view gzip_bytes);
std::vector<LakeShape> decode_lake_table(std::string_view gzip_bytes);
// The same read through the JSON tree alone: the plain rule that
// decode_lake_table's fast road must equal.
std::vector<LakeShape> decode_lake_table_by_tree(std::string_view gzip_bytes);
std::vector<CityLabel> decode_city_table(std::string_view gzip_bytes);
std::vector<CountryLabel> decode_country_label_table(std::string_view gzip_bytes);
// Rows whose kind text is not one of the seven (exact case) are dropped.
std::vector<FeatureLabel> decode_feature_label_table(std::string_view gzip_bytes);

// How many embedded tables this process has decoded so far, for checking
// that each decodes once.
std::size_t builtin_table_decodes();

}  // namespace corvane
