/*
 * Turns the embedded map tables into typed lists. An accessor's first call fetches the asset's
 * bytes, a decoder unzips them, checks the UTF-8 and reads the rows, and the finished list then
 * stays in that accessor's static. Row readers report faults as errors, and the table decoders
 * turn those into an empty list, so one bad row costs the whole table. Ring and lake tables try a
 * fast scanner before the general JSON reading, while the label tables go through the JSON tree.
 */
#include "places/world_tables.hpp"

#include <algorithm>
#include <atomic>

#include <fmt/format.h>

#include "assets.hpp"
#include "places/gunzip.hpp"
#include "places/map_json.hpp"
#include "places/ring_scan.hpp"
#include "text.hpp"

namespace corvane {

namespace {

using json = nlohmann::json;

// Kept in the order of FeatureKind, because a text's index here is cast straight to the enum:
// "sea" at index 1 becomes FeatureKind::Sea. Reordering either one alone would mislabel features.
constexpr std::array<std::string_view, 7> kFeatureKinds = {"ocean",   "sea",       "range", "desert",
                                                           "plateau", "peninsula", "river"};

// Atomic because two different tables can be decoded on two threads at once; their statics guard
// themselves separately and give this shared counter no protection.
std::atomic<std::size_t> g_decodes{0};

// Gunzipped UTF-8 JSON text parsed into its tree.
Result<json> inflate_json(std::string_view gzip_bytes) {
  auto text = gunzip(gzip_bytes);
  if (!text) return std::unexpected(text.error());
  if (auto bad = text::find_utf8_error(*text)) return fail(bad->message());
  return map_json::parse(*text);
}

// The rows of a table: an array of arrays of exactly `width` elements.
Result<const json*> rows_of(const json& root, std::size_t width) {
  if (!root.is_array()) return fail("the table is not an array");
  for (const json& row : root)
    if (!row.is_array() || row.size() != width) return fail(fmt::format("a row is not {} elements", width));
  // Points at the caller's own tree, so it must not outlive `root`. The width test above is what
  // lets the readers index a row directly, since the const operator[] of the JSON library does no
  // bounds check. An empty array passes and yields an empty list.
  return &root;
}

// Gives nothing for anything but an integer from 0 to 255: 255 passes, while 256, -1 and the float
// 3.0 are refused rather than wrapped or rounded.
std::optional<std::uint8_t> byte_value(const json& v) {
  if (!v.is_number_integer()) return std::nullopt;
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n > 255) return std::nullopt;
    return static_cast<std::uint8_t>(n);
  }
  auto n = v.get<std::int64_t>();
  if (n < 0 || n > 255) return std::nullopt;
  return static_cast<std::uint8_t>(n);
}

// [lon, lat] at row[at], row[at + 1], swapped into LatLon.
std::optional<LatLon> position_at(const json& row, std::size_t at) {
  // The caller must already know that row[at + 1] exists. Tables hold longitude first: [21.0,
  // 52.2] becomes latitude 52.2, longitude 21.0.
  auto lon = map_json::number(row[at]);
  auto lat = map_json::number(row[at + 1]);
  if (!lon || !lat) return std::nullopt;
  return LatLon{*lat, *lon};
}

// Reads elements 0 to 4, so the row must have passed a width check of at least five. One name that
// is not a string refuses the whole set.
std::optional<FiveNames> five_names(const json& row) {
  FiveNames names;
  for (std::size_t i = 0; i < 5; ++i) {
    if (!row[i].is_string()) return std::nullopt;
    names[i] = row[i].get<std::string>();
  }
  return names;
}

// Decodes one table with `read` (the tree to the list, or an error);
// every failure gives an empty list.
template <class T, class Read>
std::vector<T> decode_table(std::string_view gzip_bytes, Read read) {
  auto root = inflate_json(gzip_bytes);
  if (!root) return {};
  // `root` stays alive through this call, which the pointers and references that the readers take
  // into the tree depend on; the finished list owns its data.
  Result<std::vector<T>> list = read(*root);
  return list ? std::move(*list) : std::vector<T>{};
}

// A row ["A", 21.0, 52.2, 3, 1] becomes the name "A" at latitude 52.2, longitude 21.0, prominence
// 3, a capital. Any mark from 1 to 255 counts as a capital.
Result<std::vector<CityLabel>> read_cities(const json& root) {
  auto rows = rows_of(root, 5);
  if (!rows) return std::unexpected(rows.error());
  std::vector<CityLabel> cities;
  cities.reserve(root.size());
  for (const json& row : root) {
    auto position = position_at(row, 1);
    auto prominence = byte_value(row[3]);
    auto capital = byte_value(row[4]);
    if (!row[0].is_string() || !position || !prominence || !capital) return fail("a city row is malformed");
    cities.push_back({row[0].get<std::string>(), *position, *prominence, *capital != 0});
  }
  return cities;
}

template <class T, class Decode>
std::vector<T> decode_asset(std::string_view asset, Decode decode) {
  // Counted before the asset is looked up, so an absent or undecodable table counts as one
  // decoding too.
  ++g_decodes;
  auto bytes = assets::embedded_asset(asset);
  return bytes ? decode(*bytes) : std::vector<T>{};
}

}  // namespace

// Shares read_cities with decode_city_table, so both accept the same rows, but here the error
// reaches the caller instead of becoming an empty list.
Result<std::vector<CityLabel>> parse_city_table_json(std::string_view text) {
  auto root = map_json::parse(text);
  if (!root) return std::unexpected(root.error());
  return read_cities(*root);
}

std::vector<Ring> decode_ring_table(std::string_view gzip_bytes) {
  auto rings = decode_gzip_ring_array(gzip_bytes);
  return rings ? std::move(*rings) : std::vector<Ring>{};
}

std::vector<LakeShape> decode_lake_table_by_tree(std::string_view gzip_bytes) {
  return decode_table<LakeShape>(gzip_bytes, [](const json& root) -> Result<std::vector<LakeShape>> {
    auto rows = rows_of(root, 2);
    if (!rows) return std::unexpected(rows.error());
    std::vector<LakeShape> lakes;
    lakes.reserve(root.size());
    for (const json& row : root) {
      auto prominence = byte_value(row[0]);
      // An empty position array passes here, so [3, []] gives a lake with an empty ring;
      // push_ring's minimum of two points does not apply.
      if (!prominence || !row[1].is_array()) return fail("a lake row is malformed");
      LakeShape lake{*prominence, {}};
      for (const json& point : row[1]) {
        // The size is checked first because position_at indexes both elements. A third number
        // refuses the table, whereas parse_position_list ignores extras.
        if (!point.is_array() || point.size() != 2) return fail("a lake position is not two numbers");
        auto at = position_at(point, 0);
        if (!at) return fail("a lake position is not two numbers");
        lake.ring.push_back(*at);
      }
      lakes.push_back(std::move(lake));
    }
    return lakes;
  });
}

std::vector<LakeShape> decode_lake_table(std::string_view gzip_bytes) {
  // The table as written takes the scanner; anything else the tree.
  auto text = gunzip(gzip_bytes);
  // Bad gzip or bad UTF-8 would fail the tree reading as well, so there is no point in falling
  // back to it.
  if (!text || text::find_utf8_error(*text)) return {};
  RingScanner scan(*text);
  std::vector<LakeShape> lakes;
  bool read = scan.take('[');
  // Taking ']' right after '[' recognises the empty table, which would otherwise fail on its
  // missing first row; `read` stays true and the list stays empty.
  if (read && !scan.take(']')) {
    do {
      // The lake is appended before it is read so that the scanner can fill its ring in place. A
      // row that fails midway leaves a partial lake behind, which goes away with the whole list
      // when the tree takes over.
      LakeShape& lake = lakes.emplace_back();
      unsigned prominence = 0;
      // The order of these calls is the row's syntax, [prominence, ring]; the first one that fails
      // stops the chain and, through `read`, the loop.
      read = scan.take('[') && scan.small_count(prominence) && scan.take(',') && scan.ring(lake.ring) && scan.take(']');
      lake.prominence = static_cast<std::uint8_t>(prominence);
    } while (read && scan.take(','));
    read = read && scan.take(']');
  }
  // Text left over after the closing bracket also sends the table to the tree, which starts again
  // from the gzip bytes and decides whether it is valid.
  if (read && scan.at_end()) return lakes;
  return decode_lake_table_by_tree(gzip_bytes);
}

std::vector<CityLabel> decode_city_table(std::string_view gzip_bytes) {
  return decode_table<CityLabel>(gzip_bytes, read_cities);
}

std::vector<CountryLabel> decode_country_label_table(std::string_view gzip_bytes) {
  return decode_table<CountryLabel>(gzip_bytes, [](const json& root) -> Result<std::vector<CountryLabel>> {
    auto rows = rows_of(root, 8);
    if (!rows) return std::unexpected(rows.error());
    std::vector<CountryLabel> labels;
    labels.reserve(root.size());
    for (const json& row : root) {
      // Columns: 0 to 4 the names, 5 the longitude, 6 the latitude, 7 the prominence.
      auto names = five_names(row);
      auto position = position_at(row, 5);
      auto prominence = byte_value(row[7]);
      if (!names || !position || !prominence) return fail("a country label row is malformed");
      labels.push_back({std::move(*names), *position, *prominence});
    }
    return labels;
  });
}

std::vector<FeatureLabel> decode_feature_label_table(std::string_view gzip_bytes) {
  return decode_table<FeatureLabel>(gzip_bytes, [](const json& root) -> Result<std::vector<FeatureLabel>> {
    auto rows = rows_of(root, 10);
    if (!rows) return std::unexpected(rows.error());
    std::vector<FeatureLabel> labels;
    labels.reserve(root.size());
    for (const json& row : root) {
      // Columns: 0 to 4 the names, 5 and 6 the position, 7 the kind text, 8 the prominence, 9 the
      // angle.
      auto names = five_names(row);
      auto position = position_at(row, 5);
      auto prominence = byte_value(row[8]);
      auto angle = map_json::number(row[9]);
      if (!names || !position || !row[7].is_string() || !prominence || !angle)
        return fail("a feature label row is malformed");
      // Needs the string test above, since get_ref throws on another type. The reference avoids a
      // copy and lives as long as the tree.
      const auto& kind_text = row[7].get_ref<const std::string&>();
      auto kind = std::find(kFeatureKinds.begin(), kFeatureKinds.end(), kind_text);
      // Skips an unknown kind without failing the table, but only after the row passed the checks
      // above: a malformed row of unknown kind is still an error.
      if (kind == kFeatureKinds.end()) continue;
      labels.push_back({std::move(*names), *position, static_cast<FeatureKind>(kind - kFeatureKinds.begin()),
                        *prominence, static_cast<float>(*angle)});
    }
    return labels;
  });
}

// Each table sits in a function-local static, which C++ initialises once
// even under concurrent first use: the others wait for the one decoding.
const std::vector<Ring>& builtin_country_shapes() {
  // A failed decoding is kept as well: the list stays empty for the rest of the process and is not
  // tried again.
  static const std::vector<Ring> table = decode_asset<Ring>(kCountryShapesAsset, decode_ring_table);
  return table;
}
const std::vector<Ring>& builtin_region_shapes() {
  static const std::vector<Ring> table = decode_asset<Ring>(kRegionShapesAsset, decode_ring_table);
  return table;
}
const std::vector<Ring>& builtin_rivers() {
  static const std::vector<Ring> table = decode_asset<Ring>(kRiversAsset, decode_ring_table);
  return table;
}
const std::vector<Ring>& builtin_urban_areas() {
  static const std::vector<Ring> table = decode_asset<Ring>(kUrbanAreasAsset, decode_ring_table);
  return table;
}
const std::vector<LakeShape>& builtin_lakes() {
  static const std::vector<LakeShape> table = decode_asset<LakeShape>(kLakesAsset, decode_lake_table);
  return table;
}
const std::vector<CityLabel>& builtin_cities() {
  static const std::vector<CityLabel> table = decode_asset<CityLabel>(kCitiesAsset, decode_city_table);
  return table;
}
const std::vector<CountryLabel>& builtin_country_labels() {
  static const std::vector<CountryLabel> table = decode_asset<CountryLabel>(kCountryLabelsAsset, decode_country_label_table);
  return table;
}
const std::vector<FeatureLabel>& builtin_feature_labels() {
  static const std::vector<FeatureLabel> table = decode_asset<FeatureLabel>(kFeatureLabelsAsset, decode_feature_label_table);
  return table;
}

// Counts first uses of the accessors, so it stops at eight once all have been called. Calling a
// decode function directly does not change it.
std::size_t builtin_table_decodes() { return g_decodes.load(); }

}  // namespace corvane
