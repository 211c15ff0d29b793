#include "gui/views/map/render.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "gui/app/map_editor_state.hpp"
#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/map/clustering.hpp"
#include "gui/views/map/density.hpp"
#include "gui/views/map/fan.hpp"
#include "gui/views/map/basemap/paint.hpp"
#include "gui/views/map/ground.hpp"
#include "gui/views/map/hit.hpp"
#include "gui/views/map/render/caption.hpp"
#include "gui/views/map/render/fan.hpp"
#include "gui/views/map/render/crop.hpp"
#include "gui/views/map/render/ink.hpp"
#include "gui/views/map/render/links.hpp"
#include "gui/views/map/render/pins.hpp"
#include "gui/views/map/render/strokes.hpp"
#include "gui/views/map/render/trail_raster.hpp"
#include "gui/views/map/reveal.hpp"
#include "i18n/locale.hpp"
#include "places/relief.hpp"
#include "gui/views/tree/render.hpp"  // tree_dark_background: one reading of a dark theme

namespace corvane::ui {

tk::Vector map_view_origin(const MapCanvas& canvas, tk::Size size) {
  const float ww = canvas.layout ? canvas.layout->world_w : 2000;
  const float wh = canvas.layout ? canvas.layout->world_h : 1000;
  return {canvas.pan.x + size.width / 2 - ww / 2 * canvas.zoom, canvas.pan.y + size.height / 2 - wh / 2 * canvas.zoom};
}

tk::Point screen_to_world(const MapCanvas& canvas, tk::Point screen, tk::Size size) {
  const tk::Vector o = map_view_origin(canvas, size);
  return {(screen.x - o.x) / canvas.zoom, (screen.y - o.y) / canvas.zoom};
}

tk::Point world_to_screen(const MapCanvas& canvas, tk::Point world, tk::Size size) {
  const tk::Vector o = map_view_origin(canvas, size);
  return {world.x * canvas.zoom + o.x, world.y * canvas.zoom + o.y};
}

tk::Rect visible_world_rect(const MapCanvas& canvas, tk::Size size) {
  const tk::Vector o = map_view_origin(canvas, size);
  return tk::Rect(-o.x / canvas.zoom, -o.y / canvas.zoom, size.width / canvas.zoom, size.height / canvas.zoom);
}

double world_longitude(float x) { return static_cast<double>(x) / 2000 * 360 - 180; }
double world_latitude(float y) { return static_cast<double>(y) / -1000 * 180 + 90; }

float map_cover_zoom(tk::Size size) { return std::max(size.width / 2000, size.height / 1000); }

tk::Vector clamp_map_pan(tk::Vector pan, float zoom, tk::Size size, tk::Size world) {
  // origin = pan + canvas / 2 - world / 2 x zoom must lie in [canvas - world x zoom, 0].
  auto axis = [zoom](float p, float canvas, float extent) {
    const float span = extent * zoom;
    if (span <= canvas) return 0.0f;
    const float base = canvas / 2 - span / 2;
    return std::clamp(p, canvas - span - base, -base);
  };
  return {axis(pan.x, size.width, world.width), axis(pan.y, size.height, world.height)};
}

namespace {

using tk::Color;
using tk::Point;

// The side of a tile of a kept layer, in canvas pixels.
constexpr float kMapTileSide = 512;
// Phases of the world's origin closer than this reuse the tiles: a drag's
// whole-pixel steps move the origin by sums that round a little.
constexpr double kMapTilePhaseSlack = 1.0 / 512;

// A layer under the view from its tiles: those the view meets are painted
// when missing (`paint` gets the tile's frame and the offset of the
// world's origin in it), those beyond a tile's margin round the view are
// let go. `origin` is the world's origin in canvas pixels. False, and
// nothing drawn, when the origin is too far or not a number.
bool draw_map_tiles(tk::canvas::Frame& out, MapTiles& tiles, tk::Vector origin, tk::Rect bounds,
                    const std::function<void(tk::canvas::Frame&, tk::Vector)>& paint) {
  const double ax = static_cast<double>(bounds.x) + origin.x;
  const double ay = static_cast<double>(bounds.y) + origin.y;
  if (!std::isfinite(ax) || !std::isfinite(ay) || std::abs(ax) > 1e9 || std::abs(ay) > 1e9) {
    tiles = {};
    return false;
  }
  // The world's origin in window pixels: a whole part, where the grid of
  // tiles starts, and the phase each tile is painted with.
  const double bx = std::floor(ax), by = std::floor(ay);
  double px = ax - bx, py = ay - by;
  if (tiles.phase && std::abs(tiles.phase->first - px) < kMapTilePhaseSlack &&
      std::abs(tiles.phase->second - py) < kMapTilePhaseSlack) {
    px = tiles.phase->first;
    py = tiles.phase->second;
  } else {
    tiles.tiles.clear();
    tiles.phase = std::pair{px, py};
  }
  const double side = kMapTileSide;
  const tk::Size size = bounds.size();
  // The grid in the canvas's own pixels.
  const double gx = bx - bounds.x, gy = by - bounds.y;
  const auto first = [side](double grid) { return static_cast<std::int64_t>(std::floor(-grid / side)); };
  const auto last = [side](double grid, float extent) {
    return static_cast<std::int64_t>(std::ceil((extent - grid) / side)) - 1;
  };
  const std::int64_t i0 = first(gx), i1 = last(gx, size.width), j0 = first(gy), j1 = last(gy, size.height);
  for (std::int64_t j = j0; j <= j1; ++j)
    for (std::int64_t i = i0; i <= i1; ++i) {
      const tk::canvas::Cache& tile = tiles.tiles[{i, j}];
      const tk::Vector offset{static_cast<float>(px - static_cast<double>(i) * side),
                              static_cast<float>(py - static_cast<double>(j) * side)};
      const tk::Geometry g = tile.draw({kMapTileSide, kMapTileSide}, [&](tk::canvas::Frame& f) {
        ++tiles.painted;
        paint(f, offset);
      });
      out.push_transform();
      out.translate({static_cast<float>(gx + static_cast<double>(i) * side),
                     static_cast<float>(gy + static_cast<double>(j) * side)});
      out.draw_geometry(g);
      out.pop_transform();
    }
  std::erase_if(tiles.tiles, [&](const auto& kv) {
    const auto [i, j] = kv.first;
    return i < i0 - 1 || i > i1 + 1 || j < j0 - 1 || j > j1 + 1;
  });
  return true;
}

// The base layer's shapes, from the cache's tiles.
void draw_base_tiles(tk::canvas::Frame& out, MapRenderCache& cache, const BaseLayerKey& key, tk::Rect bounds) {
  BaseLayerKey tile_key = key;
  tile_key.size = {kMapTileSide, kMapTileSide};
  tile_key.offset = {};
  if (!cache.base_tiles_key || !base_map_key_equal(*cache.base_tiles_key, tile_key)) {
    cache.base_tiles.tiles.clear();
    cache.base_tiles_key = std::make_shared<const BaseLayerKey>(tile_key);
  }
  const bool drawn = key.zoom > 0 && draw_map_tiles(out, cache.base_tiles, key.offset, bounds,
                                                    [&](tk::canvas::Frame& f, tk::Vector offset) {
                                                      BaseLayerKey k = tile_key;
                                                      k.offset = offset;
                                                      paint_base_shapes(f, world_basemap(), k);
                                                    });
  if (!drawn) {
    cache.base_tiles_key.reset();
    out.with_save([&](tk::canvas::Frame& f) { paint_base_shapes(f, world_basemap(), key); });
  }
}

constexpr Color kMapCardFill{1, 0.99f, 0.965f, 0.94f};
constexpr Color kMapCardInk{0.14f, 0.12f, 0.1f, 1};
constexpr Color kMapHintEdge{0.66f, 0.6f, 0.51f, 1};
constexpr Color kMapCaptionEdge{0.95f, 0.55f, 0.1f, 1};
constexpr Color kMapEditorMark{0.83f, 0.42f, 0.12f, 1};

struct MapFnv {
  std::uint64_t h = 1469598103934665603ull;
  void add(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ull;
  }
  void add_float(float f) { add(std::bit_cast<std::uint32_t>(f)); }
  void add_text(std::string_view t) {
    add(t.size());
    for (unsigned char c : t) h = (h ^ c) * 1099511628211ull;
  }
  void add_opt(const std::optional<std::string>& t) {
    add(t ? 1 : 0);
    if (t) add_text(*t);
  }
};

// What the overlay layer depends on; a NaN in it never matches, so such an
// overlay is drawn afresh.
// Without the pan and the canvas's size: what the overlay's tiles hang on.
std::uint64_t map_overlay_key(const MapPaintContext& ctx, bool with_pan = true) {
  const MapCanvas& c = ctx.canvas;
  MapFnv f;
  f.add(reinterpret_cast<std::uintptr_t>(c.layout.get()));
  f.add(with_pan);
  if (with_pan)
    for (float v : {c.pan.x, c.pan.y, ctx.size.width, ctx.size.height}) f.add_float(v);
  for (float v : {c.zoom, c.legend_height}) f.add_float(v);
  f.add(ctx.dark);
  f.add_opt(ctx.highlighted);
  f.add(ctx.hovered ? *ctx.hovered + 1 : 0);
  f.add(ctx.state.hover_target ? 1 + static_cast<std::uint64_t>(ctx.state.hover_target->form) : 0);
  if (ctx.state.hover_target) f.add_text(ctx.state.hover_target->text);
  f.add_opt(c.marked);
  f.add(c.cluster_threshold);
  f.add(c.label_limit_routes ? *c.label_limit_routes + 1 : 0);
  f.add(c.label_limit_plain ? *c.label_limit_plain + 1 : 0);
  f.add(c.label_count);
  const bool switches[] = {c.crowd_labels, c.route_labels, c.place_names, c.label_all,     c.key_stop,
                           c.places_only,  c.forced_clusters, c.place_grouping, c.routes, c.marriages,
                           c.fan_per_event, c.show_ages, c.captions, c.caption_notes, c.life_story,
                           c.fade_off, c.card_shown, c.move_armed};
  for (bool b : switches) f.add(b);
  f.add(c.place_name_mode);
  f.add(c.caption_style);
  f.add(c.caption_look);
  f.add(c.fade_span);
  f.add(c.text_scale);
  f.add(c.playback_year ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(*c.playback_year)) + 1 : 0);
  f.add(c.playback_month);
  f.add(c.editor_tool == MapEditorTool::Off ? 0 : static_cast<std::uint64_t>(c.editor_tool) + 1);
  f.add(c.sketch.size());
  for (const auto& [lat, lon] : c.sketch) {
    f.add(std::bit_cast<std::uint64_t>(lat));
    f.add(std::bit_cast<std::uint64_t>(lon));
  }
  f.add(c.selected_element ? *c.selected_element + 1 : 0);
  f.add(reinterpret_cast<std::uintptr_t>(c.overlay.get()));
  f.add(c.pixel_scale ? std::uint64_t{std::bit_cast<std::uint32_t>(*c.pixel_scale)} + 1 : 0);
  return f.h;
}

bool map_overlay_key_stable(const MapPaintContext& ctx) {
  const MapCanvas& c = ctx.canvas;
  return c.pan.x == c.pan.x && c.pan.y == c.pan.y && c.zoom == c.zoom;
}

void draw_editor_sketch(tk::canvas::Frame& frame, const MapCanvas& canvas) {
  if (canvas.editor_tool == MapEditorTool::Off || canvas.editor_tool == MapEditorTool::Select || canvas.sketch.empty())
    return;
  const float z = canvas.zoom;
  std::vector<Point> pts;
  pts.reserve(canvas.sketch.size());
  for (const auto& [lat, lon] : canvas.sketch)
    pts.push_back({static_cast<float>((lon + 180) / 360 * 2000) * z, static_cast<float>((90 - lat) / 180 * 1000) * z});
  if (pts.size() >= 2) {
    tk::Path line;
    line.move_to(pts[0]);
    for (std::size_t i = 1; i < pts.size(); ++i) line.line_to(pts[i]);
    tk::Stroke s;
    s.color = kMapEditorMark;
    s.width = 1.6f;
    frame.stroke(line, s);
  }
  if (pts.size() > 2 && (canvas.editor_tool == MapEditorTool::Country || canvas.editor_tool == MapEditorTool::Land)) {
    tk::Stroke s;
    s.color = map_faded(kMapEditorMark, 0.45f);
    s.width = 1;
    frame.stroke(tk::Path::line(pts.back(), pts.front()), s);
  }
  for (const Point& p : pts) frame.fill(tk::Path::make_circle(p, 3), kMapEditorMark);
}

// The outline of the selected overlay element: every ring and river line
// of its id (an element of several rings outlines each), and a circle round
// each of its points of interest; parallel lists are read up to the shorter.
void draw_selected_overlay_element(tk::canvas::Frame& frame, const MapCanvas& canvas) {
  if (!canvas.selected_element || !canvas.overlay) return;
  const std::uint64_t id = *canvas.selected_element;
  const OverlayStore& store = *canvas.overlay;
  const float z = canvas.zoom;
  tk::Stroke line;
  line.color = kMapEditorMark;
  line.width = 2.2f;
  line.cap = tk::LineCap::Butt;
  line.join = tk::LineJoin::Miter;
  auto outline = [&](const ShapeSet& set, const std::vector<std::size_t>& owner, bool closed) {
    const std::size_t n = std::min(set.rings.size(), owner.size());
    for (std::size_t i = 0; i < n; ++i) {
      const WorldRing& ring = set.rings[i];
      if (owner[i] != id || ring.size() < 2) continue;
      tk::Path path;
      path.move_to({ring[0].x * z, ring[0].y * z});
      for (std::size_t k = 1; k < ring.size(); ++k) path.line_to({ring[k].x * z, ring[k].y * z});
      if (closed) path.close();
      frame.stroke(path, line);
    }
  };
  outline(store.countries, store.country_owner, true);
  outline(store.lands, store.land_owner, true);
  outline(store.rivers, store.river_owner, false);
  tk::Stroke ring = line;
  ring.width = 1.8f;
  for (const OverlayPoi& poi : store.pois)
    if (poi.feature == id) frame.stroke(tk::Path::make_circle({poi.pos.x * z, poi.pos.y * z}, 9), ring);
}

void map_card_text(tk::canvas::Frame& frame, std::string text, Point at) { map_text(frame, std::move(text), at, 12, kMapCardInk); }

tk::Stroke map_card_stroke(Color c, float w) {
  tk::Stroke s;
  s.color = c;
  s.width = w;
  return s;
}

// Automatic cluster mode: no switch forces or forbids it, no routes, and
// more events in view than the threshold.
bool map_auto_clusters(const MapCanvas& canvas, tk::Size size) {
  return !canvas.forced_clusters && !canvas.place_grouping && canvas.layout && canvas.layout->routes.empty() &&
         clusters_shown(canvas, size);
}

}  // namespace

namespace {

// What a picture of the trails is painted for: the kept trails (layout,
// zoom and wrapping), the highlighted person and the playback year.
std::uint64_t map_trails_key(const MapPaintContext& ctx, const KeptTrails& kept) {
  MapFnv f;
  f.add(kept.serial);
  f.add_opt(ctx.highlighted);
  const auto& year = ctx.canvas.playback_year;
  f.add(year ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(*year)) + 1 : 0);
  return f.h;
}

// A picture of the trails reaches this far round the view, so that a pan
// copies it for a while before another is painted. Only the view and a
// rim round it are painted at first (the frame waits for nothing else); a
// pan past the rim paints the strip it uncovers and a rim beyond it, so
// that a drag paints a few pixels' width a frame rather than a whole
// margin now and then.
constexpr std::int64_t kTrailPictureMargin = 96;
constexpr int kTrailPictureRim = 8;
// Trails whose pieces run this many canvas pixels within the view are
// painted into the map's own picture; fewer are stroked as they are.
constexpr double kTrailPictureLength = 150000;
constexpr std::size_t kTrailPicturesKept = 2;

TrailRasterArea trail_picture_area(const TrailPicture& picture) {
  return {static_cast<double>(picture.column) - picture.phase_x, static_cast<double>(picture.row) - picture.phase_y,
          picture.width, picture.height};
}

void paint_trail_window(TrailPicture& picture, const TrailRasterWindow& window) {
  raster_trails_into(*picture.kept, picture.inks, trail_picture_area(picture), window, kPersonLineWidth,
                     kPersonLineColor, picture.rgba);
}

// Paints what `view` (in the picture's pixels) needs beyond the painted
// part, with a rim beyond it: on each side it reaches past, the strip
// between, so that the painted part stays a rectangle. True when anything
// was painted.
bool paint_trail_margin(TrailPicture& picture, const TrailRasterWindow& view) {
  TrailRasterWindow& done = picture.painted;
  if (done.holds(view)) return false;
  const int rim = kTrailPictureRim;
  if (view.left < done.left) {
    const int to = std::max(view.left - rim, 0);
    paint_trail_window(picture, {to, done.top, done.left, done.bottom});
    done.left = to;
  }
  if (view.right > done.right) {
    const int to = std::min(view.right + rim, picture.width);
    paint_trail_window(picture, {done.right, done.top, to, done.bottom});
    done.right = to;
  }
  if (view.top < done.top) {
    const int to = std::max(view.top - rim, 0);
    paint_trail_window(picture, {done.left, to, done.right, done.top});
    done.top = to;
  }
  if (view.bottom > done.bottom) {
    const int to = std::min(view.bottom + rim, picture.height);
    paint_trail_window(picture, {done.left, done.bottom, done.right, to});
    done.bottom = to;
  }
  return true;
}

// The pixels of a picture so far: its own, or the image's once painted whole.
const std::vector<std::uint8_t>* trail_picture_pixels(const TrailPicture& picture) {
  if (!picture.rgba.empty()) return &picture.rgba;
  const tk::ImageHandle::Data* d = picture.image.data();
  return d && d->kind == tk::ImageHandle::Kind::Rgba ? &d->bytes : nullptr;
}

// A new picture takes over the painted part of the one the view is leaving
// where the two overlap (a pixel is the same whichever picture holds it:
// the same trails in the same order at the same phase), so that only the
// strip the pan uncovers is painted. False when they share nothing.
bool seed_trail_picture(TrailPicture& next, const TrailPicture& from) {
  const std::vector<std::uint8_t>* pixels = trail_picture_pixels(from);
  if (!pixels) return false;
  const std::int64_t dx = from.column - next.column, dy = from.row - next.row;
  // The painted part of `from` in the new picture's pixels, clipped to it.
  const std::int64_t left = std::max<std::int64_t>(from.painted.left + dx, 0);
  const std::int64_t top = std::max<std::int64_t>(from.painted.top + dy, 0);
  const std::int64_t right = std::min<std::int64_t>(from.painted.right + dx, next.width);
  const std::int64_t bottom = std::min<std::int64_t>(from.painted.bottom + dy, next.height);
  if (left >= right || top >= bottom) return false;
  const std::size_t row_bytes = static_cast<std::size_t>(right - left) * 4;
  for (std::int64_t y = top; y < bottom; ++y) {
    const std::size_t src = (static_cast<std::size_t>(y - dy) * static_cast<std::size_t>(from.width) +
                             static_cast<std::size_t>(left - dx)) * 4;
    const std::size_t dst =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(next.width) + static_cast<std::size_t>(left)) * 4;
    std::copy_n(pixels->data() + src, row_bytes, next.rgba.data() + dst);
  }
  next.painted = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
  return true;
}

// The persons' trails (no routes) in the kept overlay layer (`own_picture`):
// many of them as the map's own picture of them, which pans copy while it
// holds the view; otherwise, and everywhere else, stroked.
void draw_trails(tk::canvas::Frame& frame, const MapPaintContext& ctx, bool own_picture) {
  const MapCanvas& canvas = ctx.canvas;
  MapRenderCache& cache = *canvas.cache;
  if (!own_picture || ctx.has_routes || !map_overlay_key_stable(ctx) || canvas.pixel_scale != 1.0f) {
    cache.trail_pictures.clear();
    draw_strokes(frame, ctx);
    return;
  }
  const std::shared_ptr<const KeptTrails> kept = kept_trails(canvas);
  const std::uint64_t key = map_trails_key(ctx, *kept);
  // The world's origin in the canvas's pixels: the pixel it lies in, and
  // its phase there.
  const double ax = ctx.origin.x, ay = ctx.origin.y;
  if (!std::isfinite(ax) || !std::isfinite(ay) || std::abs(ax) > 1e9 || std::abs(ay) > 1e9) {
    cache.trail_pictures.clear();
    draw_strokes(frame, ctx);
    return;
  }
  const double bx = std::floor(ax), by = std::floor(ay);
  const double px = ax - bx, py = ay - by;
  // The canvas's pixels, counted from the origin's.
  const auto c0 = static_cast<std::int64_t>(-bx), r0 = static_cast<std::int64_t>(-by);
  const auto c1 = c0 + static_cast<std::int64_t>(std::ceil(ctx.size.width));
  const auto r1 = r0 + static_cast<std::int64_t>(std::ceil(ctx.size.height));
  const auto holds = [&](const TrailPicture& picture) {
    return picture.key == key && picture.kept == kept && std::abs(picture.phase_x - px) < kMapTilePhaseSlack &&
           std::abs(picture.phase_y - py) < kMapTilePhaseSlack && picture.column <= c0 && picture.row <= r0 &&
           c1 <= picture.column + picture.width && r1 <= picture.row + picture.height;
  };
  // The view in a picture's own pixels.
  const auto view_in = [&](const TrailPicture& picture) {
    return TrailRasterWindow{static_cast<int>(c0 - picture.column), static_cast<int>(r0 - picture.row),
                             static_cast<int>(c1 - picture.column), static_cast<int>(r1 - picture.row)};
  };
  auto& pictures = cache.trail_pictures;
  const auto found = std::find_if(pictures.begin(), pictures.end(), [&](const auto& p) { return holds(*p); });
  TrailPicture* picture = nullptr;
  if (found != pictures.end()) {
    std::rotate(pictures.begin(), found, found + 1);
    picture = pictures.front().get();
    if (paint_trail_margin(*picture, view_in(*picture))) {
      // Painted whole, its pixels are the image's alone.
      const bool whole = picture->painted.holds({0, 0, picture->width, picture->height});
      picture->image = tk::ImageHandle::from_rgba(static_cast<std::uint32_t>(picture->width),
                                                  static_cast<std::uint32_t>(picture->height),
                                                  whole ? std::move(picture->rgba) : picture->rgba);
      if (whole) picture->rgba = {};
    }
  } else {
    // The picture the view is leaving, when it was painted for the same
    // trails at the same phase: its pixels seed the new one.
    const auto same = std::find_if(pictures.begin(), pictures.end(), [&](const auto& p) {
      return p->key == key && p->kept == kept && std::abs(p->phase_x - px) < kMapTilePhaseSlack &&
             std::abs(p->phase_y - py) < kMapTilePhaseSlack;
    });
    const std::shared_ptr<TrailPicture> previous = same != pictures.end() ? *same : nullptr;
    auto next = std::make_shared<TrailPicture>();
    next->key = key;
    next->phase_x = previous ? previous->phase_x : px;
    next->phase_y = previous ? previous->phase_y : py;
    next->column = c0 - kTrailPictureMargin;
    next->row = r0 - kTrailPictureMargin;
    next->width = static_cast<int>(c1 - c0 + 2 * kTrailPictureMargin);
    next->height = static_cast<int>(r1 - r0 + 2 * kTrailPictureMargin);
    next->inks = person_line_inks(ctx, *kept, trail_picture_area(*next));
    if (visible_trail_length(ctx, *kept, next->inks) < kTrailPictureLength) {
      pictures.clear();
      draw_strokes(frame, ctx);
      return;
    }
    next->kept = kept;
    next->rgba.assign(static_cast<std::size_t>(next->width) * static_cast<std::size_t>(next->height) * 4, 0);
    const TrailRasterWindow view = view_in(*next);
    if (previous && seed_trail_picture(*next, *previous)) {
      paint_trail_margin(*next, view);
    } else {
      next->painted = {view.left - kTrailPictureRim, view.top - kTrailPictureRim, view.right + kTrailPictureRim,
                       view.bottom + kTrailPictureRim};
      paint_trail_window(*next, next->painted);
    }
    next->image = tk::ImageHandle::from_rgba(static_cast<std::uint32_t>(next->width),
                                             static_cast<std::uint32_t>(next->height), next->rgba);
    picture = next.get();
    pictures.insert(pictures.begin(), std::move(next));
    if (pictures.size() > kTrailPicturesKept) pictures.pop_back();
  }
  // On the canvas's own pixels, not the world's.
  frame.push_transform();
  frame.translate({-ctx.origin.x, -ctx.origin.y});
  frame.draw_image(picture->image,
                   tk::Rect(static_cast<float>(bx + static_cast<double>(picture->column)),
                            static_cast<float>(by + static_cast<double>(picture->row)),
                            static_cast<float>(picture->width), static_cast<float>(picture->height)));
  frame.pop_transform();
}

// What the overlay draws over the base map's names, kept while the overlay
// is drawn for the same view.
std::shared_ptr<const std::vector<tk::Rect>> overlay_cover(const MapPaintContext& ctx, MapRenderCache& cache) {
  MapPaintContext at = ctx;
  at.clusters = !ctx.canvas.places_only && clusters_shown(ctx.canvas, ctx.size);
  const std::uint64_t key = map_overlay_key(ctx);
  const bool stable = map_overlay_key_stable(ctx);
  if (stable && cache.cover && cache.cover_key == key) return cache.cover;
  auto cover = std::make_shared<const std::vector<tk::Rect>>(map_overlay_cover(at));
  if (stable) {
    cache.cover = cover;
    cache.cover_key = key;
  }
  return cover;
}

// The overlay, cluster mode decided by the caller (a tile of the overlay
// is not the canvas whose crowding decides it); `own_picture` as for the
// trails.
void draw_overlay_parts(const MapPaintContext& ctx, tk::canvas::Frame& frame, bool clusters,
                        bool own_picture = false, bool names = true) {
  const MapCanvas& canvas = ctx.canvas;
  frame.translate(ctx.origin);
  // The place names under the pins; over the bubbles, which they keep
  // clear of (as the tiled overlay draws them, over its tiles).
  const auto place_names = [&] {
    if (!names || !canvas.place_names || canvas.places_only) return;
    MapPaintContext at = ctx;
    at.clusters = clusters;
    draw_place_names(frame, at);
  };
  if (!clusters) place_names();
  if (!canvas.places_only) draw_link_lines(canvas, frame, ctx.view, 9.5f / canvas.zoom, false);
  if (canvas.places_only) {
    draw_place_dots(frame, ctx);
  } else if (clusters) {
    draw_cluster_bubbles(frame, ctx);
  } else {
    if (canvas.routes) draw_trails(frame, ctx, own_picture);
    const RouteStyleTable roles =
        route_styles_by_key(canvas.layout->routes, ctx.has_routes, ctx.highlighted, canvas.marked);
    if (canvas.place_grouping) draw_place_group_pins(frame, ctx);
    else draw_person_pins(frame, ctx, roles);
    place_person_labels(frame, ctx);
  }
  draw_editor_sketch(frame, canvas);
  draw_selected_overlay_element(frame, canvas);
  if (clusters) place_names();
}

// The overlay from its tiles while it hangs only on the world: places
// only, or clusters outside a film (whose reveal moves without a key).
// False when it does not, or cannot be tiled.
bool draw_overlay_tiles(tk::canvas::Frame& out, const MapPaintContext& ctx, tk::Rect bounds) {
  const MapCanvas& canvas = ctx.canvas;
  MapRenderCache& cache = *canvas.cache;
  if (!map_overlay_key_stable(ctx) || map_playing(canvas)) return false;
  const bool clusters = !canvas.places_only && clusters_shown(canvas, ctx.size);
  if (!canvas.places_only && !clusters) return false;
  const std::uint64_t key = map_overlay_key(ctx, false);
  if (cache.overlay_tiles_key != key) {
    cache.overlay_tiles.tiles.clear();
    cache.overlay_tiles_key = key;
  }
  const float z = canvas.zoom;
  return draw_map_tiles(out, cache.overlay_tiles, ctx.origin, bounds, [&](tk::canvas::Frame& f, tk::Vector offset) {
    MapPaintContext tile = ctx;
    tile.size = {kMapTileSide, kMapTileSide};
    tile.origin = offset;
    tile.view = tk::Rect(-offset.x / z, -offset.y / z, kMapTileSide / z, kMapTileSide / z);
    tile.on_world = true;
    // The place names are chosen for the canvas, not for each tile: a
    // tile's neighbours would choose a name's side each for itself.
    draw_overlay_parts(tile, f, clusters, false, false);
  });
}

}  // namespace

void draw_overlay(const MapPaintContext& ctx, tk::canvas::Frame& frame) {
  const MapCanvas& canvas = ctx.canvas;
  if (!canvas.layout || !(canvas.zoom > 0)) return;
  draw_overlay_parts(ctx, frame, !canvas.places_only && clusters_shown(canvas, ctx.size));
}

BaseLayerKey base_map_key(const MapCanvas& canvas, float width, float height) {
  BaseLayerKey k;
  k.language = current_language();
  k.size = {width, height};
  k.zoom = canvas.zoom;
  k.offset = map_view_origin(canvas, {width, height});
  // The eras of the map's year and of the fade's second year; an absent
  // year is the largest one.
  const EraStore* eras = canvas.eras.get();
  if (const EraMap* era = era_of_year(eras, canvas.year.value_or(std::numeric_limits<std::int32_t>::max()))) {
    k.era = 1;
    k.from = era->from;
    k.to = era->to;
  }
  k.second_era = 2;
  if (canvas.second_year) {
    k.second_era = 0;
    if (const EraMap* era = era_of_year(eras, *canvas.second_year)) {
      k.second_era = 1;
      k.second_from = era->from;
      k.second_to = era->to;
    }
  }
  k.fade = canvas.blend;
  k.eras = canvas.eras;
  k.overlay = canvas.overlay;
  k.waterlines = canvas.look.waterlines;
  k.lakes = canvas.look.lakes;
  k.graticule = canvas.look.graticule;
  k.paper = canvas.look.paper;
  k.names = canvas.look.names;
  k.relief = canvas.look.relief;
  k.urban = canvas.urban;
  k.provinces = canvas.provinces;
  k.rivers = canvas.rivers;
  k.annotations = canvas.annotations;
  k.country_names = canvas.country_names;
  k.cities = canvas.cities;
  k.relief_elsewhere = canvas.look.relief && map_wrap_period() > 0 && cached_installed_relief() != nullptr;
  return k;
}

bool base_map_key_equal(const BaseLayerKey& a, const BaseLayerKey& b) {
  if (a.language != b.language || a.size.width != b.size.width || a.size.height != b.size.height) return false;
  if (a.zoom != b.zoom || a.offset.x != b.offset.x || a.offset.y != b.offset.y) return false;
  if (a.era != b.era || (a.era == 1 && (a.from != b.from || a.to != b.to))) return false;
  if (a.second_era != b.second_era) return false;
  if (a.second_era == 1 && (a.second_from != b.second_from || a.second_to != b.second_to)) return false;
  if (a.second_era != 2 && a.fade != b.fade) return false;
  if (a.eras != b.eras || a.overlay != b.overlay) return false;
  if (a.waterlines != b.waterlines || a.lakes != b.lakes || a.graticule != b.graticule || a.paper != b.paper ||
      a.names != b.names || a.relief != b.relief)
    return false;
  if ((a.covered ? *a.covered : std::vector<tk::Rect>{}) != (b.covered ? *b.covered : std::vector<tk::Rect>{}))
    return false;
  return a.urban == b.urban && a.provinces == b.provinces && a.rivers == b.rivers && a.annotations == b.annotations &&
         a.country_names == b.country_names && a.cities == b.cities && a.relief_elsewhere == b.relief_elsewhere;
}

namespace {

bool pins_pass_under_pointer(const MapCanvas& canvas, const MapCanvasState& state) {
  return canvas.camera_moving || state.pan_zoom.phase == PanZoomPhase::Dragging;
}

}  // namespace

MapPaintContext map_paint_context(const MapCanvas& canvas, const MapCanvasState& state, const tk::Theme& theme,
                                  tk::Rect bounds, tk::Cursor cursor) {
  const tk::Size size = bounds.size();
  MapPaintContext ctx{canvas, state, size, false, std::nullopt, std::nullopt, {}, {}, false};
  // While the map is dragged, or its camera moves on its own, the pins
  // pass under the pointer: none is hovered or lit by it (each would light
  // its person's trail and dim the rest, and paint the trails' picture
  // afresh, frame after frame).
  const bool passing = pins_pass_under_pointer(canvas, state);
  if (!passing) ctx.hovered = hover_target_unless_clustered(canvas, cursor, bounds);
  ctx.highlighted = passing ? canvas.pinned
                            : pick_highlighted_person(canvas, state.hover_target, bounds, cursor, ctx.hovered);
  ctx.has_routes = canvas.layout && !canvas.layout->routes.empty();
  ctx.origin = map_view_origin(canvas, size);
  ctx.view = canvas.zoom > 0 ? visible_world_rect(canvas, size) : tk::Rect();
  ctx.dark = tree_dark_background(theme);
  return ctx;
}

std::vector<tk::Geometry> draw_map_layers(const MapCanvas& canvas, const MapCanvasState& state,
                                          const tk::Theme& theme, tk::Rect bounds, tk::Cursor cursor) {
  const tk::Size size = bounds.size();
  const MapPaintContext ctx = map_paint_context(canvas, state, theme, bounds, cursor);
  *canvas.last_bounds = size;
  MapRenderCache& cache = *canvas.cache;
  BaseLayerKey key = base_map_key(canvas, size.width, size.height);
  // The base map's names keep clear of what the overlay draws over them;
  // not while a film plays, whose pins come month by month (the names
  // would blink on and off under them, and the layer be painted afresh
  // every frame).
  if (canvas.layout && canvas.zoom > 0 && !map_playing(canvas)) key.covered = overlay_cover(ctx, cache);
  if (!cache.base_map_key || !base_map_key_equal(*cache.base_map_key, key)) {
    // A dropped key asks for the whole layer afresh.
    if (!cache.base_map_key) cache.base_tiles_key.reset();
    cache.base_map.clear();
    cache.base_map_key = std::make_shared<const BaseLayerKey>(key);
  }
  std::vector<tk::Geometry> out;
  {
    tk::canvas::Frame base(size);
    draw_base_tiles(base, cache, key, bounds);
    // Marks are often none at all (no names, cities or symbols in view):
    // then no layer is laid over the map.
    const tk::Geometry marks =
        cache.base_map.draw(size, [&](tk::canvas::Frame& f) { paint_base_marks(f, world_basemap(), key); });
    if (map_layer_has_ink(marks)) base.draw_geometry(marks);
    out.push_back(base.into_geometry());
  }
  // Trails no longer drawn let their picture go.
  if (!canvas.routes || canvas.places_only || ctx.has_routes) cache.trail_pictures.clear();
  const std::uint64_t overlay_key = map_overlay_key(ctx);
  if (!map_overlay_key_stable(ctx) || cache.strokes_key != overlay_key) {
    cache.strokes.clear();
    cache.strokes_key = overlay_key;
  }
  {
    tk::canvas::Frame tiled(size);
    if (canvas.layout && canvas.zoom > 0 && draw_overlay_tiles(tiled, ctx, bounds)) {
      // The place names over the tiles, chosen for this canvas (they keep
      // clear of the bubbles, so that they may lie above them).
      // Kept as the untiled overlay is, for the view it was drawn for.
      if (canvas.place_names && !canvas.places_only)
        tiled.draw_geometry(cache.strokes.draw(size, [&](tk::canvas::Frame& f) {
          f.translate(ctx.origin);
          MapPaintContext at = ctx;
          at.clusters = true;
          draw_place_names(f, at);
        }));
      out.push_back(tiled.into_geometry());
    } else
      out.push_back(
          crop_kept_layer(cache.strokes.draw(size, [&](tk::canvas::Frame& f) {
            if (canvas.layout && canvas.zoom > 0)
              draw_overlay_parts(ctx, f, !canvas.places_only && clusters_shown(canvas, size), true);
          })));
  }
  if (!canvas.places_only && canvas.layout && canvas.zoom > 0) {
    if (map_playing(canvas) && canvas.routes) {
      tk::canvas::Frame travel(size);
      draw_travelling_segment(travel, ctx);
      out.push_back(travel.into_geometry());
    }
    if (!clusters_shown(canvas, size)) {
      tk::canvas::Frame markers(size);
      draw_playback_markers(markers, ctx);
      out.push_back(markers.into_geometry());
    }
    if (map_auto_clusters(canvas, size)) {
      tk::canvas::Frame top(size);
      const std::string text = lookup_text("map.grouped_hint");
      const float bw = map_text_chars(text) * 12 * 0.55f + 12;
      const Point corner{(size.width - bw) / 2, 8};
      const tk::Path box = tk::Path::make_rectangle(corner, {bw, 24});
      top.fill(box, kMapCardFill);
      top.stroke(box, map_card_stroke(kMapHintEdge, 1));
      map_card_text(top, text, {corner.x + 6, 14});
      out.push_back(top.into_geometry());
    } else if (ctx.hovered && *ctx.hovered < canvas.layout->events.size()) {
      const LaidOutEvent& e = canvas.layout->events[*ctx.hovered];
      tk::canvas::Frame top(size);
      const std::string caption = draw_event_caption(e, canvas.show_ages, canvas.caption_style, *canvas.layout);
      const Point at = world_to_screen(canvas, {e.x, e.y}, size);
      top.stroke(tk::Path::make_circle(at, canvas.place_grouping ? 9 : 6.5f), map_card_stroke(kMapCardInk, 1.5f));
      const float bw = map_text_chars(caption) * 12 * 0.55f + 8;
      const tk::Path box = tk::Path::make_rectangle({at.x + 8, at.y - 28}, {bw, 20});
      top.fill(box, kMapCardFill);
      top.stroke(box, map_card_stroke(kMapCaptionEdge, 1.5f));
      map_card_text(top, caption, {at.x + 12, at.y - 24});
      out.push_back(top.into_geometry());
    }
  }
  cache.remembered_target = state.hover_target;
  return out;
}

namespace {

class MapCanvasProgram : public tk::canvas::Program {
 public:
  explicit MapCanvasProgram(MapCanvas canvas) : canvas_(std::move(canvas)) {}

  std::any create_state() const override { return MapCanvasState{}; }

  std::vector<tk::Geometry> draw(const std::any& state, const tk::Theme& theme, tk::Rect bounds,
                                 tk::Cursor cursor) const override {
    if (bounds.width < 1 || bounds.height < 1) return {};
    return draw_map_layers(canvas_, std::any_cast<const MapCanvasState&>(state), theme, bounds, cursor);
  }

  std::optional<tk::canvas::Action> update(std::any& state, const tk::Event& event, tk::Rect bounds,
                                           tk::Cursor cursor) const override {
    auto& s = std::any_cast<MapCanvasState&>(state);
    const tk::Size size = bounds.size();
    if (std::holds_alternative<tk::event::RedrawRequested>(event) && canvas_.layout) {
      Stage next;
      next.clear = caption_clear_rect(size.width, size.height, canvas_.text_scale, canvas_.captions_shown);
      next.viewport = size;
      next.world = {canvas_.layout->world_w, canvas_.layout->world_h};
      if (!canvas_.stage || !stage_same(*canvas_.stage, next))
        return tk::canvas::Action::publish(msg(m::MapStage{std::make_shared<const Stage>(next)}));
    }
    const PanZoomOutcome outcome = canvas_pan_zoom_event(s.pan_zoom, event, bounds, cursor, canvas_.pan, false);
    tk::canvas::Action action;
    // The hit test of the cursor's event, once hover has made it: the
    // pointer's shape below asks the same.
    std::optional<std::optional<std::size_t>> hit_under;
    if (std::holds_alternative<pan_zoom::Ignored>(outcome)) {
      action.redraw = hover(s, bounds, cursor, hit_under);
    } else if (std::holds_alternative<pan_zoom::Consumed>(outcome)) {
      action.capture = true;
    } else if (const auto* pan = std::get_if<pan_zoom::PanTo>(&outcome)) {
      s.hovered_event.reset();
      s.hover_target.reset();
      action.message = msg(m::CanvasPan{pan->offset});
      action.capture = true;
    } else if (const auto* zoom = std::get_if<pan_zoom::ZoomBy>(&outcome)) {
      action.capture = true;
      const float z = canvas_.zoom;
      const float next = std::min(kMapMaxZoom, std::max(canvas_.min_zoom, z * zoom->factor));
      if (std::abs(next - z) >= std::numeric_limits<float>::epsilon()) {
        const Point q = screen_to_world(canvas_, zoom->about, size);
        const float ww = canvas_.layout ? canvas_.layout->world_w : 2000;
        const float wh = canvas_.layout ? canvas_.layout->world_h : 1000;
        const tk::Vector offset{zoom->about.x - q.x * next - (size.width / 2 - ww / 2 * next),
                                zoom->about.y - q.y * next - (size.height / 2 - wh / 2 * next)};
        action.message = msg(m::Zoom{next, offset});
      }
    } else if (const auto* click = std::get_if<pan_zoom::Click>(&outcome)) {
      action.capture = true;
      action.message = click_chain(s, click->at, size);
    } else if (const auto* press = std::get_if<pan_zoom::ContextPress>(&outcome)) {
      action.capture = true;
      if (canvas_.layout) {
        std::optional<std::size_t> hit = hit_laid_out_event(canvas_, press->at, size);
        if (!hit)
          if (const auto row = hit_fan_item(canvas_, s.hover_target, press->at, size.width, size.height))
            hit = row->second;
        if (hit && *hit < canvas_.layout->events.size())
          action.message =
              msg(m::OpenContextMenu{press->window.x, press->window.y, canvas_.layout->events[*hit].person_id});
      }
    }
    if (!action.redraw) {
      const tk::Interaction shape = pointer_shape(s, bounds, cursor, hit_under);
      if (std::holds_alternative<tk::event::RedrawRequested>(event)) s.last_shape = shape;
      else if (s.last_shape && *s.last_shape != shape) action.redraw = true;
    }
    if (!action.message && !action.redraw && !action.capture) return std::nullopt;
    return action;
  }

  tk::Interaction mouse_interaction(const std::any& state, tk::Rect bounds, tk::Cursor cursor) const override {
    return pointer_shape(std::any_cast<const MapCanvasState&>(state), bounds, cursor, std::nullopt);
  }

 private:
  // `hit_under`: the event hit test at the cursor when already made.
  tk::Interaction pointer_shape(const MapCanvasState& s, tk::Rect bounds, tk::Cursor cursor,
                                const std::optional<std::optional<std::size_t>>& hit_under) const {
    const bool dragging = s.pan_zoom.phase == PanZoomPhase::Dragging;
    const auto at = cursor.position_over(bounds);
    if (canvas_.places_only) {
      if (dragging) return tk::Interaction::Grabbing;
      if (!at) return tk::Interaction::None;
      return hit_place_dot(canvas_, {at->x - bounds.x, at->y - bounds.y}, bounds.size()) ? tk::Interaction::Pointer
                                                                                           : tk::Interaction::None;
    }
    if (!dragging && (canvas_.manual_target || canvas_.editor_tool != MapEditorTool::Off)) {
      if (!cursor.position()) return tk::Interaction::None;
      if (at) return tk::Interaction::Crosshair;
    }
    if (dragging) return tk::Interaction::Grabbing;
    if (!at) return tk::Interaction::None;
    const Point local{at->x - bounds.x, at->y - bounds.y};
    const bool on_event = hit_under ? hit_under->has_value() : hit_laid_out_event(canvas_, local, bounds.size()).has_value();
    if (on_event || hit_place_group(canvas_, local, bounds.size()) ||
        hit_fan_item(canvas_, s.hover_target, local, bounds.width, bounds.height))
      return tk::Interaction::Pointer;
    return tk::Interaction::None;
  }

  std::optional<tk::Message> click_chain(const MapCanvasState& s, Point p, tk::Size size) const {
    // The editor's tools come first: a drawing tool places a point, the
    // select tool moves the selection while a move is armed, else picks
    // the element under the pointer (none: the selection is cleared).
    if (canvas_.editor_tool != MapEditorTool::Off && canvas_.zoom > 0) {
      const Point w = screen_to_world(canvas_, p, size);
      const double lat = world_latitude(w.y), lon = world_longitude(w.x);
      auto edit = [](MapEditAction action) {
        return msg(m::MapEdit{std::make_shared<const MapEditMsg>(MapEditMsg{std::move(action)})});
      };
      if (canvas_.editor_tool != MapEditorTool::Select) return edit(map_edit::AddVertex{lat, lon});
      if (canvas_.move_armed) return edit(map_edit::MoveTo{lat, lon});
      std::optional<std::size_t> hit;
      if (const auto id = hit_overlay_shape(canvas_, p, size)) hit = static_cast<std::size_t>(*id);
      return edit(map_edit::Select{hit});
    }
    if (!canvas_.layout) return std::nullopt;
    const MapLayout& layout = *canvas_.layout;
    const Point q = screen_to_world(canvas_, p, size);
    if (canvas_.places_only) {
      if (const auto hit = hit_place_dot(canvas_, p, size)) {
        const PlaceLabel& place = layout.placed_places[*hit];
        if (place.key.form == PlaceLabelKey::Form::Note) return msg(m::ShowPlaceRecord{place.key.text});
        return msg(m::MapEditPlace{place.name});
      }
      if (canvas_.manual_target)
        return msg(m::SetManualCoord{*canvas_.manual_target, world_latitude(q.y), world_longitude(q.x)});
      return msg(m::MapClosePanel{});
    }
    if (canvas_.manual_target)
      return msg(m::SetManualCoord{*canvas_.manual_target, world_latitude(q.y), world_longitude(q.x)});
    std::optional<std::size_t> event;
    std::optional<MapPanel> panel;
    if (clusters_shown(canvas_, size)) {
      if (const auto c = hit_cluster(canvas_, p, size))
        panel = people_in_cluster(layout.events, 42 / canvas_.zoom, *c);
    } else if (const auto hit = hit_laid_out_event(canvas_, p, size)) {
      event = hit;
    } else if (fan_more_hit(canvas_, s.hover_target, p, size.width, size.height)) {
      if (const auto group = fan_group_of_target(canvas_, s.hover_target))
        panel = people_at_place_group(layout.events, *group);
    } else if (const auto row = hit_fan_item(canvas_, s.hover_target, p, size.width, size.height)) {
      event = row->second;
    } else if (const auto group = hit_place_group(canvas_, p, size)) {
      panel = people_at_place_group(layout.events, *group);
    } else if (const auto place = nearest_place(canvas_, p, size)) {
      panel = people_at_place(canvas_, layout.places[*place]);
    }
    if (event && *event < layout.events.size()) {
      const std::string& person = layout.events[*event].person_id;
      if (!layout.routes.empty()) return msg(m::MapPin{person});
      return msg(m::GoToDetail{person});
    }
    if (panel && !panel->entries.empty()) return msg(m::MapShowPanel{std::make_shared<const MapPanel>(std::move(*panel))});
    if (!layout.routes.empty() && canvas_.pinned) return msg(m::MapPin{std::nullopt});
    return msg(m::MapClosePanel{});
  }

  // The fan stays open while the pointer is on it, near its centre or
  // inside the box of its pin and its rows grown by 10: the way from the
  // pin to any row. The rows count where they are laid out, moved in from
  // an edge as they may be.
  bool keeps_fan(const MapCanvasState& s, Point local, tk::Size size) const {
    const auto group = fan_group_of_target(canvas_, s.hover_target);
    if (!group) return false;
    const FanLayout fan = layout_fan(canvas_, *group, size.width, size.height);
    for (const FanItem& item : fan.items)
      if (fan_rect_holds(item.rect, local)) return true;
    if (fan.more_slot && fan_rect_holds(fan.more_rect, local)) return true;
    if (hit_place_group(canvas_, local, size)) return false;
    if (std::hypot(local.x - fan.centre.x, local.y - fan.centre.y) <= 44) return true;
    float left = fan.centre.x, top = fan.centre.y, right = fan.centre.x, bottom = fan.centre.y;
    auto take = [&](const tk::Rect& r) {
      left = std::min(left, r.x);
      top = std::min(top, r.y);
      right = std::max(right, r.right());
      bottom = std::max(bottom, r.bottom());
    };
    for (const FanItem& item : fan.items) take(item.rect);
    if (fan.more_slot) take(fan.more_rect);
    return local.x >= left - 10 && local.x <= right + 10 && local.y >= top - 10 && local.y <= bottom + 10;
  }

  // The hover upkeep; true when what the canvas shows changed.
  bool hover(MapCanvasState& s, tk::Rect bounds, tk::Cursor cursor,
             std::optional<std::optional<std::size_t>>& hit_under) const {
    const tk::Size size = bounds.size();
    const auto at = cursor.position_over(bounds);
    std::optional<Point> local;
    if (at) local = Point{at->x - bounds.x, at->y - bounds.y};
    // The event under the cursor: the hover gate's answer (none outside the
    // canvas and in cluster mode), also in places-only mode for the pick.
    // While the camera moves on its own the pins pass under a resting
    // pointer: nothing is hovered, no fan opens and no trail is lit.
    const bool passing = canvas_.camera_moving;
    const std::optional<std::size_t> under =
        passing ? std::nullopt : hover_target_unless_clustered(canvas_, cursor, bounds);
    // Inside the canvas and out of cluster mode that answer is the hit test's.
    if (at && !passing && !clusters_shown(canvas_, size)) hit_under = under;
    std::optional<std::size_t> hovered;
    if (!canvas_.places_only) hovered = under;
    std::optional<MapPlaceKey> target;
    if (local && !passing && canvas_.place_grouping) {
      if (s.hover_target && keeps_fan(s, *local, size)) {
        target = s.hover_target;
      } else if (const auto group = hit_place_group(canvas_, *local, size);
                 group && fan_entries(*group, canvas_.layout->events, canvas_.fan_per_event).size() >= 2) {
        target = group->key;
      }
    }
    std::optional<std::string> lit = pick_highlighted_person(canvas_, target, bounds, cursor, under);
    bool changed = hovered != s.hovered_event || target != s.hover_target;
    s.hovered_event = hovered;
    s.hover_target = std::move(target);
    if (lit != s.highlighted) {
      s.highlighted = std::move(lit);
      canvas_.cache->strokes.clear();
      changed = true;
    }
    return changed;
  }

  MapCanvas canvas_;
};

}  // namespace

std::shared_ptr<const tk::canvas::Program> map_canvas_program(MapCanvas canvas) {
  return std::make_shared<MapCanvasProgram>(std::move(canvas));
}

}  // namespace corvane::ui
