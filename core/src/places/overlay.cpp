#include "places/overlay.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include <fmt/format.h>

#include "files.hpp"
#include "logging.hpp"
#include "places/map_json.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

using json = nlohmann::json;

constexpr std::string_view kOverlayLog = "corvane_core::places::overlay";
constexpr std::string_view kFileName = "map.geojson";

const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A string member trimmed of white space; none when missing, not a string
// or blank.
std::optional<std::string> text_member(const json* object, std::string_view key) {
  if (!object) return std::nullopt;
  const json* v = member(*object, key);
  if (!v || !v->is_string()) return std::nullopt;
  std::string_view trimmed = text::trim(v->get_ref<const std::string&>());
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// [lon, lat, ...] with two leading numbers (finite: a position that is not
// a place is skipped like any other unusable one).
std::optional<LatLon> position(const json& value) {
  if (!value.is_array() || value.size() < 2) return std::nullopt;
  auto lon = map_json::number(value[0]);
  auto lat = map_json::number(value[1]);
  if (!lon || !lat || !std::isfinite(*lon) || !std::isfinite(*lat)) return std::nullopt;
  return LatLon{*lat, *lon};
}

struct FeatureTexts {
  std::optional<std::string> name;
  std::optional<std::string> kind;
  std::optional<std::string> poi;
};

OverlayFeature make_poi_feature(const FeatureTexts& texts, LatLon at) {
  PoiSymbol symbol = PoiSymbol::Village;
  if ((!texts.kind || *texts.kind == "poi") && texts.poi) symbol = poi_symbol_from_code(*texts.poi).value_or(symbol);
  return {OverlayFeature::Poi{symbol, at.lat, at.lon, texts.name.value_or("")}};
}

void read_polygon(const FeatureTexts& texts, const json& geometry, bool multi, MapOverlay& out) {
  std::vector<Ring> rings;
  if (const json* coordinates = member(geometry, "coordinates"); coordinates && coordinates->is_array()) {
    for (const json& entry : *coordinates) {
      if (!multi) {
        rings.push_back(parse_position_list(entry));
      } else if (entry.is_array()) {
        for (const json& ring : entry) rings.push_back(parse_position_list(ring));
      }
    }
  }
  for (Ring& ring : rings)
    if (ring.size() >= 2 && ring.back() == ring.front()) ring.pop_back();
  std::erase_if(rings, [](const Ring& ring) { return ring.size() < 3; });
  if (rings.empty()) {
    LOG_WARN(kOverlayLog, "map overlay: degenerate polygon skipped");
    return;
  }
  if (texts.kind == "land" || (!texts.kind && !texts.name)) {
    out.push_back({OverlayFeature::Land{std::move(rings)}});
  } else if (texts.kind == "country" || !texts.kind) {
    out.push_back({OverlayFeature::Country{texts.name.value_or(""), std::move(rings)}});
  } else {
    LOG_WARN(kOverlayLog, "map overlay: polygon with ardeny_kind {} skipped", text::debug_quoted(*texts.kind));
  }
}

void read_geometry(const FeatureTexts& texts, const json& geometry, MapOverlay& out) {
  const json* type = member(geometry, "type");
  if (!type || !type->is_string()) {
    LOG_WARN(kOverlayLog, "map overlay: unsupported geometry None skipped");
    return;
  }
  const std::string& t = type->get_ref<const std::string&>();
  const json* coordinates = member(geometry, "coordinates");
  if (t == "Point") {
    if (!coordinates) return;
    if (auto at = position(*coordinates)) out.push_back(make_poi_feature(texts, *at));
  } else if (t == "MultiPoint") {
    if (!coordinates || !coordinates->is_array()) return;
    for (const json& entry : *coordinates)
      if (auto at = position(entry)) out.push_back(make_poi_feature(texts, *at));
  } else if (t == "LineString") {
    if (!coordinates) return;
    std::vector<LatLon> points = parse_position_list(*coordinates);
    if (points.size() < 2) {
      LOG_WARN(kOverlayLog, "map overlay: degenerate river skipped");
      return;
    }
    out.push_back({OverlayFeature::River{texts.name, std::move(points)}});
  } else if (t == "MultiLineString") {
    if (!coordinates || !coordinates->is_array()) return;
    for (const json& part : *coordinates) {
      std::vector<LatLon> points = parse_position_list(part);
      if (points.size() >= 2) out.push_back({OverlayFeature::River{texts.name, std::move(points)}});
    }
  } else if (t == "Polygon" || t == "MultiPolygon") {
    read_polygon(texts, geometry, t == "MultiPolygon", out);
  } else if (t == "GeometryCollection") {
    const json* members = member(geometry, "geometries");
    if (!members || !members->is_array()) return;
    for (const json& g : *members) read_geometry(texts, g, out);
  } else {
    LOG_WARN(kOverlayLog, "map overlay: unsupported geometry Some({}) skipped", text::debug_quoted(t));
  }
}

// --- Writing --------------------------------------------------------------------
// A small tree of what the file holds, printed by one routine so that the
// layout rules live in one place.

struct NodeItem;

struct Node {
  enum class Kind : std::uint8_t { Number, String, Array, Object };
  Kind kind = Kind::Object;
  double number = 0;
  std::string text;
  // Keys empty in arrays; a pair would hold the node before it is complete.
  std::vector<NodeItem> items;

  // Defined below, where an item is complete.
  static Node num(double v);
  static Node str(std::string s);
  static Node array();
  static Node object();
  Node& add(Node n);
  Node& set(std::string key, Node n);
};

struct NodeItem {
  std::string first;
  Node second;
};

Node Node::num(double v) { return {Kind::Number, v, {}, {}}; }
Node Node::str(std::string s) { return {Kind::String, 0, std::move(s), {}}; }
Node Node::array() { return {Kind::Array, 0, {}, {}}; }
Node Node::object() { return {Kind::Object, 0, {}, {}}; }
Node& Node::add(Node n) { return items.emplace_back(std::string(), std::move(n)).second; }
Node& Node::set(std::string key, Node n) { return items.emplace_back(std::move(key), std::move(n)).second; }

using map_json::put_string;

// Shortest round-trip text, always with a fraction or an exponent; a value
// JSON cannot hold is null.
void put_number(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  std::string s = fmt::format("{}", v);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  out += s;
}

void put_node(std::string& out, const Node& n, std::size_t depth) {
  switch (n.kind) {
    case Node::Kind::Number: put_number(out, n.number); return;
    case Node::Kind::String: put_string(out, n.text); return;
    case Node::Kind::Array:
    case Node::Kind::Object: break;
  }
  bool object = n.kind == Node::Kind::Object;
  if (n.items.empty()) {
    out += object ? "{}" : "[]";
    return;
  }
  std::vector<const NodeItem*> items;
  for (const auto& item : n.items) items.push_back(&item);
  if (object) std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->first < b->first; });
  out += object ? '{' : '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += '\n';
    out.append((depth + 1) * 2, ' ');
    if (object) {
      put_string(out, items[i]->first);
      out += ": ";
    }
    put_node(out, items[i]->second, depth + 1);
    if (i + 1 < items.size()) out += ',';
  }
  out += '\n';
  out.append(depth * 2, ' ');
  out += object ? '}' : ']';
}

Node position_value(LatLon p) {
  Node pair = Node::array();
  pair.add(Node::num(p.lon));
  pair.add(Node::num(p.lat));
  return pair;
}

Node position_list_values(const std::vector<LatLon>& points) {
  Node list = Node::array();
  for (const LatLon& p : points) list.add(position_value(p));
  return list;
}

// The ring closed by its first position, written once even when the ring
// already repeats it at the end.
Node closed_ring_value(const Ring& ring) {
  Node list = Node::array();
  if (ring.empty()) return list;
  std::size_t n = ring.size();
  if (n >= 2 && ring.back() == ring.front()) --n;
  for (std::size_t i = 0; i < n; ++i) list.add(position_value(ring[i]));
  list.add(position_value(ring.front()));
  return list;
}

// One ring: a Polygon; otherwise a MultiPolygon of single-ring polygons.
Node overlay_polygon_geometry(const std::vector<Ring>& rings) {
  Node geometry = Node::object();
  Node coordinates = Node::array();
  if (rings.size() == 1) {
    coordinates.add(closed_ring_value(rings.front()));
  } else {
    for (const Ring& ring : rings) coordinates.add(Node::array()).add(closed_ring_value(ring));
  }
  geometry.set("coordinates", std::move(coordinates));
  geometry.set("type", Node::str(rings.size() == 1 ? "Polygon" : "MultiPolygon"));
  return geometry;
}

Node feature_value(const OverlayFeature& feature) {
  Node geometry;
  Node properties = Node::object();
  std::visit(
      [&](const auto& f) {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, OverlayFeature::Land>) {
          geometry = overlay_polygon_geometry(f.rings);
          properties.set("ardeny_kind", Node::str("land"));
        } else if constexpr (std::is_same_v<T, OverlayFeature::Country>) {
          geometry = overlay_polygon_geometry(f.rings);
          properties.set("ardeny_kind", Node::str("country"));
          properties.set("name", Node::str(f.name));
        } else if constexpr (std::is_same_v<T, OverlayFeature::River>) {
          geometry = Node::object();
          geometry.set("coordinates", position_list_values(f.points));
          geometry.set("type", Node::str("LineString"));
          properties.set("ardeny_kind", Node::str("river"));
          if (f.name) properties.set("name", Node::str(*f.name));
        } else {
          geometry = Node::object();
          geometry.set("coordinates", position_value({f.lat, f.lon}));
          geometry.set("type", Node::str("Point"));
          properties.set("ardeny_kind", Node::str("poi"));
          properties.set("name", Node::str(f.name));
          properties.set("poi", Node::str(std::string(poi_symbol_code(f.symbol))));
        }
      },
      feature.shape);
  Node object = Node::object();
  object.set("geometry", std::move(geometry));
  object.set("properties", std::move(properties));
  object.set("type", Node::str("Feature"));
  return object;
}

struct OverlaySlot {
  std::shared_mutex lock;  // the overlay lock
  std::shared_ptr<const MapOverlay> list;
};

OverlaySlot& overlay_slot() {
  static OverlaySlot slot;
  return slot;
}

}  // namespace

std::optional<PoiSymbol> poi_symbol_from_code(std::string_view code) {
  auto it = std::find(kPoiSymbolCodes.begin(), kPoiSymbolCodes.end(), code);
  if (it == kPoiSymbolCodes.end()) return std::nullopt;
  return static_cast<PoiSymbol>(it - kPoiSymbolCodes.begin());
}

void read_map_overlay(const json* properties, const json& geometry, MapOverlay& out) {
  const json* props = properties && properties->is_object() ? properties : nullptr;
  FeatureTexts texts;
  texts.name = text_member(props, "name");
  if (!texts.name) texts.name = text_member(props, "NAME");
  texts.kind = text_member(props, "ardeny_kind");
  texts.poi = text_member(props, "poi");
  read_geometry(texts, geometry, out);
}

std::optional<MapOverlay> load_map_overlay(const fs::path& vault_root) {
  fs::path path = vault_root / kFileName;
  // A file that is not UTF-8, or too large, is set aside by the read itself.
  auto text = read_text_or_set_aside(path, kMaxOverlayFileBytes);
  if (!text) return std::nullopt;
  auto root = map_json::parse(*text);
  if (!root) {
    LOG_WARN(kOverlayLog, "{} ignored: {}", kFileName, root.error().message);
    set_unreadable_file_aside(path);
    return std::nullopt;
  }
  MapOverlay list;
  auto read_element = [&](const json& element) {
    if (!element.is_object()) {
      read_map_overlay(nullptr, element, list);
      return;
    }
    const json* geometry = member(element, "geometry");
    read_map_overlay(member(element, "properties"), geometry ? *geometry : element, list);
  };
  const json* features = member(*root, "features");
  if (features && features->is_array()) {
    for (const json& element : *features) read_element(element);
  } else {
    read_element(*root);
  }
  return list;
}

Status write_map_overlay_file(const fs::path& vault_root, const MapOverlay& features) {
  const fs::path path = vault_root / kFileName;
  const std::string text = serialize_map_overlay(features);
  if (auto fits = check_read_back_size(path, text.size(), kMaxOverlayFileBytes); !fits) return fits;
  return write_file_atomically(path, text);
}

std::string serialize_map_overlay(const MapOverlay& features) {
  Node document = Node::object();
  Node& list = document.set("features", Node::array());
  for (const OverlayFeature& feature : features) list.add(feature_value(feature));
  document.set("type", Node::str("FeatureCollection"));
  std::string out;
  put_node(out, document, 0);
  return out;
}

void set_current_map_overlay(std::optional<MapOverlay> features) {
  std::shared_ptr<const MapOverlay> next;
  if (features) next = std::make_shared<const MapOverlay>(std::move(*features));
  std::shared_ptr<const MapOverlay> previous;
  {
    std::unique_lock lock(overlay_slot().lock);
    previous = std::exchange(overlay_slot().list, std::move(next));
  }
  // The old list is freed here, outside the lock, when this was its last holder.
}

std::shared_ptr<const MapOverlay> current_map_overlay() {
  std::shared_lock lock(overlay_slot().lock);
  return overlay_slot().list;
}

}  // namespace corvane
