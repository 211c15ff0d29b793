#include "gui/views/map/basemap/paint.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "gui/views/map/basemap/labels.hpp"
#include "gui/views/map/basemap/map_labels.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

namespace {

tk::Color with_alpha(tk::Color c, float a) {
  c.a = a;
  return c;
}

tk::Stroke paint_stroke(tk::Color c, float width) {
  tk::Stroke s;
  s.color = c;
  s.width = width;
  return s;
}

bool paint_path_empty(const tk::Path& p) { return p.commands().empty(); }

void fill_path(tk::canvas::Frame& f, const tk::Path& p, tk::Color c, tk::FillRule rule = tk::FillRule::NonZero) {
  if (!paint_path_empty(p)) f.fill(p, tk::Fill(tk::Background(c), rule));
}

void stroke_path(tk::canvas::Frame& f, const tk::Path& p, tk::Color c, float width) {
  if (!paint_path_empty(p)) f.stroke(p, paint_stroke(c, width));
}

void paint_graticule(tk::canvas::Frame& frame, const WorldView& v, float z) {
  const float lo_x = std::max(v.min_x, 0.0f), lo_y = std::max(v.min_y, 0.0f);
  const float hi_x = std::min(v.max_x, kWorldW), hi_y = std::min(v.max_y, kWorldH);
  if (hi_x <= lo_x || hi_y <= lo_y) return;
  const double s = z < 1.5f ? 30 : z < 3 ? 15 : z < 8 ? 5 : 1;
  tk::Path minor, major;
  const int n = static_cast<int>(std::ceil(180 / s));
  for (int k = 1 - n; k <= n - 1; ++k) {
    const float lon = static_cast<float>(k * s);
    const float x = (lon + 180.0f) / 360.0f * kWorldW;
    if (x < lo_x || x > hi_x) continue;
    (k == 0 ? major : minor).move_to({x * z, lo_y * z}).line_to({x * z, hi_y * z});
  }
  const int m = static_cast<int>(std::ceil(90 / s));
  for (int k = 1 - m; k <= m - 1; ++k) {
    const float lat = static_cast<float>(k * s);
    const float y = (90.0f - lat) / 180.0f * kWorldH;
    if (y < lo_y || y > hi_y) continue;
    (k == 0 ? major : minor).move_to({lo_x * z, y * z}).line_to({hi_x * z, y * z});
  }
  stroke_path(frame, minor, map_palette::graticule, 0.5f);
  stroke_path(frame, major, map_palette::graticule, 0.8f);
}

// The country names of a selection: its era map's own (none when no era
// map has its years), or for the built-in world the modern names.
std::span<const MapLabel> selection_names(const EraStore* eras, std::uint8_t mode, std::int32_t from,
                                          std::int32_t to, std::span<const MapLabel> modern) {
  if (mode != 1) return modern;
  if (const EraMap* era = selected_era_map(eras, mode, from, to)) return era->labels;
  return {};
}

// The country, sea, land and river names and the cities, under one
// collision test.
void paint_base_names(tk::canvas::Frame& frame, const WorldBasemap& map, const BaseLayerKey& key,
                      const WorldView& v) {
  PlacementCache uncached;
  PlacementCache& cache = map.placement_cache ? *map.placement_cache : uncached;
  const std::span<const CityLabel> cities = key.cities ? std::span<const CityLabel>(map.city_labels)
                                                       : std::span<const CityLabel>{};
  LabelList countries, features;
  if (key.country_names && map.name_cache) countries = localized_country_labels(*map.name_cache, key.language);
  if (key.names && map.local_name_cache)
    features = localized_feature_labels(*map.local_name_cache, map.local_names, key.language);
  const std::span<const MapLabel> modern = countries ? std::span<const MapLabel>(*countries) : std::span<const MapLabel>{};
  std::span<const MapLabel> feature_names = features ? std::span<const MapLabel>(*features) : std::span<const MapLabel>{};
  if (!key.rivers) {
    // The list is sorted by kind with river names last: keep what comes before them.
    const auto first_river = std::partition_point(feature_names.begin(), feature_names.end(),
                                                  [](const MapLabel& l) { return l.kind < 4; });
    feature_names = feature_names.first(static_cast<std::size_t>(first_river - feature_names.begin()));
  }
  const auto current = selection_names(key_era_store(map, key), key.era, key.from, key.to, modern);
  if (key.second_era == 2) {
    draw_map_labels(frame, cache, current, feature_names, key.zoom, v, 1.0f, 1.0f, cities, true, &key);
  } else {
    // The fading era's names keep clear of the cities too; the cities are
    // drawn once, with the current era's names.
    draw_map_labels(frame, cache, selection_names(key_era_store(map, key), key.second_era, key.second_from, key.second_to, modern),
                    feature_names, key.zoom, v, 1 - key.fade, 0.0f, cities, false, &key);
    draw_map_labels(frame, cache, current, feature_names, key.zoom, v, key.fade, 1.0f, cities, true, &key);
  }
}

}  // namespace

bool base_name_covered(const BaseLayerKey& key, const tk::Rect& box) {
  if (!key.covered) return false;
  const tk::Rect on_canvas(box.x + key.offset.x, box.y + key.offset.y, box.width, box.height);
  return std::ranges::any_of(*key.covered, [&](const tk::Rect& r) {
    return on_canvas.x < r.x + r.width && r.x < on_canvas.x + on_canvas.width && on_canvas.y < r.y + r.height &&
           r.y < on_canvas.y + on_canvas.height;
  });
}

WorldView key_world_view(const BaseLayerKey& key) {
  const float z = key.zoom;
  return {(0 - key.offset.x) / z, (0 - key.offset.y) / z, (key.size.width - key.offset.x) / z,
          (key.size.height - key.offset.y) / z};
}

namespace {

// The points of a ring x zoom that thinning keeps, in order, to `keep`
// with their index in the ring.
template <class Keep>
void thinned_ring_points(const WorldRing& ring, float zoom, float thinning, Keep&& keep) {
  if (ring.empty()) return;
  tk::Point k{ring[0].x * zoom, ring[0].y * zoom};
  keep(k, std::size_t{0});
  const std::size_t last = ring.size() - 1;
  for (std::size_t i = 1; i < ring.size(); ++i) {
    const tk::Point q{ring[i].x * zoom, ring[i].y * zoom};
    if (i == last || std::abs(q.x - k.x) >= thinning || std::abs(q.y - k.y) >= thinning) {
      keep(q, i);
      k = q;
    }
  }
}

}  // namespace

void append_ring_points(const WorldRing& ring, float zoom, float thinning, tk::Path& path) {
  bool first = true;
  thinned_ring_points(ring, zoom, thinning, [&](tk::Point p, std::size_t) {
    if (first) path.move_to(p);
    else path.line_to(p);
    first = false;
  });
}

namespace {

// Each ring of a set that is drawn: of 2 points or more, its box meeting
// the view (touching counts), at least `min_size` px across.
template <class Draw>
void each_drawn_ring(const ShapeSet& set, float zoom, const WorldView& v, float min_size, Draw&& draw) {
  const std::size_t n = std::min(set.rings.size(), set.bounds.size());
  for (std::size_t i = 0; i < n; ++i) {
    const WorldRing& ring = set.rings[i];
    if (ring.size() < 2) continue;
    const RingBox& b = set.bounds[i];
    if (v.min_x > b[2] || b[0] > v.max_x || v.min_y > b[3] || b[1] > v.max_y) continue;
    const float extent = std::max(b[2] - b[0], b[3] - b[1]);
    if (min_size > extent * zoom) continue;
    draw(ring, i);
  }
}

tk::Path build_paths_of(const ShapeSet& set, float zoom, const WorldView& v, float min_size, float thinning,
                        bool closed) {
  tk::Path path;
  each_drawn_ring(set, zoom, v, min_size, [&](const WorldRing& ring, std::size_t) {
    append_ring_points(ring, zoom, thinning, path);
    if (closed) path.close();
  });
  return path;
}

}  // namespace

tk::Path build_ring_path(const ShapeSet& set, float zoom, const WorldView& view, float min_size, float thinning) {
  return build_paths_of(set, zoom, view, min_size, thinning, true);
}

namespace {

// The points of one ring to fill, run by run (see build_fill_path): a point
// beyond a side of the box starts a run, which goes on while every point
// is beyond that same side; only its first and last point are written.
class FillRingWriter {
 public:
  FillRingWriter(tk::Path& path, float lo_x, float lo_y, float hi_x, float hi_y)
      : path_(path), lo_x_(lo_x), lo_y_(lo_y), hi_x_(hi_x), hi_y_(hi_y) {}

  void add(tk::Point p) {
    const unsigned side = (p.x < lo_x_ ? 1u : 0u) | (p.x > hi_x_ ? 2u : 0u) | (p.y < lo_y_ ? 4u : 0u) |
                          (p.y > hi_y_ ? 8u : 0u);
    if (run_ > 0 && (run_side_ & side) != 0) {
      run_side_ &= side;
      run_last_ = p;
      ++run_;
      return;
    }
    end_run();
    put(p);
    if (side != 0) {
      run_side_ = side;
      run_last_ = p;
      run_ = 1;
    }
  }
  void close() {
    end_run();
    if (started_) path_.close();
    started_ = false;
  }

 private:
  void end_run() {
    if (run_ > 1) put(run_last_);
    run_ = 0;
  }
  void put(tk::Point p) {
    if (started_) {
      path_.line_to(p);
    } else {
      path_.move_to(p);
      started_ = true;
    }
  }

  tk::Path& path_;
  float lo_x_, lo_y_, hi_x_, hi_y_;
  bool started_ = false;
  unsigned run_side_ = 0;
  std::size_t run_ = 0;
  tk::Point run_last_{};
};

// The rings of a path of moves, lines and closes, each with its extent.
struct FillRing {
  WorldRing points;
  float min_x = 0, max_x = 0, min_y = 0, max_y = 0;
};

FillRing fill_ring(WorldRing points) {
  FillRing r{std::move(points)};
  if (r.points.empty()) return r;
  r.min_x = r.max_x = r.points[0].x;
  r.min_y = r.max_y = r.points[0].y;
  for (const tk::Point& p : r.points) {
    r.min_x = std::min(r.min_x, p.x), r.max_x = std::max(r.max_x, p.x);
    r.min_y = std::min(r.min_y, p.y), r.max_y = std::max(r.max_y, p.y);
  }
  return r;
}

std::vector<FillRing> fill_rings_of(const tk::Path& path) {
  std::vector<FillRing> rings;
  WorldRing points;
  const auto flush = [&] {
    if (!points.empty()) rings.push_back(fill_ring(std::move(points)));
    points.clear();
  };
  for (const auto& c : path.commands()) {
    if (const auto* m = std::get_if<tk::Path::MoveTo>(&c)) {
      flush();
      points.push_back(m->p);
    } else if (const auto* l = std::get_if<tk::Path::LineTo>(&c)) {
      if (!points.empty()) points.push_back(l->p);
    }
  }
  flush();
  return rings;
}


void append_fill_ring(tk::Path& path, const WorldRing& ring) {
  if (ring.size() < 3) return;
  path.move_to(ring[0]);
  for (std::size_t i = 1; i < ring.size(); ++i) path.line_to(ring[i]);
  path.close();
}

}  // namespace

// A closed path filled (nonzero) in tiles of 128 x 128 device pixels. Qt's
// rasteriser keeps the cells of a row in a list it searches for every new
// cell (a coastline crossing a 1,920-pixel row a hundred times cost it ten
// times what all of its columns cost), and a tall fill costs it more per
// edge than a short one (the bench's view: 9.8 ms in 64-px columns of the
// whole height, 6.4 ms in 128-px tiles). So each tile the outline comes
// within a pixel of is filled on its own, given only its rings cut to it
// (2 px beyond each side, closed along the cut) and clipped to it; every
// point inside it is wound round as before. A tile the outline stays away
// from is wholly inside or wholly outside: a run of inside tiles down a
// column is one rectangle, the same solid pixels.
void fill_land_in_tiles(tk::canvas::Frame& frame, const tk::Path& path, tk::Color color, const BaseLayerKey& key) {
  if (paint_path_empty(path)) return;
  constexpr int kTile = 128;
  constexpr float kMargin = 2;
  const std::vector<FillRing> rings = fill_rings_of(path);
  const float w = key.size.width, h = key.size.height;
  const int bands = std::max(1, static_cast<int>(std::ceil(h / kTile)));
  const float top = -key.offset.y;
  // Per band of the column: whether the outline comes near it, and the
  // winding at its centre.
  std::vector<char> near(static_cast<std::size_t>(bands));
  std::vector<int> winding(static_cast<std::size_t>(bands));
  std::vector<FillRing> column;
  for (int left = 0; left < w; left += kTile) {
    const int right = std::min(static_cast<int>(std::ceil(w)), left + kTile);
    // The column in the frame's coordinates (the frame is translated by the
    // offset): whole device columns, so the clip cuts no pixel.
    const float x0 = static_cast<float>(left) - key.offset.x, x1 = static_cast<float>(right) - key.offset.x;
    const float lo = x0 - kMargin, hi = x1 + kMargin;
    column.clear();
    for (const FillRing& r : rings) {
      if (r.max_x < lo || r.min_x > hi) continue;
      if (r.min_x >= lo && r.max_x <= hi) column.push_back(r);
      else column.push_back(fill_ring(clip_ring_at_x(clip_ring_at_x(r.points, lo, true), hi, false)));
      if (column.back().points.size() < 3) column.pop_back();
    }
    if (column.empty()) continue;
    std::fill(near.begin(), near.end(), 0);
    std::fill(winding.begin(), winding.end(), 0);
    const float cx = (x0 + x1) / 2;
    const auto band_of = [&](float y) {
      return std::clamp(static_cast<int>(std::floor((y - top) / kTile)), 0, bands - 1);
    };
    const auto centre_of = [&](int band) {
      return top + std::min(band * kTile + kTile / 2.0f, (static_cast<float>(band * kTile) + h) / 2);
    };
    for (const FillRing& r : column) {
      const std::size_t n = r.points.size();
      for (std::size_t i = 0; i < n; ++i) {
        const tk::Point a = r.points[i], b = r.points[(i + 1) % n];
        const float ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
        if (std::max(a.x, b.x) >= x0 - 1 && std::min(a.x, b.x) <= x1 + 1 && yhi >= top - 1 && ylo <= top + h + 1)
          for (int k = band_of(ylo - 1), last = band_of(yhi + 1); k <= last; ++k) near[static_cast<std::size_t>(k)] = 1;
        // Crossings of the line through each band's centre left of the
        // column's centre.
        if (ylo == yhi || yhi < top || ylo > top + h) continue;
        for (int k = band_of(ylo), last = band_of(yhi); k <= last; ++k) {
          const float cy = centre_of(k);
          if ((a.y > cy) == (b.y > cy)) continue;
          const float x = a.x + (b.x - a.x) * ((cy - a.y) / (b.y - a.y));
          if (x < cx) winding[static_cast<std::size_t>(k)] += b.y > a.y ? 1 : -1;
        }
      }
    }
    int run = -1;  // the first band of a run of inside bands
    const auto band_top = [&](int band) { return top + static_cast<float>(band * kTile); };
    const auto band_bottom = [&](int band) { return band + 1 == bands ? top + h : band_top(band + 1); };
    const auto end_run = [&](int band) {
      if (run < 0) return;
      frame.fill_rectangle({x0, band_top(run)}, {x1 - x0, band_bottom(band - 1) - band_top(run)}, color);
      run = -1;
    };
    for (int k = 0; k < bands; ++k) {
      const std::size_t kk = static_cast<std::size_t>(k);
      if (!near[kk]) {
        if (winding[kk] != 0 && run < 0) run = k;
        else if (winding[kk] == 0) end_run(k);
        continue;
      }
      end_run(k);
      const float y0 = band_top(k), y1 = band_bottom(k);
      const float ylo = y0 - kMargin, yhi = y1 + kMargin;
      tk::Path tile;
      for (const FillRing& r : column) {
        if (r.max_y < ylo || r.min_y > yhi) continue;
        if (r.min_y >= ylo && r.max_y <= yhi) append_fill_ring(tile, r.points);
        else append_fill_ring(tile, clip_ring_at_y(clip_ring_at_y(r.points, ylo, true), yhi, false));
      }
      if (paint_path_empty(tile)) continue;
      frame.with_clip(tk::Rect(x0, y0, x1 - x0, y1 - y0), [&](tk::canvas::Frame& f) { fill_path(f, tile, color); });
    }
    end_run(bands);
  }
}

tk::Path build_fill_path(const ShapeSet& set, float zoom, const WorldView& v, float min_size, float thinning) {
  constexpr float kMargin = 2;
  tk::Path path;
  each_drawn_ring(set, zoom, v, min_size, [&](const WorldRing& ring, std::size_t) {
    FillRingWriter out(path, v.min_x * zoom - kMargin, v.min_y * zoom - kMargin, v.max_x * zoom + kMargin,
                       v.max_y * zoom + kMargin);
    thinned_ring_points(ring, zoom, thinning, [&](tk::Point p, std::size_t) { out.add(p); });
    out.close();
  });
  return path;
}

tk::Path build_line_path(const ShapeSet& set, float zoom, const WorldView& view) {
  return build_paths_of(set, zoom, view, 0.8f, 0.7f, false);
}

tk::Path triangle_path(tk::Point a, tk::Point b, tk::Point c) {
  tk::Path p;
  p.move_to(a).line_to(b).line_to(c).close();
  return p;
}

void tangent_arc(tk::Path& path, tk::Point from, tk::Point corner, tk::Point to, float r) {
  const float ax = from.x - corner.x, ay = from.y - corner.y;
  const float bx = to.x - corner.x, by = to.y - corner.y;
  const float la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  const float cross = ax * by - ay * bx;
  if (la == 0 || lb == 0 || r == 0 || std::abs(cross) < 1e-6f * la * lb) {
    path.line_to(corner);
    return;
  }
  const float ux = ax / la, uy = ay / la, vx = bx / lb, vy = by / lb;
  const float cos_t = std::clamp(ux * vx + uy * vy, -1.0f, 1.0f);
  const float half = std::acos(cos_t) / 2;
  const float d = r / std::tan(half);
  const tk::Point t1{corner.x + ux * d, corner.y + uy * d};
  const tk::Point t2{corner.x + vx * d, corner.y + vy * d};
  float bx2 = ux + vx, by2 = uy + vy;
  const float lbis = std::hypot(bx2, by2);
  bx2 /= lbis, by2 /= lbis;
  const float dc = r / std::sin(half);
  const tk::Point c{corner.x + bx2 * dc, corner.y + by2 * dc};
  const float start = std::atan2(t1.y - c.y, t1.x - c.x);
  float sweep = std::atan2(t2.y - c.y, t2.x - c.x) - start;
  const float pi = std::numbers::pi_v<float>;
  while (sweep > pi) sweep -= 2 * pi;
  while (sweep <= -pi) sweep += 2 * pi;
  path.arc(c, r, start, start + sweep);  // joined to the current point by a line
}

tk::Path dome_path(float x, float r, float y) {
  tk::Path p;
  const tk::Point start{x - r, y};
  const tk::Point c1{x - r, y - 1.6f * r}, c2{x + r, y - 1.6f * r};
  p.move_to(start);
  tangent_arc(p, start, c1, c2, r);
  tangent_arc(p, {x, y - 1.6f * r}, c2, {x + r, y}, r);
  p.line_to({x + r, y});
  p.close();
  return p;
}

const EraMap* selected_era_map(const EraStore* eras, std::uint8_t mode, std::int32_t from, std::int32_t to) {
  if (mode != 1 || !eras) return nullptr;
  for (const EraMap& e : *eras)
    if (e.from == from && e.to == to) return &e;
  return nullptr;
}

const EraStore* key_era_store(const WorldBasemap& map, const BaseLayerKey& key) {
  return key.eras ? key.eras.get() : map.eras.get();
}

const ShapeSet& selection_land(const WorldBasemap& map, const BaseLayerKey& key, std::uint8_t mode,
                               std::int32_t from, std::int32_t to) {
  if (const EraMap* era = selected_era_map(key_era_store(map, key), mode, from, to)) return era->borders;
  return map.countries;
}

const LandOutline* selection_land_merge(const WorldBasemap& map, const BaseLayerKey& key, std::uint8_t mode,
                                        std::int32_t from, std::int32_t to) {
  if (const EraMap* era = selected_era_map(key_era_store(map, key), mode, from, to)) return era->land_outline.get();
  return map.land_outline.get();
}

const ShapeSet& selection_land_outline(const WorldBasemap& map, const BaseLayerKey& key, std::uint8_t mode,
                                       std::int32_t from, std::int32_t to) {
  const LandOutline* merged = selection_land_merge(map, key, mode, from, to);
  return merged ? merged->outline : selection_land(map, key, mode, from, to);
}

namespace {

// Whether a segment's box meets the view grown for a stroke of `width`
// (its joins included).
struct SegmentNearView {
  SegmentNearView(const WorldView& v, float zoom, float width)
      : lo_x(v.min_x * zoom - (4 * width + 1)), hi_x(v.max_x * zoom + (4 * width + 1)),
        lo_y(v.min_y * zoom - (4 * width + 1)), hi_y(v.max_y * zoom + (4 * width + 1)) {}
  bool operator()(tk::Point a, tk::Point b) const {
    return std::max(a.x, b.x) >= lo_x && std::min(a.x, b.x) <= hi_x && std::max(a.y, b.y) >= lo_y &&
           std::min(a.y, b.y) <= hi_y;
  }
  float lo_x, hi_x, lo_y, hi_y;
};

// The parts of closed rings (moves, lines, closes) near the view, for a
// stroke of `width`: a ring wholly near it is kept as it is; of one that
// leaves it only the runs of segments whose box meets the view grown by
// the stroke (joins included) are kept. Stroking a coast of thousands of
// segments off the canvas costs as much as one on it.
tk::Path strokes_near_view(const tk::Path& rings, const WorldView& v, float zoom, float width) {
  const SegmentNearView near(v, zoom, width);
  tk::Path out;
  const auto& cmds = rings.commands();
  std::size_t i = 0;
  while (i < cmds.size()) {
    const auto* move = std::get_if<tk::Path::MoveTo>(&cmds[i]);
    if (!move) {
      ++i;
      continue;
    }
    // One ring: its move, its lines, an optional close.
    std::size_t end = i + 1;
    while (end < cmds.size() && std::holds_alternative<tk::Path::LineTo>(cmds[end])) ++end;
    const bool closed = end < cmds.size() && std::holds_alternative<tk::Path::Close>(cmds[end]);
    const tk::Point start = move->p;
    bool all = true;
    tk::Point prev = start;
    for (std::size_t k = i + 1; k < end && all; ++k) {
      const tk::Point q = std::get<tk::Path::LineTo>(cmds[k]).p;
      all = near(prev, q);
      prev = q;
    }
    if (all && closed) all = near(prev, start);
    if (all) {
      out.move_to(start);
      for (std::size_t k = i + 1; k < end; ++k) out.line_to(std::get<tk::Path::LineTo>(cmds[k]).p);
      if (closed) out.close();
    } else {
      bool pen = false;
      prev = start;
      auto segment = [&](tk::Point q) {
        if (near(prev, q)) {
          if (!pen) out.move_to(prev);
          out.line_to(q);
          pen = true;
        } else {
          pen = false;
        }
        prev = q;
      };
      for (std::size_t k = i + 1; k < end; ++k) segment(std::get<tk::Path::LineTo>(cmds[k]).p);
      if (closed) segment(start);
    }
    i = closed ? end + 1 : end;
  }
  return out;
}

// The waterline segments of a land's coast, a move and a line each: those
// as_segments(strokes_near_view(build_ring_path(set, zoom, v, min_size,
// thinning), v, zoom, width)) gives, less the ones that run only along
// inner borders (`inner`, per ring and point as LandOutline keeps them),
// which the land drawn over them covers.
tk::Path coast_segments(const ShapeSet& set, const std::vector<std::vector<bool>>* inner, float zoom,
                        const WorldView& v, float min_size, float thinning, float width) {
  const SegmentNearView near(v, zoom, width);
  tk::Path out;
  each_drawn_ring(set, zoom, v, min_size, [&](const WorldRing& ring, std::size_t r) {
    const std::vector<bool>* flags =
        inner && r < inner->size() && (*inner)[r].size() == ring.size() ? &(*inner)[r] : nullptr;
    // Every edge of the ring's points [from, to) an inner border.
    const auto inner_run = [&](std::size_t from, std::size_t to) {
      if (!flags) return false;
      for (std::size_t k = from; k < to; ++k)
        if (!(*flags)[k]) return false;
      return true;
    };
    bool started = false, first_inner = false, last_inner = false;
    tk::Point first{}, prev{};
    std::size_t prev_i = 0;
    thinned_ring_points(ring, zoom, thinning, [&](tk::Point q, std::size_t i) {
      if (started) {
        const bool in = inner_run(prev_i, i);
        if (prev_i == 0) first_inner = in;
        last_inner = in;
        if (!in && near(prev, q)) out.move_to(prev).line_to(q);
      } else {
        first = q;
        started = true;
      }
      prev = q;
      prev_i = i;
    });
    // Closed back to the first point; a closing piece of no length lies
    // inland when both its neighbours do.
    const bool in = prev == first ? first_inner && last_inner : inner_run(prev_i, ring.size());
    if (!in && near(prev, first)) out.move_to(prev).line_to(first);
  });
  return out;
}

}  // namespace

tk::Color blended_over(tk::Color under, tk::Color ink, float a) {
  return {under.r + (ink.r - under.r) * a, under.g + (ink.g - under.g) * a, under.b + (ink.b - under.b) * a, 1};
}

void paint_basemap_ground(tk::canvas::Frame& frame, const WorldBasemap& map, const BaseLayerKey& key,
                          const tk::Path& land, const ReliefTileList* relief, LandFill fill) {
  const float z = key.zoom;
  const WorldView v = key_world_view(key);
  frame.fill_rectangle({-key.offset.x, -key.offset.y}, key.size, map_palette::sea);
  if (key.waterlines) {
    auto halo = [&](const ShapeSet& set, float f) {
      const tk::Path coast = strokes_near_view(build_ring_path(set, z, v, 8.0f, 4.0f), v, z, 6.0f);
      stroke_path(frame, coast, with_alpha(map_palette::waterline, 0.14f * f), 6.0f);
      stroke_path(frame, coast, with_alpha(map_palette::waterline, 0.30f * f), 1.8f);
    };
    // One halo over the flat sea: a translucent stroke there paints what an
    // opaque one of the blended colour paints (blending is linear in a
    // pixel's coverage; the thin line lies inside the wide one's full
    // band), and opaque straight segments take the painter's batch of
    // lines instead of its path stroker, which along the coasts of a
    // continent cost most of the frame. Square ends close the joints.
    const bool one_halo = key.second_era == 2 && !(key.annotations && key.overlay && !key.overlay->lands.rings.empty());
    if (one_halo) {
      // The land drawn next covers the inner borders' waterlines; with no
      // land to draw they all show.
      const LandOutline* merged =
          paint_path_empty(land) ? nullptr : selection_land_merge(map, key, key.era, key.from, key.to);
      const tk::Path coast = coast_segments(selection_land(map, key, key.era, key.from, key.to),
                                            merged ? &merged->inner_edges : nullptr, z, v, 8.0f, 4.0f, 6.0f);
      if (!paint_path_empty(coast)) {
        const tk::Color wide = blended_over(map_palette::sea, map_palette::waterline, 0.14f);
        frame.stroke(coast, paint_stroke(wide, 6.0f).with_cap(tk::LineCap::Square));
        frame.stroke(coast, paint_stroke(blended_over(wide, map_palette::waterline, 0.30f), 1.8f)
                                .with_cap(tk::LineCap::Square));
      }
    } else if (key.second_era == 2) {
      halo(selection_land(map, key, key.era, key.from, key.to), 1);
    } else {
      halo(selection_land(map, key, key.second_era, key.second_from, key.second_to), 1 - key.fade);
      halo(selection_land(map, key, key.era, key.from, key.to), key.fade);
    }
    if (key.annotations && key.overlay && !key.overlay->lands.rings.empty()) halo(key.overlay->lands, 1);
  }
  if (fill == LandFill::whole) fill_path(frame, land, map_palette::paper);
  else fill_land_in_tiles(frame, land, map_palette::paper, key);
  if (!relief) return;
  // Each tile edge lands on a whole canvas pixel (the frame is translated
  // by the key's offset): neighbours share the edge, and no column of
  // half-covered pixels, painted by both, shows as a line along it.
  const auto snap = [](float world, float zoom, float offset) { return std::round(world * zoom + offset) - offset; };
  for (const ReliefTile& t : relief->tiles) {
    const float x0 = snap(t.world.x, z, key.offset.x), x1 = snap(t.world.x + t.world.width, z, key.offset.x);
    const float y0 = snap(t.world.y, z, key.offset.y), y1 = snap(t.world.y + t.world.height, z, key.offset.y);
    if (x1 <= x0 || y1 <= y0) continue;
    // The scaled picture may reach half a pixel past its rectangle: kept
    // inside it, or the column both paint shows darker.
    const tk::Rect at(x0, y0, x1 - x0, y1 - y0);
    frame.with_clip(at, [&](tk::canvas::Frame& f) { f.draw_image(t.image, at, {}, relief->opacity); });
  }
}

void stroke_era_regions(tk::canvas::Frame& frame, const WorldBasemap& map, const EraStore* eras, float zoom,
                        const WorldView& view, std::uint8_t mode, std::int32_t from, std::int32_t to,
                        float fade_factor) {
  const EraMap* era = selected_era_map(eras, mode, from, to);
  const tk::Path regions = build_ring_path(era ? era->regions : map.regions, zoom, view, 0.8f, 0.7f);
  stroke_path(frame, regions, with_alpha(map_palette::province, 0.6f * fade_factor), 0.5f);
}

void paint_base_shapes(tk::canvas::Frame& frame, const WorldBasemap& map, const BaseLayerKey& key) {
  frame.translate(key.offset);
  const float z = key.zoom;
  const WorldView v = key_world_view(key);
  const tk::Path land_a = build_ring_path(selection_land(map, key, key.era, key.from, key.to), z, v, 0.8f, 0.7f);
  std::optional<tk::Path> land_b;
  if (key.second_era != 2)
    land_b = build_ring_path(selection_land(map, key, key.second_era, key.second_from, key.second_to), z, v, 0.8f,
                             0.7f);
  const OverlayStore* overlay = key.annotations ? key.overlay.get() : nullptr;
  std::optional<tk::Path> land_c;
  if (overlay && !overlay->lands.rings.empty()) land_c = build_ring_path(overlay->lands, z, v, 0.8f, 0.7f);
  if (!key.relief_elsewhere) paint_basemap_ground(frame, map, key, land_a, nullptr);
  if (key.lakes) {
    auto lakes = [&](const ShapeSet& set, float from_zoom) {
      if (z < from_zoom || set.rings.empty()) return;
      const tk::Path p = build_ring_path(set, z, v, 0.8f, 0.7f);
      fill_path(frame, p, map_palette::sea, tk::FillRule::EvenOdd);
      stroke_path(frame, p, map_palette::lake_shore, 0.6f);
    };
    lakes(map.lakes, 1.0f);
    lakes(map.detail_lakes, 4.0f);
  }
  if (z >= 4 && key.urban) {
    const tk::Path p = build_ring_path(map.urban_areas, z, v, 0.8f, 0.7f);
    fill_path(frame, p, map_palette::urban);
    stroke_path(frame, p, map_palette::urban_edge, 0.5f);
  }
  if (key.graticule) paint_graticule(frame, v, z);
  if (z >= 6 && key.provinces) {
    if (key.second_era == 2) {
      stroke_era_regions(frame, map, key_era_store(map, key), z, v, key.era, key.from, key.to, 1.0f);
    } else {
      stroke_era_regions(frame, map, key_era_store(map, key), z, v, key.second_era, key.second_from, key.second_to, 1 - key.fade);
      stroke_era_regions(frame, map, key_era_store(map, key), z, v, key.era, key.from, key.to, key.fade);
    }
  }
  if (land_b) {
    stroke_path(frame, *land_b, with_alpha(map_palette::border, 1 - key.fade), 0.8f);
    stroke_path(frame, land_a, with_alpha(map_palette::border, key.fade), 0.8f);
  } else {
    stroke_path(frame, land_a, map_palette::border, 0.8f);
  }
  if (land_c) {
    fill_path(frame, *land_c, map_palette::paper);
    stroke_path(frame, *land_c, map_palette::border, 0.8f);
  }
  if (z >= 4 && key.rivers) stroke_path(frame, build_line_path(map.rivers, z, v), map_palette::river, 0.8f);
  if (overlay && !overlay->rivers.rings.empty())
    stroke_path(frame, build_line_path(overlay->rivers, z, v), map_palette::river, 1.1f);
}

void paint_base_marks(tk::canvas::Frame& frame, const WorldBasemap& map, const BaseLayerKey& key) {
  frame.translate(key.offset);
  const float z = key.zoom;
  const WorldView v = key_world_view(key);
  const OverlayStore* overlay = key.annotations ? key.overlay.get() : nullptr;
  paint_base_names(frame, map, key, v);
  if (overlay) {
    if (!overlay->countries.rings.empty())
      stroke_path(frame, build_ring_path(overlay->countries, z, v, 0.8f, 0.7f), map_palette::drawn_border, 1.0f);
    if (map.placement_cache) draw_map_labels(frame, *map.placement_cache, overlay->labels, {}, z, v, 1.0f, 1.0f, {}, true, &key);
  }
  if (overlay) {
    const float wide = 300 / z;
    for (const OverlayPoi& p : overlay->pois) {
      if (!(p.pos.x >= v.min_x - wide && p.pos.x <= v.max_x + wide && p.pos.y >= v.min_y - wide &&
            p.pos.y <= v.max_y + wide))
        continue;
      paint_poi_symbol(frame, p.kind, {p.pos.x * z, p.pos.y * z}, p.name);
    }
  }
}

void paint_base_layer(tk::canvas::Frame& frame, const WorldBasemap& map, const BaseLayerKey& key) {
  frame.with_save([&](tk::canvas::Frame& f) { paint_base_shapes(f, map, key); });
  frame.with_save([&](tk::canvas::Frame& f) { paint_base_marks(f, map, key); });
}

}  // namespace corvane::ui
