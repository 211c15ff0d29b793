#pragma once
// The map's flat world frame (2000 x 1000 units, plate carree, x east from
// longitude -180, y south from latitude +90, single precision), the
// projection into it, and the two prepared forms drawing reads: shape sets
// (projected rings, one box per ring) and ranked labels. Everything is
// converted once, when a store is built; drawing never touches degrees.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "places/worldmap.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

inline constexpr float kWorldW = 2000.0f;
inline constexpr float kWorldH = 1000.0f;

using WorldRing = std::vector<tk::Point>;

// min x, min y, max x, max y.
using RingBox = std::array<float, 4>;
// The box of a ring without points: it meets no view.
inline constexpr RingBox kEmptyRingBox = {3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f};

// One map layer, projected. A line is a ring that is not closed.
// `bounds` has one box per ring, at the same index.
struct ShapeSet {
  std::vector<WorldRing> rings;
  std::vector<RingBox> bounds;
};

class MapProjection {
 public:
  virtual ~MapProjection() = default;
  virtual tk::Point project(double lat, double lon) const = 0;
  virtual LatLon unproject(float x, float y) const = 0;
  virtual tk::Size world_size() const = 0;
};

class Equirectangular final : public MapProjection {
 public:
  Equirectangular(float world_w = kWorldW, float world_h = kWorldH) : world_w_(world_w), world_h_(world_h) {}
  tk::Point project(double lat, double lon) const override;
  LatLon unproject(float x, float y) const override;
  tk::Size world_size() const override { return {world_w_, world_h_}; }

 private:
  float world_w_, world_h_;
};

// The projection's formula: both inputs rounded to float first, then
// (lon + 180) / 360 x w and (90 - lat) / 180 x h in float.
tk::Point project_point(double lat, double lon, tk::Size world = {kWorldW, kWorldH});

// The box of one ring; a NaN coordinate never enters it.
RingBox ring_box(const WorldRing& ring);
ShapeSet ring_bounds(std::vector<WorldRing> rings);
ShapeSet project_rings(const std::vector<Ring>& rings, tk::Size world);

// Sutherland-Hodgman against one vertical line: the ring's part with
// x >= edge (keep_right) or x <= edge, closed along the line; inside that
// side every point is wound round as by the ring.
WorldRing clip_ring_at_x(const WorldRing& ring, float edge, bool keep_right);
// The same against one horizontal line: the part with y >= edge (keep_below)
// or y <= edge.
WorldRing clip_ring_at_y(const WorldRing& ring, float edge, bool keep_below);

// A degree ring of an area as pieces inside the world: a jump of more than
// 180 degrees is a crossing of the date line; the ring is followed the
// short way round and cut at x = 0 and x = 2000, the pieces closing along
// those edges. A ring crossing an odd number of times goes round a pole and
// closes along that pole's edge. Fewer than 3 points give no piece.
std::vector<WorldRing> cut_area_ring(const Ring& ring);
// Area layers as drawn: every ring cut at the date line, then boxed. Rings
// that never cross come out as project_rings makes them.
ShapeSet project_area_rings(const std::vector<Ring>& rings);

// Closed rings merged into one outline (see merged_ring_outline).
struct LandOutline {
  ShapeSet outline;
  // Per ring of the input, per point: the edge from it to the next point
  // (the last point's to the first) is an inner border, run the other way
  // by another ring, or has no length.
  std::vector<std::vector<bool>> inner_edges;
};

// The outline of closed rings that share their borders point for point (the
// countries of a map): every edge some ring runs the other way along is
// dropped in pairs and what is left is chained into rings (each closed by
// its first point again), each ring's remaining edges followed in order.
// The winding number of every point is that of the input, so a nonzero fill
// of the outline covers what filling every ring covers, without the
// thousands of inner edges. Rings of fewer than 2 points are left out; an
// unclosed ring counts its closing edge.
LandOutline merged_ring_outline(const ShapeSet& set);

// A cell filled at most once, read and filled from any thread. Copying
// copies what it holds.
template <class T>
class OnceCell {
 public:
  OnceCell() = default;
  OnceCell(const OnceCell& other) : value_(other.get()) {}
  OnceCell& operator=(const OnceCell& other) {
    if (this != &other) {
      auto v = other.get();
      std::lock_guard lock(mutex_);
      value_ = std::move(v);
    }
    return *this;
  }
  std::optional<T> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  // The held value, or `make()`'s, kept; `make` runs outside the lock.
  template <class F>
  T get_or_fill(F&& make) const {
    if (auto v = get()) return *v;
    T made = make();
    std::lock_guard lock(mutex_);
    if (!value_) value_ = std::move(made);
    return *value_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::optional<T> value_;
};

struct MapLabel {
  std::string name;
  OnceCell<float> value_cache;               // measured width of the name
  OnceCell<std::vector<float>> list_cache;   // advance of each character
  tk::Point pos;
  float angle = 0;  // radians
  float min_zoom = 0;
  std::uint8_t kind = 0;  // 0 area names, 1 oceans, 2 seas, 3 landforms, 4 rivers
  std::uint8_t tier = 1;  // 1, 3, 6 or 10; smaller is more important
  // A river's stretches between its lakes are labels of one name and one
  // course, named once in a view; 0 is a course of its own.
  std::uint32_t course = 0;
};

// One ranked area label per source, in source order: the 8 largest tier 1
// from zoom 0, the next 17 tier 3 from 3, the next 45 tier 6 from 8, the
// rest tier 10 from 25 (equal areas keep input order).
std::vector<MapLabel> layout_area_labels(const std::vector<BasemapFeature>& sources, tk::Size world);

}  // namespace corvane::ui
