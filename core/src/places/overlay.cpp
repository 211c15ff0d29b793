#include "places/overlay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "files.hpp"
#include "logging.hpp"
#include "places/map_json.hpp"
#include "places/overlay_text.hpp"
#include "platform/file_ops.hpp"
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
// The file's text written straight out, member by member, in the layout of
// serialize_map_overlay: every member and element on its own line, two
// spaces a level, the members of each object given here in byte order.

using map_json::put_string;

class OverlayTextOut {
 public:
  explicit OverlayTextOut(std::string& out) : out_(out) {}

  void open(char bracket) {
    out_ += bracket;
    ++depth_;
    empty_ = true;
  }
  void close(char bracket) {
    --depth_;
    if (!empty_) line();
    out_ += bracket;
    empty_ = false;
  }
  // Starts the next element of the array being written.
  void element() {
    if (!empty_) out_ += ',';
    line();
    empty_ = false;
  }
  // Starts the next member of the object being written; `name` is one of
  // the file's own keys, plain letters.
  void key(std::string_view name) {
    element();
    out_ += '"';
    out_ += name;
    out_ += "\": ";
  }
  void text(std::string_view s) {
    // Most names need no escape: those go out in one piece.
    for (char ch : s)
      if (static_cast<unsigned char>(ch) < 0x20 || ch == '"' || ch == '\\') {
        put_string(out_, s);
        return;
      }
    out_ += '"';
    out_ += s;
    out_ += '"';
  }
  void member(std::string_view name, std::string_view value) {
    key(name);
    text(value);
  }
  // A member of any key whose value is JSON text already.
  void raw_member(std::string_view name, std::string_view json_text) {
    element();
    put_string(out_, name);
    out_ += ": ";
    out_ += json_text;
  }
  // Shortest round-trip text, always with a fraction or an exponent; a
  // value JSON cannot hold is null.
  void number(double v) {
    if (!std::isfinite(v)) {
      out_ += "null";
      return;
    }
    char digits[40];
    const std::string_view written(digits, static_cast<std::size_t>(fmt::format_to(digits, FMT_COMPILE("{}"), v) - digits));
    out_ += written;
    for (char c : written)
      if (c == '.' || c == 'e') return;
    out_ += ".0";
  }
  void position(LatLon p) {
    element();
    open('[');
    element();
    number(p.lon);
    element();
    number(p.lat);
    if (further_) {
      // The altitude (and whatever follows it) the file gave this place.
      if (auto it = further_->find(position_key(p)); it != further_->end())
        for (double v : it->second) {
          element();
          number(v);
        }
    }
    close(']');
  }
  // The numbers after longitude and latitude, by the place's bits, that
  // the positions written from now on carry again; null for none.
  using FurtherNumbers = std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<double>>;
  static std::pair<std::uint64_t, std::uint64_t> position_key(LatLon p) {
    std::uint64_t lon = 0, lat = 0;
    std::memcpy(&lon, &p.lon, sizeof lon);
    std::memcpy(&lat, &p.lat, sizeof lat);
    return {lon, lat};
  }
  void carry_further_numbers(const FurtherNumbers* further) { further_ = further; }

 private:
  void line() {
    static constexpr std::string_view kIndents =
        "\n                                                                ";
    if (depth_ * 2 < kIndents.size()) {
      out_.append(kIndents.data(), depth_ * 2 + 1);
      return;
    }
    out_ += '\n';
    out_.append(depth_ * 2, ' ');
  }

  std::string& out_;
  std::size_t depth_ = 0;
  bool empty_ = true;  // nothing written yet in the array or object open
  const FurtherNumbers* further_ = nullptr;
};

// The ring closed by its first position, written once even when the ring
// already repeats it at the end.
void put_closed_ring(OverlayTextOut& out, const Ring& ring) {
  out.element();
  out.open('[');
  std::size_t n = ring.size();
  if (n >= 2 && ring.back() == ring.front()) --n;
  for (std::size_t i = 0; i < n; ++i) out.position(ring[i]);
  if (!ring.empty()) out.position(ring.front());
  out.close(']');
}

// "geometry": the `coordinates` that `coordinates` writes, then `type`.
template <class Coordinates>
void put_geometry(OverlayTextOut& out, std::string_view type, const Coordinates& coordinates) {
  out.key("geometry");
  out.open('{');
  out.key("coordinates");
  out.open('[');
  coordinates();
  out.close(']');
  out.member("type", type);
  out.close('}');
}

// One ring: a Polygon; otherwise a MultiPolygon of single-ring polygons.
void put_polygon_geometry(OverlayTextOut& out, const std::vector<Ring>& rings) {
  put_geometry(out, rings.size() == 1 ? "Polygon" : "MultiPolygon", [&] {
    if (rings.size() == 1) {
      put_closed_ring(out, rings.front());
      return;
    }
    for (const Ring& ring : rings) {
      out.element();
      out.open('[');
      put_closed_ring(out, ring);
      out.close(']');
    }
  });
}

// The properties of a feature that the overlay does not hold (a note, a
// source, a colour of the user's), by key, as JSON text: a changed
// feature is written with them.
using ExtraProperties = std::map<std::string, std::string, std::less<>>;

// "properties": the overlay's own members (`ours`, in byte order of their
// keys) and `extras` beside them, all in byte order of the keys.
void put_properties(OverlayTextOut& out, std::initializer_list<std::pair<std::string_view, std::string_view>> ours,
                    const ExtraProperties* extras) {
  out.key("properties");
  out.open('{');
  auto extra = extras ? extras->begin() : ExtraProperties::const_iterator();
  const auto extras_end = extras ? extras->end() : ExtraProperties::const_iterator();
  for (const auto& [key, value] : ours) {
    for (; extras && extra != extras_end && std::string_view(extra->first) < key; ++extra)
      out.raw_member(extra->first, extra->second);
    out.member(key, value);
  }
  for (; extras && extra != extras_end; ++extra) out.raw_member(extra->first, extra->second);
  out.close('}');
}

// What a feature changed in place keeps of its text as the file had it:
// the properties the overlay does not hold, the feature's other members
// ("id", "bbox", any of the user's own) as JSON text, and the numbers its
// positions had after longitude and latitude (altitudes), by place.
struct KeptFeatureParts {
  ExtraProperties properties;
  ExtraProperties members;
  OverlayTextOut::FurtherNumbers further;
};

// Calls `each` with every position of the feature.
template <class Each>
void for_each_feature_position(const OverlayFeature& feature, const Each& each) {
  std::visit(
      [&](const auto& f) {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, OverlayFeature::River>) {
          for (const LatLon& p : f.points) each(p);
        } else if constexpr (std::is_same_v<T, OverlayFeature::Poi>) {
          each(LatLon{f.lat, f.lon});
        } else {
          for (const Ring& ring : f.rings)
            for (const LatLon& p : ring) each(p);
        }
      },
      feature.shape);
}

// [west, south, east, north] of the feature's positions, as JSON text;
// none for a feature without one.
std::optional<std::string> bbox_text(const OverlayFeature& feature) {
  double west = 0, south = 0, east = 0, north = 0;
  bool any = false;
  for_each_feature_position(feature, [&](LatLon p) {
    if (!any) {
      west = east = p.lon;
      south = north = p.lat;
      any = true;
      return;
    }
    west = std::min(west, p.lon);
    east = std::max(east, p.lon);
    south = std::min(south, p.lat);
    north = std::max(north, p.lat);
  });
  if (!any) return std::nullopt;
  std::string text;
  OverlayTextOut out(text);
  out.open('[');
  for (double v : {west, south, east, north}) {
    out.element();
    out.number(v);
  }
  out.close(']');
  return text;
}

// One element of "features", from its "{" to its "}"; the caller has
// started the element. With `kept`, the parts of its old text are written
// again; a "bbox" only as it was when the shape is as it was
// (`same_shape`), else made again from the positions.
void put_feature(OverlayTextOut& out, const OverlayFeature& feature, const KeptFeatureParts* kept = nullptr,
                 bool same_shape = true) {
  const ExtraProperties* extras = kept && !kept->properties.empty() ? &kept->properties : nullptr;
  out.open('{');
  // The feature's other members where their keys fall in byte order
  // among "geometry", "properties" and "type".
  auto member = kept ? kept->members.begin() : ExtraProperties::const_iterator();
  const auto members_end = kept ? kept->members.end() : ExtraProperties::const_iterator();
  auto put_members_before = [&](std::string_view bound) {
    for (; kept && member != members_end && (bound.empty() || std::string_view(member->first) < bound); ++member) {
      if (member->first == "bbox" && !same_shape) {
        if (auto box = bbox_text(feature)) out.raw_member(member->first, *box);
        continue;
      }
      out.raw_member(member->first, member->second);
    }
  };
  if (kept) out.carry_further_numbers(&kept->further);
  put_members_before("geometry");
  // Called by each shape once its geometry is written, before its properties.
  auto after_geometry = [&] {
    out.carry_further_numbers(nullptr);
    put_members_before("properties");
  };
  std::visit(
      [&](const auto& f) {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, OverlayFeature::Land>) {
          put_polygon_geometry(out, f.rings);
          after_geometry();
          put_properties(out, {{"ardeny_kind", "land"}}, extras);
        } else if constexpr (std::is_same_v<T, OverlayFeature::Country>) {
          put_polygon_geometry(out, f.rings);
          after_geometry();
          put_properties(out, {{"ardeny_kind", "country"}, {"name", f.name}}, extras);
        } else if constexpr (std::is_same_v<T, OverlayFeature::River>) {
          put_geometry(out, "LineString", [&] {
            for (const LatLon& p : f.points) out.position(p);
          });
          after_geometry();
          if (f.name) put_properties(out, {{"ardeny_kind", "river"}, {"name", *f.name}}, extras);
          else put_properties(out, {{"ardeny_kind", "river"}}, extras);
        } else {
          put_geometry(out, "Point", [&] {
            out.element();
            out.number(f.lon);
            out.element();
            out.number(f.lat);
            if (!kept) return;
            if (auto it = kept->further.find(OverlayTextOut::position_key(LatLon{f.lat, f.lon}));
                it != kept->further.end())
              for (double v : it->second) {
                out.element();
                out.number(v);
              }
          });
          after_geometry();
          put_properties(out, {{"ardeny_kind", "poi"}, {"name", f.name}, {"poi", poi_symbol_code(f.symbol)}}, extras);
        }
      },
      feature.shape);
  put_members_before("type");
  out.member("type", "Feature");
  put_members_before({});
  out.close('}');
}

// The numbers after longitude and latitude of every position under
// `coordinates`, by place.
void collect_further_numbers(const json& coordinates, OverlayTextOut::FurtherNumbers& out) {
  if (!coordinates.is_array()) return;
  if (auto p = position(coordinates)) {
    if (coordinates.size() < 3) return;
    std::vector<double> further;
    for (std::size_t k = 2; k < coordinates.size(); ++k) {
      auto v = map_json::number(coordinates[k]);
      if (!v) return;
      further.push_back(*v);
    }
    out.try_emplace(OverlayTextOut::position_key(*p), std::move(further));
    return;
  }
  for (const json& inner : coordinates) collect_further_numbers(inner, out);
}

// What the feature written as `feature_text` has beyond what the overlay
// holds: its properties other than the overlay's own ("ardeny_kind",
// "name", "poi"), its members other than "geometry", "properties" and
// "type", its altitudes; none when it has none of them.
std::optional<KeptFeatureParts> kept_parts_of(std::string_view feature_text) {
  auto root = map_json::parse(feature_text);
  if (!root || !root->is_object()) return std::nullopt;
  KeptFeatureParts out;
  try {
    const json* props = member(*root, "properties");
    if (props && props->is_object())
      for (const auto& [key, value] : props->items())
        if (key != "ardeny_kind" && key != "name" && key != "poi") out.properties.emplace(key, value.dump());
    for (const auto& [key, value] : root->items())
      if (key != "geometry" && key != "properties" && key != "type") out.members.emplace(key, value.dump());
    if (const json* geometry = member(*root, "geometry"))
      if (const json* coordinates = member(*geometry, "coordinates")) collect_further_numbers(*coordinates, out.further);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  if (out.properties.empty() && out.members.empty() && out.further.empty()) return std::nullopt;
  return out;
}

// Equal bit for bit: the writer gives -0 and 0 different texts, and a NaN
// is the same NaN only by its bits.
bool same_point_bits(const std::vector<LatLon>& a, const std::vector<LatLon>& b) {
  static_assert(sizeof(LatLon) == 2 * sizeof(double));
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(LatLon)) == 0);
}

bool same_ring_bits(const std::vector<Ring>& a, const std::vector<Ring>& b) {
  return std::ranges::equal(a, b, same_point_bits);
}

bool same_double_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_feature_bits(const OverlayFeature& a, const OverlayFeature& b) {
  if (a.shape.index() != b.shape.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b.shape);
        if constexpr (std::is_same_v<T, OverlayFeature::Land>) {
          return same_ring_bits(x.rings, y.rings);
        } else if constexpr (std::is_same_v<T, OverlayFeature::Country>) {
          return x.name == y.name && same_ring_bits(x.rings, y.rings);
        } else if constexpr (std::is_same_v<T, OverlayFeature::River>) {
          return x.name == y.name && same_point_bits(x.points, y.points);
        } else {
          return x.symbol == y.symbol && same_double_bits(x.lat, y.lat) && same_double_bits(x.lon, y.lon) &&
                 x.name == y.name;
        }
      },
      a.shape);
}

// The same shape, names aside.
bool same_shape_bits(const OverlayFeature& a, const OverlayFeature& b) {
  if (a.shape.index() != b.shape.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b.shape);
        if constexpr (std::is_same_v<T, OverlayFeature::River>) {
          return same_point_bits(x.points, y.points);
        } else if constexpr (std::is_same_v<T, OverlayFeature::Poi>) {
          return same_double_bits(x.lat, y.lat) && same_double_bits(x.lon, y.lon);
        } else {
          return same_ring_bits(x.rings, y.rings);
        }
      },
      a.shape);
}

// Whether two features have the same kind and their positions the same
// layout: as many rings of as many points each, or as many points.
bool same_layout(const OverlayFeature& a, const OverlayFeature& b) {
  if (a.shape.index() != b.shape.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b.shape);
        if constexpr (std::is_same_v<T, OverlayFeature::River>) {
          return x.points.size() == y.points.size();
        } else if constexpr (std::is_same_v<T, OverlayFeature::Poi>) {
          return true;
        } else {
          if (x.rings.size() != y.rings.size()) return false;
          for (std::size_t i = 0; i < x.rings.size(); ++i)
            if (x.rings[i].size() != y.rings[i].size()) return false;
          return true;
        }
      },
      a.shape);
}

// The numbers after longitude and latitude that `was`'s positions had,
// keyed by the places `now` has at the same spots of its layout: a feature
// moved whole (every point shifted) keeps each point's altitude. Unchanged
// where the layouts differ (points added or taken away), where the places
// are looked up as they were.
void follow_moved_positions(const OverlayFeature& now, const OverlayFeature& was,
                            OverlayTextOut::FurtherNumbers& further) {
  if (further.empty() || !same_layout(now, was)) return;
  std::vector<LatLon> from, to;
  for_each_feature_position(was, [&](LatLon p) { from.push_back(p); });
  for_each_feature_position(now, [&](LatLon p) { to.push_back(p); });
  OverlayTextOut::FurtherNumbers moved;
  for (std::size_t k = 0; k < from.size() && k < to.size(); ++k)
    if (const auto it = further.find(OverlayTextOut::position_key(from[k])); it != further.end())
      moved.try_emplace(OverlayTextOut::position_key(to[k]), it->second);
  further = std::move(moved);
}

// --- The file's own bytes ----------------------------------------------------
// Where the elements of a parsed text's "features" array lie, so that a
// save copies what it does not change. The text has parsed as JSON: the
// scan needs to tell only strings, nesting and plain values apart.

void skip_json_space(std::string_view t, std::size_t& i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
}

void skip_json_string(std::string_view t, std::size_t& i) {
  for (++i; i < t.size() && t[i] != '"'; ++i)
    if (t[i] == '\\') ++i;
  ++i;
}

void skip_json_value(std::string_view t, std::size_t& i) {
  if (i >= t.size()) return;
  if (t[i] == '"') return skip_json_string(t, i);
  if (t[i] == '{' || t[i] == '[') {
    std::size_t depth = 0;
    while (i < t.size()) {
      const char c = t[i];
      if (c == '"') {
        skip_json_string(t, i);
        continue;
      }
      ++i;
      if (c == '{' || c == '[') ++depth;
      else if ((c == '}' || c == ']') && --depth == 0) return;
    }
    return;
  }
  while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' && t[i] != '\t' && t[i] != '\n' &&
         t[i] != '\r')
    ++i;
}

// The spans of the elements of the top object's "features" array (its
// last, as the reader takes the last of duplicate keys); none when the
// top value is no object with one.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> feature_spans(std::string_view t) {
  std::size_t i = 0;
  skip_json_space(t, i);
  if (i >= t.size() || t[i] != '{') return std::nullopt;
  ++i;
  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> spans;
  for (;;) {
    skip_json_space(t, i);
    if (i >= t.size() || t[i] != '"') return spans;
    const std::size_t key_at = i;
    skip_json_string(t, i);
    const std::string_view key = t.substr(key_at, i - key_at);
    skip_json_space(t, i);
    ++i;  // ':'
    skip_json_space(t, i);
    if (key == "\"features\"" && i < t.size() && t[i] == '[') {
      spans.emplace();
      ++i;
      for (;;) {
        skip_json_space(t, i);
        if (i >= t.size() || t[i] == ']') break;
        const std::size_t begin = i;
        skip_json_value(t, i);
        spans->emplace_back(begin, i);
        skip_json_space(t, i);
        if (i < t.size() && t[i] == ',') ++i;
      }
      ++i;
    } else {
      if (key == "\"features\"") spans.reset();
      skip_json_value(t, i);
    }
    skip_json_space(t, i);
    if (i < t.size() && t[i] == ',') ++i;
  }
}

// The top object's members other than "features" and "type" (a "name", a
// "crs", a "bbox" of the user's), each key with its value's text, the last
// of repeated keys; none when the top value is no object.
std::map<std::string, std::string_view> collection_members(std::string_view t) {
  std::map<std::string, std::string_view> out;
  std::size_t i = 0;
  skip_json_space(t, i);
  if (i >= t.size() || t[i] != '{') return out;
  ++i;
  for (;;) {
    skip_json_space(t, i);
    if (i >= t.size() || t[i] != '"') return out;
    const std::size_t key_at = i;
    skip_json_string(t, i);
    const std::string_view raw_key = t.substr(key_at, i - key_at);
    skip_json_space(t, i);
    ++i;  // ':'
    skip_json_space(t, i);
    const std::size_t value_at = i;
    skip_json_value(t, i);
    const std::string_view value = t.substr(value_at, std::min(i, t.size()) - value_at);
    if (raw_key != "\"features\"" && raw_key != "\"type\"") {
      auto key = map_json::parse(raw_key);
      if (key && key->is_string()) out.insert_or_assign(key->get<std::string>(), value);
    }
    skip_json_space(t, i);
    if (i < t.size() && t[i] == ',') ++i;
  }
}

struct OverlaySlot {
  std::shared_mutex lock;  // the overlay lock
  std::shared_ptr<const MapOverlay> list;
  std::optional<std::string> problem;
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

MapOverlayFile read_map_overlay_file(const fs::path& vault_root) {
  const fs::path path = vault_root / kFileName;
  MapOverlayFile out;
  auto unreadable = [&](std::string why) {
    LOG_WARN(kOverlayLog, "{} cannot be read, left as it is: {}", kFileName, why);
    out.state = MapOverlayFile::State::Unreadable;
    out.problem = std::move(why);
    return std::move(out);
  };
  auto bytes = platform::read_file_bytes(path, kMaxOverlayFileBytes);
  if (!bytes) {
    const std::error_code& ec = bytes.error().code;
    if (ec == std::errc::no_such_file_or_directory) {
      std::error_code status_ec;
      // A dangling link in its place is there, only unreadable.
      if (fs::symlink_status(path, status_ec).type() == fs::file_type::not_found) return out;
    }
    if (ec == make_error_code(platform::FileReadRefusal::TooLarge))
      return unreadable(fmt::format("it holds more than {} bytes, the most read", kMaxOverlayFileBytes));
    return unreadable(ec.message());
  }
  auto text = text::decode_utf8(*bytes);
  if (!text) return unreadable(fmt::format("not UTF-8 text: {}", text.error().message));
  auto root = map_json::parse(*text);
  if (!root) return unreadable(root.error().message);
  MapOverlay& list = out.features;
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
    auto spans = feature_spans(*text);
    if (spans && spans->size() != features->size()) spans.reset();
    for (std::size_t k = 0; k < features->size(); ++k) {
      const std::size_t first = list.size();
      read_element((*features)[k]);
      if (spans) out.pieces.push_back({(*spans)[k].first, (*spans)[k].second, first, list.size() - first});
    }
  } else {
    read_element(*root);
  }
  out.text = std::move(*text);
  out.state = MapOverlayFile::State::Read;
  return out;
}

std::optional<MapOverlay> load_map_overlay(const fs::path& vault_root) {
  MapOverlayFile file = read_map_overlay_file(vault_root);
  if (file.state != MapOverlayFile::State::Read) return std::nullopt;
  return std::move(file.features);
}

Status write_map_overlay_file(const fs::path& vault_root, const MapOverlay& features) {
  const fs::path path = vault_root / kFileName;
  const std::string text = serialize_map_overlay(features);
  if (auto fits = check_read_back_size(path, text.size(), kMaxOverlayFileBytes); !fits) return fits;
  return write_file_atomically(path, text);
}

std::string serialize_map_overlay(const MapOverlay& features) {
  // About what a point and a feature take as written, so that the text
  // grows once or twice, not a dozen times.
  std::size_t points = 0;
  for (const OverlayFeature& feature : features)
    std::visit(
        [&](const auto& f) {
          using T = std::decay_t<decltype(f)>;
          if constexpr (std::is_same_v<T, OverlayFeature::River>) {
            points += f.points.size();
          } else if constexpr (!std::is_same_v<T, OverlayFeature::Poi>) {
            for (const Ring& ring : f.rings) points += ring.size() + 1;
          }
        },
        feature.shape);
  std::string out;
  out.reserve(64 + features.size() * 320 + points * 80);
  OverlayTextOut text(out);
  text.open('{');
  text.key("features");
  text.open('[');
  for (const OverlayFeature& feature : features) {
    text.element();
    put_feature(text, feature);
  }
  text.close(']');
  text.member("type", "FeatureCollection");
  text.close('}');
  return out;
}

OverlayTextMemo overlay_text_of_file(std::shared_ptr<const MapOverlay> features, const MapOverlayFile& file) {
  OverlayTextMemo memo;
  if (!features || file.state != MapOverlayFile::State::Read || file.pieces.empty()) return memo;
  const MapOverlay& list = *features;
  memo.spans.assign(list.size(), {0, 0});
  memo.group.assign(list.size(), 0);
  for (const MapOverlayFile::Piece& piece : file.pieces) {
    if (piece.count == 0) {
      memo.kept.push_back({piece.first, {piece.begin, piece.end}});
      continue;
    }
    if (piece.first + piece.count > list.size()) return {};
    memo.spans[piece.first] = {piece.begin, piece.end};
    memo.group[piece.first] = static_cast<std::uint32_t>(piece.count);
  }
  memo.text = file.text;
  memo.features = std::move(features);
  return memo;
}

OverlayTextMemo serialize_map_overlay(const std::shared_ptr<const MapOverlay>& features, const OverlayTextMemo& memo,
                                      std::string room) {
  const MapOverlay& list = *features;
  const MapOverlay* last = memo.features.get();
  const std::size_t last_size = last ? last->size() : 0;
  // How many elements the span of the last list's element k stands for.
  const auto group_of = [&memo](std::size_t k) -> std::size_t { return memo.group.empty() ? 1 : memo.group[k]; };
  // Whether the n elements from list[i] are the last list's from k on.
  const auto same_run = [&](std::size_t i, std::size_t k, std::size_t n) {
    if (n == 0 || i + n > list.size() || k + n > last_size) return false;
    for (std::size_t d = 0; d < n; ++d)
      if (!same_feature_bits(list[i + d], (*last)[k + d])) return false;
    return true;
  };
  std::string out = std::move(room);
  out.clear();
  out.reserve(memo.text.size() + 64 + 320 * (list.size() > last_size ? list.size() - last_size : 1));
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::vector<std::uint32_t> groups;
  std::vector<OverlayTextMemo::Kept> kept;
  spans.reserve(list.size());
  const bool grouped = !memo.group.empty() || !memo.kept.empty();
  if (grouped) groups.reserve(list.size());
  OverlayTextOut text(out);
  text.open('{');
  // The collection's own members the last text had, in byte order of
  // their keys around "features" and "type".
  const auto members = collection_members(memo.text);
  auto member = members.begin();
  auto put_members_before = [&](std::string_view bound) {
    for (; member != members.end() && (bound.empty() || std::string_view(member->first) < bound); ++member)
      text.raw_member(member->first, member->second);
  };
  put_members_before("features");
  text.key("features");
  text.open('[');
  // The last text's features that made no element, written again in
  // their place: those kept before the last list's element `upto`.
  std::size_t kept_at = 0;
  const auto put_kept = [&](std::size_t upto, std::size_t now) {
    for (; kept_at < memo.kept.size() && memo.kept[kept_at].before <= upto; ++kept_at) {
      text.element();
      const auto [from, to] = memo.kept[kept_at].span;
      const std::size_t begin = out.size();
      out.append(memo.text, from, to - from);
      kept.push_back({now, {begin, out.size()}});
    }
  };
  // `j`: the element of the last list the next one is compared with. An
  // edit adds, removes or changes one element, so the rest line up at the
  // same place or one place on.
  std::size_t j = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    put_kept(j, i);
    std::optional<std::size_t> same;
    std::size_t n = 1;
    for (const std::size_t k : {j, j + 1}) {
      if (k >= last_size) break;
      n = group_of(k);
      if (same_run(i, k, n)) {
        same = k;
        break;
      }
    }
    if (same && *same > j) put_kept(*same, i);
    text.element();
    const std::size_t begin = out.size();
    if (same) {
      const auto [from, to] = memo.spans[*same];
      out.append(memo.text, from, to - from);
      spans.emplace_back(begin, out.size());
      if (grouped) groups.push_back(static_cast<std::uint32_t>(n));
      // The other elements of the feature copied whole.
      for (std::size_t d = 1; d < n; ++d) {
        spans.emplace_back(out.size(), out.size());
        groups.push_back(0);
      }
      i += n - 1;
      j = *same + n;
      continue;
    }
    // Changed in place, unless the next element is the one compared.
    const bool in_place = j < last_size && !(i + 1 < list.size() && same_feature_bits(list[i + 1], (*last)[j]));
    // A feature changed in place keeps what it had of its own (properties,
    // members, altitudes), when it was one element alone.
    std::optional<KeptFeatureParts> kept_parts;
    if (in_place && group_of(j) == 1 && j < memo.spans.size()) {
      const auto [from, to] = memo.spans[j];
      kept_parts = kept_parts_of(std::string_view(memo.text).substr(from, to - from));
      if (kept_parts) follow_moved_positions(list[i], (*last)[j], kept_parts->further);
    }
    put_feature(text, list[i], kept_parts ? &*kept_parts : nullptr,
                kept_parts && same_shape_bits(list[i], (*last)[j]));
    spans.emplace_back(begin, out.size());
    if (grouped) groups.push_back(1);
    if (in_place) ++j;
  }
  put_kept(std::numeric_limits<std::size_t>::max(), list.size());
  text.close(']');
  put_members_before("type");
  text.member("type", "FeatureCollection");
  put_members_before({});
  text.close('}');
  OverlayTextMemo made{features, std::move(out), std::move(spans), std::move(groups), std::move(kept)};
  return made;
}

void set_current_map_overlay(std::optional<MapOverlay> features) {
  set_current_map_overlay(features ? std::make_shared<const MapOverlay>(std::move(*features))
                                   : std::shared_ptr<const MapOverlay>());
}

void set_current_map_overlay(std::shared_ptr<const MapOverlay> next) {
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

void set_map_overlay_problem(std::optional<std::string> why) {
  std::unique_lock lock(overlay_slot().lock);
  overlay_slot().problem = std::move(why);
}

std::optional<std::string> map_overlay_problem() {
  std::shared_lock lock(overlay_slot().lock);
  return overlay_slot().problem;
}

}  // namespace corvane
