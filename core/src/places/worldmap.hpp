#pragma once
// The shapes of base maps and the readers that turn text into them: GeoJSON,
// ring-array JSON (plain or gzip-compressed), label anchors of named shapes
// and the projection onto the map's world plane. Pure computation: nothing
// here touches files, locks or settings.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace corvane {

// A geographic point in degrees, latitude first. Values stay as read: no
// range check, no wrapping at the antimeridian, no rounding.
struct LatLon {
  double lat = 0;
  double lon = 0;
  bool operator==(const LatLon&) const = default;
};

// A polygon ring or a polyline; nothing records which, no closing point is
// added or removed.
using Ring = std::vector<LatLon>;

// One named feature of a base map, for placing its label.
struct BasemapFeature {
  std::string name;  // never empty
  LatLon anchor;     // centroid of the feature's largest ring
  double area = 0;   // that ring's area in squared degrees, >= 0
  bool operator==(const BasemapFeature&) const = default;
};

// The shapes of one GeoJSON text: every ring in document order, and one
// feature per named top-level item with at least one ring.
struct BasemapShapes {
  std::vector<Ring> rings;
  std::vector<BasemapFeature> features;
};

// A point on the world plane.
using WorldPoint = std::array<float, 2>;
using WorldRing = std::vector<WorldPoint>;

// GeoJSON (a FeatureCollection, a Feature or a bare geometry). Fails only
// on text that is not JSON: "<what> at line L column C". Valid JSON that is
// not sensible GeoJSON contributes nothing.
Result<BasemapShapes> parse_basemap_geojson(std::string_view text);

// The ring-array form: one JSON array of rings, each an array of
// [longitude, latitude] pairs of exactly two numbers. Any other shape, or
// text after the array, is an error with line and column. Rings come back
// as written (empty rings included), each pair swapped into LatLon.
Result<std::vector<Ring>> parse_ring_array_json(std::string_view text);
// The same read through the JSON reader's events alone: the plain rule that
// parse_ring_array_json's fast road must equal, and where its errors come from.
Result<std::vector<Ring>> parse_ring_array_json_by_events(std::string_view text);

// One gzip member holding ring-array JSON in UTF-8.
Result<std::vector<Ring>> decode_gzip_ring_array(std::string_view bytes);

// The label anchor of a named shape: none for no rings, or when the ring
// of largest area (the last of equals) has no points.
std::optional<BasemapFeature> make_basemap_feature(std::string name, const std::vector<Ring>& rings);

// Plate carrée onto a width x height plane in 32-bit floats: north at
// y = 0, the antimeridian at x = 0 and x = width. Nothing is clipped; the
// result has exactly the shape of the input.
std::vector<WorldRing> project_rings_to_world(const std::vector<Ring>& rings, float width, float height);

}  // namespace corvane
