/*
 * Reads map geometry from two JSON forms and projects it onto a flat map. GeoJSON is parsed into a
 * tree and walked recursively, which collects rings and gives named items an anchor point and an
 * area. The compact ring arrays go to a fast scanner first and, if it declines, to an event reader
 * that builds no tree and reports where the shape breaks. Both forms write longitude before
 * latitude, and the readers swap them into LatLon.
 */
#include "places/worldmap.hpp"
#include "places/ring_scan.hpp"

#include <cmath>

#include <fmt/format.h>

#include "places/gunzip.hpp"
#include "places/map_json.hpp"
#include "text.hpp"

namespace corvane {

namespace {

using json = nlohmann::json;

// The pointer leads into the tree and lasts no longer than it does. A key whose value is JSON null
// still gives a pointer, here to that null; a further member() call on it then gives nullptr.
const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

void collect_geojson_rings(const json& value, std::vector<Ring>& rings) {
  const json* type = member(value, "type");
  // Items without a type text, and types not handled below such as Point, add nothing and raise no
  // error.
  if (!type || !type->is_string()) return;
  const std::string& t = type->get_ref<const std::string&>();
  auto each = [](const json* list, auto&& fn) {
    if (list && list->is_array())
      for (const json& item : *list) fn(item);
  };
  const json* coordinates = member(value, "coordinates");
  if (t == "Feature") {
    if (const json* geometry = member(value, "geometry")) collect_geojson_rings(*geometry, rings);
  } else if (t == "FeatureCollection") {
    each(member(value, "features"), [&](const json& f) { collect_geojson_rings(f, rings); });
  } else if (t == "GeometryCollection") {
    each(member(value, "geometries"), [&](const json& g) { collect_geojson_rings(g, rings); });
  } else if (t == "Polygon" || t == "MultiLineString") {
    // Outer borders and holes alike become plain rings; nothing in the result tells them apart.
    each(coordinates, [&](const json& ring) { push_ring(ring, rings); });
  } else if (t == "MultiPolygon") {
    each(coordinates, [&](const json& polygon) {
      if (polygon.is_array()) each(&polygon, [&](const json& ring) { push_ring(ring, rings); });
    });
  } else if (t == "LineString") {
    // A line's coordinates are already one position list, so they go in whole rather than item by
    // item.
    if (coordinates && coordinates->is_array()) push_ring(*coordinates, rings);
  }
}

void push_ring(const json& value, std::vector<Ring>& rings) {
  Ring ring = parse_position_list(value);
  // Counts the points that survived parsing: a list of three entries with two unusable ones leaves
  // one point and is dropped.
  if (ring.size() >= 2) rings.push_back(std::move(ring));
}

namespace {

// Reads ring-array JSON straight from the parser's events, checking the
// shape as it goes so that a deviation is reported where it stands.
class RingArrayReader {
 public:
  // Keeps a view, so the text must outlive the reader; error positions are worked out from it.
  explicit RingArrayReader(std::string_view text) : text_(text) {}

  // Must be set before the first event, because wrong() dereferences it to learn how far the
  // parser has read.
  void set_read(const std::size_t* read) { read_ = read; }

  bool null() { return unexpected(); }
  bool boolean(bool) { return unexpected(); }
  bool number_integer(json::number_integer_t v) { return number(static_cast<double>(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return number(static_cast<double>(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return number(v); }
  bool string(json::string_t&) { return unexpected(); }
  bool binary(json::binary_t&) { return unexpected(); }
  bool start_object(std::size_t) { return unexpected(); }
  // Not reached in practice: start_object refuses the object first, and returning false ends the
  // parse.
  bool end_object() { return false; }
  bool key(json::string_t&) { return false; }
  bool start_array(std::size_t) {
    // Tests the depth before raising it: 0 opens the table, 1 a ring, 2 a point, and a fourth
    // level is refused. An empty ring is kept here, unlike in push_ring.
    switch (depth_++) {
      case 0: return true;
      case 1: rings_.emplace_back(); return true;
      case 2: count_ = 0; return true;
      default: return unexpected();
    }
  }
  bool end_array() {
    // Depth 2 after the decrement means a point has just closed, so [[[1]]] fails here with a
    // count of 1. Closing a ring or the table needs no count.
    if (--depth_ == 2 && count_ != 2) return wrong("a pair of numbers");
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    // Turns a count of characters read into the offset of the last one; the test keeps 0 from
    // wrapping around.
    error_ = map_json::error_at(text_, position > 0 ? position - 1 : 0, map_json::reader_message(ex));
    return false;
  }

  std::vector<Ring>& rings() { return rings_; }
  const std::string& error() const { return error_; }

 private:
  bool number(double v) {
    // Numbers belong only at depth 3, inside a point, where a ring is sure to exist for
    // rings_.back(). A third number in a point is refused too.
    if (depth_ != 3 || count_ >= 2) return unexpected();
    // The longitude comes first and waits in lon_ until the latitude completes the point: 21.0
    // then 52.2 pushes {52.2, 21.0}.
    if (count_++ == 0) {
      lon_ = v;
    } else {
      rings_.back().push_back({v, lon_});
    }
    return true;
  }
  // What the shape asks for at this depth, as the error.
  bool unexpected() {
    if (depth_ < 3) return wrong("an array");
    return wrong(count_ >= 2 ? "the end of a pair" : "a number");
  }
  bool wrong(std::string_view expected) {
    std::size_t at = *read_ > 0 ? *read_ - 1 : 0;
    error_ = map_json::error_at(text_, at, fmt::format("ring array: expected {}", expected));
    return false;
  }

  std::string_view text_;
  const std::size_t* read_ = nullptr;
  std::vector<Ring> rings_;
  int depth_ = 0;
  int count_ = 0;
  double lon_ = 0;
  std::string error_;
};

}  // namespace

std::vector<LatLon> parse_position_list(const json& value) {
  std::vector<LatLon> points;
  if (!value.is_array()) return points;
  points.reserve(value.size());
  for (const json& entry : value) {
    // Tolerant, unlike the ring-array reader: a bad entry is skipped, and elements past the
    // second, such as a height, are ignored.
    if (!entry.is_array() || entry.size() < 2) continue;
    auto lon = map_json::number(entry[0]);
    auto lat = map_json::number(entry[1]);
    // A position that is not a finite place is no place at all.
    if (!lon || !lat || !std::isfinite(*lon) || !std::isfinite(*lat)) continue;
    points.push_back({*lat, *lon});
  }
  return points;
}

Result<BasemapShapes> parse_basemap_geojson(std::string_view text) {
  auto root = map_json::parse(text);
  if (!root) return std::unexpected(root.error());
  BasemapShapes shapes;
  auto read_item = [&](const json& item) {
    // Marks where this item's rings begin in the shared list: with 4 before and 7 after, its own
    // are indexes 4 to 6.
    std::size_t first = shapes.rings.size();
    collect_geojson_rings(item, shapes.rings);
    const json* properties = member(item, "properties");
    const json* name = properties ? member(*properties, "NAME") : nullptr;
    // Rings already collected stay in the shapes, so an unnamed item is still part of the map but
    // gets no feature.
    if (!name || !name->is_string()) return;
    std::string_view trimmed = text::trim(name->get_ref<const std::string&>());
    if (trimmed.empty()) return;
    std::vector<Ring> own(shapes.rings.begin() + static_cast<std::ptrdiff_t>(first), shapes.rings.end());
    if (auto feature = make_basemap_feature(std::string(trimmed), own)) shapes.features.push_back(std::move(*feature));
  };
  const json* features = member(*root, "features");
  if (features && features->is_array()) {
    for (const json& item : *features) read_item(item);
  } else {
    // Without a features array the root itself is the one item, so a lone Feature or bare geometry
    // can be read too.
    read_item(*root);
  }
  return shapes;
}

Result<std::vector<Ring>> parse_ring_array_json_by_events(std::string_view text) {
  RingArrayReader reader(text);
  if (!map_json::sax_parse(text, reader)) return fail(reader.error());
  return std::move(reader.rings());
}

Result<std::vector<Ring>> parse_ring_array_json(std::string_view text) {
  // The tables as written take the scanner, some five times faster; anything
  // it does not take goes through the reader, which also finds the fault.
  if (auto rings = scan_ring_array(text)) return std::move(*rings);
  return parse_ring_array_json_by_events(text);
}

Result<std::vector<Ring>> decode_gzip_ring_array(std::string_view bytes) {
  auto inflated = gunzip(bytes);
  if (!inflated) return std::unexpected(inflated.error());
  // Checked before parsing because the scanner and the event reader both get this text.
  if (auto bad = text::find_utf8_error(*inflated)) return fail(bad->message());
  return parse_ring_array_json(*inflated);
}

std::optional<BasemapFeature> make_basemap_feature(std::string name, const std::vector<Ring>& rings) {
  if (rings.empty()) return std::nullopt;
  // Shoelace formula in square degrees. The modulo joins the last point to the first, so an open
  // ring is closed and a repeated closing point adds zero. The square (0,0), (2,0), (2,2), (0,2)
  // sums to 8, giving 4; fabs makes the winding irrelevant.
  auto area_of = [](const Ring& ring) {
    if (ring.size() < 2) return 0.0;
    double twice = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const LatLon& p = ring[i];
      const LatLon& q = ring[(i + 1) % ring.size()];
      twice += p.lon * q.lat - q.lon * p.lat;
    }
    return std::fabs(twice) / 2;
  };
  std::size_t best = 0;
  // Below any real area, so a ring of area 0 can still be chosen.
  double best_area = -1;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    double area = area_of(rings[i]);
    if (area >= best_area) {  // the last of equals wins
      best = i;
      best_area = area;
    }
  }
  const Ring& ring = rings[best];
  // An empty ring counts as area 0 and can win when nothing is larger; the mean below would then
  // divide by zero.
  if (ring.empty()) return std::nullopt;

  // Area-weighted centroid. `sum` is twice the signed area, so the usual divisor of six areas is 3
  // * sum. For the same square, sum is 8 and both weighted totals are 24, so the anchor is (1, 1).
  // Reversed winding flips both signs and cancels out.
  double sum = 0, lat = 0, lon = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const LatLon& p = ring[i];
    const LatLon& q = ring[(i + 1) % ring.size()];
    double c = p.lon * q.lat - p.lat * q.lon;
    sum += c;
    lat += (p.lat + q.lat) * c;
    lon += (p.lon + q.lon) * c;
  }
  LatLon anchor;
  // Keeps a near-zero area out of the divisor; a two-point line sums to 0 and takes the mean.
  if (std::fabs(sum) >= 1e-9) {
    anchor = {lat / (3 * sum), lon / (3 * sum)};
  } else {
    // Collinear or tiny: the plain mean, a repeated closing point included.
    for (const LatLon& p : ring) {
      anchor.lat += p.lat;
      anchor.lon += p.lon;
    }
    anchor.lat /= static_cast<double>(ring.size());
    anchor.lon /= static_cast<double>(ring.size());
  }
  return BasemapFeature{std::move(name), anchor, best_area};
}

std::vector<WorldRing> project_rings_to_world(const std::vector<Ring>& rings, float width, float height) {
  std::vector<WorldRing> out;
  out.reserve(rings.size());
  for (const Ring& ring : rings) {
    // Added even for an empty ring, so out[i] always matches rings[i].
    WorldRing& projected = out.emplace_back();
    projected.reserve(ring.size());
    for (const LatLon& p : ring) {
      auto lat = static_cast<float>(p.lat);
      auto lon = static_cast<float>(p.lon);
      // Linear in both axes, with y growing downwards from the north: on a 360 by 180 map,
      // latitude 52, longitude 21 lands at x 201, y 38.
      projected.push_back({(lon + 180.0f) / 360.0f * width, (90.0f - lat) / 180.0f * height});
    }
  }
  return out;
}

}  // namespace corvane
