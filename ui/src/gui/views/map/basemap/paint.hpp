#pragma once
// The base layer of the map canvases: sea, waterlines, land, lakes, built-up
// areas, graticule, provinces, borders, the drawn overlay, rivers, cities
// and the overlay's point symbols, painted from a world basemap copy into a
// toolkit frame. Coordinates handed to the frame are world x zoom; the
// frame is translated once by the view offset. Widths and sizes are canvas
// pixels at every zoom.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/views/map/basemap/stores.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// What the base layer shows and where; a new key repaints it.
struct BaseLayerKey {
  std::string language = "en";
  std::uint8_t second_era = 2;  // 0 built-in world, 1 an era map, 2 no fade
  std::int32_t second_from = 0, second_to = 0;
  float fade = 0;
  std::shared_ptr<const EraStore> eras;
  std::shared_ptr<const OverlayStore> overlay;
  tk::Size size;
  tk::Vector offset;
  std::uint8_t era = 0;  // 1: the era map given by from/to
  std::int32_t from = 0, to = 0;
  float zoom = 1;
  bool waterlines = true, lakes = true, graticule = true, paper = true, names = true, relief = false;
  bool urban = true, provinces = true, rivers = true, annotations = true, country_names = true, cities = true;
  bool relief_elsewhere = false;
  // What the map draws over its names (bubbles, pins, person labels), in
  // canvas pixels: a name one of them would cover is left out. None for a
  // base drawn alone.
  std::shared_ptr<const std::vector<tk::Rect>> covered;
};

// Whether BOX (frame pixels, the key's offset applied) lies under one of
// the key's covered rectangles.
bool base_name_covered(const BaseLayerKey& key, const tk::Rect& box);

// The base layer's fixed colours (the SVG of the map writes them too).
namespace map_palette {
inline constexpr tk::Color sea{0.83f, 0.88f, 0.91f, 1.0f};
inline constexpr tk::Color paper{0.955f, 0.93f, 0.875f, 1.0f};
inline constexpr tk::Color waterline{0.30f, 0.42f, 0.52f, 1.0f};  // alpha 0.14 or 0.30
inline constexpr tk::Color lake_shore{0.45f, 0.55f, 0.62f, 0.8f};
inline constexpr tk::Color urban{0.82f, 0.78f, 0.72f, 0.85f};
inline constexpr tk::Color urban_edge{0.62f, 0.56f, 0.48f, 0.7f};
inline constexpr tk::Color graticule{0.30f, 0.27f, 0.22f, 0.12f};
inline constexpr tk::Color province{0.64f, 0.60f, 0.53f, 1.0f};  // alpha 0.6 x fade factor
inline constexpr tk::Color border{0.55f, 0.50f, 0.44f, 1.0f};
inline constexpr tk::Color river{0.40f, 0.55f, 0.78f, 0.8f};
inline constexpr tk::Color drawn_border{0.45f, 0.38f, 0.30f, 0.9f};
inline constexpr tk::Color city_dot{0.36f, 0.34f, 0.30f, 1.0f};
inline constexpr tk::Color city_text{0.32f, 0.30f, 0.27f, 1.0f};
inline constexpr tk::Color ink{0.35f, 0.30f, 0.25f, 1.0f};
inline constexpr tk::Color poi_text{0.30f, 0.26f, 0.22f, 1.0f};
}  // namespace map_palette

// The visible world rectangle of a key: min = -offset / z, max = (size - offset) / z.
struct WorldView {
  float min_x, min_y, max_x, max_y;
};
WorldView key_world_view(const BaseLayerKey& key);

// One ring as a new sub-path: points x zoom, each kept when it moves at
// least `thinning` px in x or in y from the last kept one; the last point
// is always kept.
void append_ring_points(const WorldRing& ring, float zoom, float thinning, tk::Path& path);
// Closed rings of a set: culled by box against the view (touching counts
// as inside), skipped when smaller than `min_size` px, thinned.
tk::Path build_ring_path(const ShapeSet& set, float zoom, const WorldView& view, float min_size, float thinning);
// Closed rings to fill (nonzero) over the view: as build_ring_path, but of
// a ring that leaves the view grown by 2 px every run of points beyond one
// of its sides is cut to the run's first and last point. The straight piece
// between them stays beyond that side, so every point of the view is wound
// round as often as before and the fill inside it is the same, while the
// painter never walks the coasts of other continents.
tk::Path build_fill_path(const ShapeSet& set, float zoom, const WorldView& view, float min_size, float thinning);
// Open lines, 0.8 px and 0.7 px.
tk::Path build_line_path(const ShapeSet& set, float zoom, const WorldView& view);
tk::Path triangle_path(tk::Point a, tk::Point b, tk::Point c);
// A rounded arch on the line y, centred on x: 2r wide, 1.6r high.
tk::Path dome_path(float x, float r, float y);
// The tangent arc through `corner` towards `to` with radius r, after the
// straight piece from the current point `from` (the arc-to rule).
void tangent_arc(tk::Path& path, tk::Point from, tk::Point corner, tk::Point to, float r);

// The era map of a selection: the first whose years equal it; none for
// mode 0 or no match.
const EraMap* selected_era_map(const EraStore* eras, std::uint8_t mode, std::int32_t from, std::int32_t to);
// The era store a key paints from: its own (the view's), else the map's.
const EraStore* key_era_store(const WorldBasemap& map, const BaseLayerKey& key);
// The land of a selection: its era map's borders, or the built-in countries.
const ShapeSet& selection_land(const WorldBasemap& map, const BaseLayerKey& key, std::uint8_t mode,
                               std::int32_t from, std::int32_t to);
// The merged outline kept with that land; none for an era map made by hand.
const LandOutline* selection_land_merge(const WorldBasemap& map, const BaseLayerKey& key, std::uint8_t mode,
                                        std::int32_t from, std::int32_t to);
// The same land as one outline to fill: the merged outline of those
// borders or countries (the rings themselves where none was made).
const ShapeSet& selection_land_outline(const WorldBasemap& map, const BaseLayerKey& key, std::uint8_t mode,
                                       std::int32_t from, std::int32_t to);

// A relief tile: a world rectangle and its image, drawn over the land.
struct ReliefTile {
  tk::Rect world;
  tk::ImageHandle image;
};
struct ReliefTileList {
  std::vector<ReliefTile> tiles;
  float opacity = 1;
};

// `ink` at alpha `a` over `under`, as one opaque colour (the waterlines
// over the flat sea are drawn so).
tk::Color blended_over(tk::Color under, tk::Color ink, float a);
// A closed path (a land's outline cut to the key's view) filled nonzero in
// `color` over the key's canvas, tile by tile; the frame is translated by
// the key's offset.
void fill_land_in_tiles(tk::canvas::Frame& frame, const tk::Path& path, tk::Color color, const BaseLayerKey& key);
// How the land is filled: tile by tile (fill_land_in_tiles), or, for a
// path already cut to the view (build_fill_path), in one fill, which the
// painter sweeps by its outline and over two threads.
enum class LandFill { tiles, whole };
// Sea, waterlines and the given land path (built by the caller, 0.8 px,
// 0.7 px), then the relief tiles over it; the frame is already translated.
void paint_basemap_ground(tk::canvas::Frame& frame, const WorldBasemap& map, const BaseLayerKey& key,
                          const tk::Path& land, const ReliefTileList* relief, LandFill fill = LandFill::tiles);
void stroke_era_regions(tk::canvas::Frame& frame, const WorldBasemap& map, const EraStore* eras, float zoom,
                        const WorldView& view, std::uint8_t mode, std::int32_t from, std::int32_t to,
                        float fade_factor);
// One overlay point's symbol (PoiSymbol code) at the anchor, then its name.
void paint_poi_symbol(tk::canvas::Frame& frame, std::uint8_t kind, tk::Point anchor, const std::string& name);
// The base layer in two parts, drawn one over the other: the shapes (sea,
// land, lakes, borders, rivers), which only the key's view culls, so any
// piece of them may be painted on its own; and the marks (names, drawn
// borders, cities, symbols), which the key's view chooses: a name is drawn
// only wholly inside it, a city only with its dot inside.
void paint_base_shapes(tk::canvas::Frame& frame, const WorldBasemap& map, const BaseLayerKey& key);
void paint_base_marks(tk::canvas::Frame& frame, const WorldBasemap& map, const BaseLayerKey& key);
void paint_base_layer(tk::canvas::Frame& frame, const WorldBasemap& map, const BaseLayerKey& key);

}  // namespace corvane::ui
