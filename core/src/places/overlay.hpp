#pragma once
// The map layer a user draws in a vault: landmasses, countries, rivers and
// point markers, kept in the vault's "map.geojson"; its reader, its writer
// and the process-wide current overlay.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "places/worldmap.hpp"

namespace corvane {

// Marker symbols of a point, in file-code order.
enum class PoiSymbol : std::uint8_t {
  Mountain, Hills, Forest, Cave, Castle, City, Village, Ruin, Temple, Tower,
  Port, Battlefield, Church, Cemetery, Chapel, Manor, Mill, Tavern, Farm, Monument,
};

// The code the file holds in "poi", by symbol value.
inline constexpr std::array<std::string_view, 20> kPoiSymbolCodes = {
    "mountain", "hills",  "forest",      "cave",   "castle",   "city",   "village",
    "ruin",     "temple", "tower",       "port",   "battlefield", "church", "cemetery",
    "chapel",   "manor",  "mill",        "tavern", "farm",     "monument"};

inline std::string_view poi_symbol_code(PoiSymbol symbol) {
  return kPoiSymbolCodes[static_cast<std::size_t>(symbol)];
}

// The symbol whose code is exactly `code`, or none.
std::optional<PoiSymbol> poi_symbol_from_code(std::string_view code);

// One element of the overlay. Rings form one flat list (outer rings and
// holes alike). As read, every ring holds 3 points or more and is stored
// open, every Land and Country has a ring and every River 2 points; lists
// the editor builds need not keep that, and the writer accepts any.
struct OverlayFeature {
  struct Land {
    std::vector<Ring> rings;
    bool operator==(const Land&) const = default;
  };
  struct Country {
    std::string name;  // "" when the file gives none
    std::vector<Ring> rings;
    bool operator==(const Country&) const = default;
  };
  struct River {
    std::optional<std::string> name;
    std::vector<LatLon> points;
    bool operator==(const River&) const = default;
  };
  struct Poi {
    PoiSymbol symbol = PoiSymbol::Village;
    double lat = 0;
    double lon = 0;
    std::string name;  // "" when the file gives none
    bool operator==(const Poi&) const = default;
  };

  std::variant<Land, Country, River, Poi> shape;
  bool operator==(const OverlayFeature&) const = default;
};

using MapOverlay = std::vector<OverlayFeature>;

// The most "map.geojson" may hold to be read: 128 MiB. A point takes about
// 100 bytes as written (every number on a line of its own), so that is over
// a million points: a long drawing is thousands, a detailed border or river
// file put there tens of MB (20 MB reads in about a second). The JSON tree
// takes a few times the file's size while it is read.
// write_map_overlay_file refuses more.
inline constexpr std::uint64_t kMaxOverlayFileBytes = 128u * 1024u * 1024u;

// What the vault's "map.geojson" held when read.
struct MapOverlayFile {
  enum class State : std::uint8_t { Absent, Read, Unreadable };
  State state = State::Absent;
  MapOverlay features;  // Read: the features that read, in file order
  std::string problem;  // Unreadable: why, in the reader's words
  // Read: the file's text, and for each element of its "features" array
  // (in order) its bytes and the elements of `features` it made.
  struct Piece {
    std::size_t begin = 0, end = 0;
    std::size_t first = 0, count = 0;
  };
  std::string text;
  std::vector<Piece> pieces;  // empty when the file is no FeatureCollection
};

// Reads the vault's "map.geojson". A file that cannot be read (no access,
// over kMaxOverlayFileBytes, not UTF-8, not JSON: a number out of range,
// NaN, text after the value, nesting too deep) is Unreadable with the
// reason, logged, and left where it is: it is the user's drawing, to be
// mended, and every save refuses to replace it meanwhile. A bad feature
// in a file that reads is logged and skipped.
MapOverlayFile read_map_overlay_file(const std::filesystem::path& vault_root);

// read_map_overlay_file's features; nothing when the file is missing or
// cannot be read.
std::optional<MapOverlay> load_map_overlay(const std::filesystem::path& vault_root);

// Writes serialize_map_overlay's text to the vault's "map.geojson" through
// the atomic write, unless it is more than kMaxOverlayFileBytes: a file its
// loader would refuse is never written, and the old one stays.
Status write_map_overlay_file(const std::filesystem::path& vault_root, const MapOverlay& features);

// Reads one GeoJSON feature into `out`: its properties (anything but an
// object counts as none) and its geometry. Appends zero or more features;
// problems are logged under corvane_core::places::overlay, never returned.
void read_map_overlay(const nlohmann::json* properties, const nlohmann::json& geometry, MapOverlay& out);

// The overlay as the file's text: a FeatureCollection pretty-printed with
// two spaces, every member and element on its own line, keys in byte order,
// numbers in their shortest round-trip form with a fraction or exponent.
// No line break after the final "}".
std::string serialize_map_overlay(const MapOverlay& features);

// The process-wide current overlay under the "overlay lock". A published
// list never changes: a handle keeps its list alive and unchanged whatever
// is published later. Taking a handle copies a reference, never the list.
void set_current_map_overlay(std::optional<MapOverlay> features);
std::shared_ptr<const MapOverlay> current_map_overlay();

// Why the shown vault's "map.geojson" could not be read, while it cannot:
// the map and its editor say so instead of showing an empty drawing.
void set_map_overlay_problem(std::optional<std::string> why);
std::optional<std::string> map_overlay_problem();

}  // namespace corvane
