#pragma once
// The JSON reading shared by the map geodata readers (base maps, packs, the
// overlay, the built-in tables). Include only from their .cpp files: it
// brings in nlohmann's JSON.
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include <nlohmann/json.hpp>

#include "places/worldmap.hpp"
#include "result.hpp"

namespace corvane::map_json {

// The deepest nesting of arrays and objects any map reader accepts.
inline constexpr std::size_t kMaxDepth = 128;

// One JSON value (white space around it allowed, nothing else after it),
// nested at most kMaxDepth deep. The error reads "<what> at line L column
// C" (the position left out when the reader gives none).
Result<nlohmann::json> parse(std::string_view text);

// "<what> at line L column C" for byte offset `at` of `text`: L counts line
// feeds before it, C the characters since the last one, both from 1.
std::string error_at(std::string_view text, std::size_t at, std::string_view what);

// nlohmann's message without its "[json.exception...] " tag and without its
// own "parse error at line ..., column ...: " part.
std::string reader_message(const nlohmann::detail::exception& ex);

// Appends `s` as a JSON string: quotes, backslash and the C0 controls
// escaped (the short forms where JSON has them), everything else as is.
void put_string(std::string& out, std::string_view s);

// A JSON number as a double; none for anything else.
inline std::optional<double> number(const nlohmann::json& v) {
  if (!v.is_number()) return std::nullopt;
  return v.get<double>();
}

// Counts how far a SAX parser has read, for error positions (the end
// iterator may leave `read` null).
struct CountingIterator {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* p = nullptr;
  const char* base = nullptr;
  std::size_t* read = nullptr;

  reference operator*() const { return *p; }
  CountingIterator& operator++() {
    ++p;
    if (read) *read = static_cast<std::size_t>(p - base);
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const CountingIterator& o) const { return p == o.p; }
};

// Runs nlohmann's strict SAX parse of `text` with `sax`, which must offer
// `set_read(const std::size_t*)` to learn the read position.
template <class Sax>
bool sax_parse(std::string_view text, Sax& sax) {
  std::size_t read = 0;
  sax.set_read(&read);
  CountingIterator first{text.data(), text.data(), &read};
  CountingIterator last{text.data() + text.size(), text.data(), &read};
  return nlohmann::json::sax_parse(first, last, &sax, nlohmann::json::input_format_t::json, true, false);
}

}  // namespace corvane::map_json

namespace corvane {

// The GeoJSON position-list reader: each entry that is an array whose
// first two elements are numbers (longitude, latitude; more ignored) gives
// one point; every other entry, and a position that is not finite, is
// skipped. A value that is not an array gives no points.
std::vector<LatLon> parse_position_list(const nlohmann::json& value);

// Appends every ring or line the GeoJSON value describes (Feature,
// FeatureCollection, GeometryCollection, Polygon, MultiPolygon, LineString,
// MultiLineString; holes count as rings); ignores what it does not know.
void collect_geojson_rings(const nlohmann::json& value, std::vector<Ring>& rings);

// parse_position_list of the value, appended when it has two points or more.
void push_ring(const nlohmann::json& value, std::vector<Ring>& rings);

}  // namespace corvane
