#include "gui/views/map/density.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "gui/views/map/clustering.hpp"
#include "gui/views/map/event_spots.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/render/caption.hpp"
#include "gui/views/map/render/fan.hpp"
#include "gui/views/map/render/links.hpp"
#include "gui/views/map/render/paths.hpp"
#include "gui/views/map/render/pins.hpp"
#include "gui/views/map/reveal.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

namespace {

constexpr tk::Color kDensityPlaceText{0.15f, 0.20f, 0.42f, 1};
constexpr tk::Color kDensityBox{1.0f, 0.99f, 0.965f, 0.94f};
constexpr tk::Color kDensityText{0.14f, 0.12f, 0.10f, 1};
constexpr tk::Color kDensityLeader{0.66f, 0.60f, 0.51f, 0.50f};

// Calls f for every cell the rectangle covers, column by column; stops when f says so.
template <class F>
void density_cells_of(const tk::Rect& r, F f) {
  const std::int32_t c0 = occupancy_cell(r.x), c1 = occupancy_cell(r.x + r.width);
  const std::int32_t r0 = occupancy_cell(r.y), r1 = occupancy_cell(r.y + r.height);
  for (std::int64_t c = c0; c <= c1; ++c)
    for (std::int64_t w = r0; w <= r1; ++w)
      if (!f(OccupancyGrid::CellKey{static_cast<std::int32_t>(c), static_cast<std::int32_t>(w)})) return;
}

// One place name as drawn: its text, world position and width.
struct DensityName {
  std::string text;
  float x = 0, y = 0;
  float width = 0;
  tk::Rect box;  // where it is drawn, in frame pixels
};

// A place name's width as drawn: the character estimate, or the measured
// text where it is wider (wide letters, capitals and digits run past the
// estimate, and two names side by side would run into each other).
float density_text_width(const std::string& text, float size) {
  const float estimate = map_text_chars(text) * size * 0.55f;
  return std::max(estimate, tk::measure_line(text, tk::Font{}, size, tk::LineHeight::factor(1.2f)).width);
}

// The boxes a place name may take, the first free one kept: under its
// place (where it is read first), above it, right and left of it, then
// the same a step and two further out (past a neighbour's pin or a bubble).
std::vector<tk::Rect> density_name_sides(const DensityName& n, float z) {
  const float x = n.x * z, y = n.y * z, w = n.width;
  std::vector<tk::Rect> out;
  for (const float gap : {6.0f, 14.0f, 24.0f}) {
    out.emplace_back(x - w / 2, y + gap, w, 15);
    out.emplace_back(x - w / 2, y - gap - 15, w, 15);
    out.emplace_back(x + gap + 1, y - 7.5f, w, 15);
    out.emplace_back(x - gap - 1 - w, y - 7.5f, w, 15);
  }
  return out;
}

// A name or label that an edge of the canvas would cut is left out, as one
// with no room is.
bool density_on_canvas(const std::optional<tk::Rect>& edges, const tk::Rect& box) {
  return !edges || (box.x >= edges->x && box.y >= edges->y && box.right() <= edges->right() &&
                    box.bottom() <= edges->bottom());
}

// The names drawn: those of the places in view (or near it) that cover no
// name kept before them, the most visited place first, equal counts (and
// the approximate labels, after the places) in list order. A name that
// would print over another is left out rather than drawn into a blot.
std::vector<DensityName> density_place_names(const MapPaintContext& ctx) {
  const MapCanvas& canvas = ctx.canvas;
  const MapLayout& layout = *canvas.layout;
  std::vector<DensityName> out;
  if (!canvas.place_names || canvas.places_only) return out;
  const float margin = 300 / canvas.zoom;
  std::vector<std::pair<DensityName, std::uint64_t>> candidates;
  if (canvas.place_name_mode != 2)
    for (const PlaceTally& p : layout.places) {
      if (layout.approximate && layout.approximate->contains(p.key)) continue;
      if (!map_within(ctx.view, margin, p.x, p.y) || !place_label_revealed(canvas, p.key)) continue;
      candidates.push_back(
          {{canvas.place_name_mode != 0 && p.historical_name ? *p.historical_name : p.short_label, p.x, p.y, 0, {}},
           p.count});
    }
  for (const ApproximateLabel& a : layout.approximate_labels) {
    if (!map_within(ctx.view, margin, a.x, a.y) || !place_label_revealed(canvas, a.key)) continue;
    candidates.push_back({{a.text, a.x, a.y, 0, {}}, 0});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  const float z = canvas.zoom;
  const std::optional<tk::Rect> edges = map_canvas_edges(ctx);
  OccupancyGrid kept;
  // What is drawn over the names takes its room first.
  OccupancyGrid marks;
  if (!candidates.empty())
    for (const tk::Rect& r : map_marks_over_names(ctx)) occupy(marks, r);
  for (auto& [name, count] : candidates) {
    name.width = density_text_width(name.text, 11);
    for (const tk::Rect& box : density_name_sides(name, z)) {
      if (!density_on_canvas(edges, box)) continue;
      // Two pixels apart at least, so that neighbours do not touch.
      const tk::Rect apart(box.x - 2, box.y - 1, box.width + 4, box.height + 2);
      if (first_overlap(kept, apart) || first_overlap(marks, box)) continue;
      occupy(kept, box);
      name.box = box;
      out.push_back(std::move(name));
      break;
    }
  }
  return out;
}

}  // namespace

std::int32_t occupancy_cell(float c) { return map_floor_i32(c / 64); }

void occupy(OccupancyGrid& grid, const tk::Rect& r) {
  const std::size_t index = grid.rects.size();
  grid.rects.push_back(r);
  density_cells_of(r, [&](OccupancyGrid::CellKey cell) {
    grid.cells[cell].push_back(index);
    return true;
  });
}

bool labels_overlap(const tk::Rect& a, const tk::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::optional<tk::Rect> first_overlap_in_cell(const OccupancyGrid& grid, OccupancyGrid::CellKey cell,
                                              const tk::Rect& query) {
  const auto it = grid.cells.find(cell);
  if (it == grid.cells.end()) return std::nullopt;
  for (std::size_t i : it->second)
    if (labels_overlap(query, grid.rects[i])) return grid.rects[i];
  return std::nullopt;
}

std::optional<tk::Rect> lowest_overlap_in_cell(const OccupancyGrid& grid, OccupancyGrid::CellKey cell,
                                               const tk::Rect& query, std::optional<tk::Rect> running) {
  const auto it = grid.cells.find(cell);
  if (it == grid.cells.end()) return running;
  for (std::size_t i : it->second) {
    const tk::Rect& o = grid.rects[i];
    if (!labels_overlap(query, o)) continue;
    if (running && map_float_order(running->y + running->height) > map_float_order(o.y + o.height)) continue;
    running = o;
  }
  return running;
}

std::optional<tk::Rect> first_overlap(const OccupancyGrid& grid, const tk::Rect& query) {
  std::optional<tk::Rect> hit;
  density_cells_of(query, [&](OccupancyGrid::CellKey cell) {
    hit = first_overlap_in_cell(grid, cell, query);
    return !hit;
  });
  return hit;
}

std::optional<tk::Rect> lowest_overlap(const OccupancyGrid& grid, const tk::Rect& query) {
  std::optional<tk::Rect> running;
  density_cells_of(query, [&](OccupancyGrid::CellKey cell) {
    running = lowest_overlap_in_cell(grid, cell, query, running);
    return true;
  });
  return running;
}

std::uint64_t label_fnv1a(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::vector<std::size_t> newest_first(const std::vector<LabelCandidate>& candidates) {
  std::vector<std::size_t> order(candidates.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (candidates[a].recency != candidates[b].recency) return candidates[a].recency > candidates[b].recency;
    return a > b;
  });
  return order;
}

std::vector<std::size_t> label_priority(const std::vector<LabelCandidate>& candidates) {
  std::vector<std::uint64_t> hash(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) hash[i] = label_fnv1a(candidates[i].text);
  std::vector<std::size_t> order(candidates.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const LabelCandidate& x = candidates[a];
    const LabelCandidate& y = candidates[b];
    if (x.hovered != y.hovered) return x.hovered;
    if (x.hovered) {
      const auto ax = map_float_order(x.anchor_y), ay = map_float_order(y.anchor_y);
      if (ax != ay) return ax < ay;
      return false;
    }
    if (hash[a] != hash[b]) return hash[a] < hash[b];
    if (x.text != y.text) return x.text < y.text;
    return a < b;
  });
  return order;
}

std::vector<tk::Rect> map_marks_over_names(const MapPaintContext& ctx) {
  const MapCanvas& canvas = ctx.canvas;
  std::vector<tk::Rect> out;
  if (!canvas.layout || !(canvas.zoom > 0) || canvas.places_only) return out;
  const MapLayout& layout = *canvas.layout;
  const float z = canvas.zoom;
  const float margin = 300 / z;
  if (ctx.clusters) {
    for (const PointCluster& c : map_point_clusters(canvas)) {
      if (!map_within(ctx.view, margin, c.x, c.y)) continue;
      // The circle's box and its white rim.
      const float r = cluster_radius(c.count) + 1;
      out.emplace_back(c.x * z - r, c.y * z - r, 2 * r, 2 * r);
    }
    return out;
  }
  if (canvas.place_grouping) {
    const std::optional<tk::Rect> edges = map_canvas_edges(ctx);
    for (const MapPlaceGroup& g : *current_place_groups(canvas)) {
      if (!map_within(ctx.view, margin, g.position.first, g.position.second)) continue;
      const tk::Point s{g.position.first * z, g.position.second * z};
      // The pin as the labels' placement takes it: its name, 6 below,
      // touches it and is read under it.
      out.emplace_back(s.x - 6, s.y - 6, 12, 12);
      if (g.persons.size() >= 2)
        if (const auto badge = map_badge_rect(s, g.persons.size(), edges)) out.push_back(*badge);
    }
    return out;
  }
  const bool playing = map_playing(canvas);
  for_events_within(canvas, ctx.view, 9.5f / z, [&](std::size_t i) {
    const LaidOutEvent& e = layout.events[i];
    if (playing && !event_revealed(canvas, e)) return;
    // The pin and its rim (a current one is the larger).
    const float r = (e.current ? 4.5f : 3.5f) + 1;
    out.emplace_back(e.x * z - r, e.y * z - r, 2 * r, 2 * r);
  });
  return out;
}

void draw_place_names(tk::canvas::Frame& frame, const MapPaintContext& ctx) {
  for (DensityName& n : density_place_names(ctx))
    map_text(frame, std::move(n.text), {n.box.x + n.box.width / 2, n.box.y}, 11, kDensityPlaceText,
             tk::Alignment::Center);
}

std::vector<tk::Rect> map_overlay_cover(const MapPaintContext& ctx) {
  const MapCanvas& canvas = ctx.canvas;
  std::vector<tk::Rect> out;
  if (!canvas.layout || !(canvas.zoom > 0)) return out;
  if (canvas.places_only) {
    // The places' dots and their names under them.
    const float z = canvas.zoom;
    for (const PlaceLabel& p : canvas.layout->placed_places) {
      if (!map_within(ctx.view, 9.5f / z, p.x, p.y)) continue;
      const float w = density_text_width(p.shown, 11);
      out.emplace_back(p.x * z - 6, p.y * z - 6, 12, 12);
      out.emplace_back(p.x * z - w / 2, p.y * z + 6, w, 15);
    }
  } else {
    out = map_marks_over_names(ctx);
    for (const DensityName& n : density_place_names(ctx)) out.push_back(n.box);
    if (!ctx.clusters)
      for (const PlacedLabel& l : layout_person_labels(ctx)) out.emplace_back(l.corner, l.size);
  }
  for (tk::Rect& r : out) {
    r.x += ctx.origin.x;
    r.y += ctx.origin.y;
  }
  return out;
}

std::vector<PlacedLabel> place_person_labels(tk::canvas::Frame& frame, const MapPaintContext& ctx) {
  std::vector<PlacedLabel> out = layout_person_labels(ctx);
  draw_person_labels(frame, ctx, out);
  return out;
}

std::vector<PlacedLabel> layout_person_labels(const MapPaintContext& ctx) {
  const MapCanvas& canvas = ctx.canvas;
  const MapLayout& layout = *canvas.layout;
  const float z = canvas.zoom;
  const bool routes = ctx.has_routes;
  // The gate.
  if (routes ? !canvas.route_labels
             : (!canvas.crowd_labels &&
                [&] {
                  std::uint64_t n = 0;
                  for (const LaidOutEvent& e : layout.events)
                    if (e.current && map_within(ctx.view, 9.5f / z, e.x, e.y) && ++n > 30) return true;
                  return false;
                }()))
    return {};
  const bool playing = map_playing(canvas);
  const bool shown = caption_shown(canvas);
  std::unordered_set<std::string_view> companions;
  if (ctx.highlighted && routes)
    for (const MapRoute& r : layout.routes)
      if (r.person_id == *ctx.highlighted) {
        companions.insert(r.hosted.begin(), r.hosted.end());
        break;
      }
  const auto groups = current_place_groups(canvas);
  std::unordered_set<std::size_t> group_latest;
  if (canvas.place_grouping)
    for (const MapPlaceGroup& g : *groups) group_latest.insert(g.latest);
  const std::optional<MapPlaceGroup> fan_group = fan_group_of_target(canvas, ctx.state.hover_target);
  std::optional<FanLayout> fan;
  if (fan_group) fan = layout_fan(canvas, *fan_group, ctx.size.width, ctx.size.height);
  std::unordered_set<std::size_t> fan_events;
  if (fan_group) fan_events.insert(fan_group->events.begin(), fan_group->events.end());

  std::vector<LabelCandidate> labels;
  std::vector<std::size_t> label_events;
  std::vector<std::size_t> near_view;
  for_events_within(canvas, ctx.view, 300 / z, [&](std::size_t i) { near_view.push_back(i); });
  for (const std::size_t i : near_view) {
    const LaidOutEvent& e = layout.events[i];
    if (ctx.hovered && *ctx.hovered == i) continue;
    if (playing && !event_revealed(canvas, e)) continue;
    if (fan_events.contains(i)) continue;
    if (ctx.highlighted) {
      const bool own = e.person_id == *ctx.highlighted;
      const bool companion = e.kind == static_cast<std::uint8_t>(EventKind::Birth) && companions.contains(e.person_id);
      if (!own && !companion) continue;
    } else {
      if (routes && !draw_event_matches_entries(canvas.label_all, e, layout.routes)) continue;
      if (routes && shown && draw_event_matches_entries(false, e, layout.routes) && !(canvas.key_stop && !e.is_key_stop))
        continue;
      if (canvas.place_grouping ? !group_latest.contains(i) : !e.current) continue;
    }
    // The caption and its width wait until the label is tried: most
    // candidates never are once the count is placed.
    LabelCandidate c;
    c.text = e.person_id;
    c.anchor_x = e.x * z;
    c.anchor_y = e.y * z;
    c.height = 17;
    c.recency = month_number(e.year, e.month);
    c.hovered = ctx.highlighted.has_value();
    labels.push_back(std::move(c));
    label_events.push_back(i);
  }
  if (labels.empty()) return {};

  const std::optional<tk::Rect> edges = map_canvas_edges(ctx);
  OccupancyGrid grid;
  for (const DensityName& n : density_place_names(ctx)) occupy(grid, n.box);
  if (ctx.hovered && *ctx.hovered < layout.events.size()) {
    const LaidOutEvent& e = layout.events[*ctx.hovered];
    const std::string text = draw_event_caption(e, canvas.show_ages, canvas.caption_style, layout);
    occupy(grid, tk::Rect(e.x * z + 8, e.y * z - 28, map_text_chars(text) * 12 * 0.55f + 8, 20));
  }
  if (shown && routes && !canvas.card_shown)
    if (const auto box = map_caption_obstacle(canvas))
      occupy(grid, tk::Rect(box->x - ctx.origin.x, box->y - ctx.origin.y, box->width, box->height));
  if (canvas.place_grouping)
    for (const MapPlaceGroup& g : *groups) {
      if (!map_within(ctx.view, 300 / z, g.position.first, g.position.second)) continue;
      const tk::Point s{g.position.first * z, g.position.second * z};
      occupy(grid, tk::Rect(s.x - 6, s.y - 6, 12, 12));
      if (g.persons.size() >= 2)
        if (const auto badge = map_badge_rect(s, g.persons.size(), edges)) occupy(grid, *badge);
    }
  if (fan) {
    for (const FanItem& item : fan->items)
      occupy(grid, tk::Rect(item.rect.x - ctx.origin.x, item.rect.y - ctx.origin.y, item.rect.width, item.rect.height));
    if (fan->more_slot)
      occupy(grid, tk::Rect(fan->more_rect.x - ctx.origin.x, fan->more_rect.y - ctx.origin.y, fan->more_rect.width,
                            fan->more_rect.height));
  }

  // The newest-labels limit of this kind of layout.
  std::vector<bool> dropped(labels.size(), false);
  const std::optional<std::uint64_t> limit = routes ? canvas.label_limit_routes : canvas.label_limit_plain;
  if (limit && !ctx.highlighted) {
    const std::vector<std::size_t> ranked = newest_first(labels);
    for (std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(*limit, ranked.size())); k < ranked.size(); ++k)
      dropped[ranked[k]] = true;
  }
  // The canvas's edges in frame coordinates.
  const float canvas_left = -ctx.origin.x, canvas_right = ctx.size.width - ctx.origin.x;
  std::vector<std::optional<tk::Point>> placed(labels.size());
  std::vector<std::string> texts(labels.size());
  std::uint64_t normal_placed = 0;
  for (std::size_t i : label_priority(labels)) {
    LabelCandidate& c = labels[i];
    if (dropped[i]) continue;
    if (!c.hovered && normal_placed >= canvas.label_count) continue;
    texts[i] = draw_event_caption(layout.events[label_events[i]], canvas.show_ages, canvas.caption_style, layout);
    // The box holds its text as drawn: the measured width where the
    // character estimate falls short, or the text would run over the box's
    // edge into its neighbour.
    c.width = density_text_width(texts[i], 11) + 6;
    float x = c.anchor_x + 7, y = c.anchor_y - 6 - c.height;
    // A label that would run past the canvas's right edge sits left of its
    // pin instead, where it is read whole.
    if (x + c.width > canvas_right && c.anchor_x - 7 - c.width >= canvas_left) x = c.anchor_x - 7 - c.width;
    // One that would run over the top edge hangs below its pin instead.
    if (y < -ctx.origin.y) y = c.anchor_y + 6;
    bool give_up = false;
    for (int moves = 0;; ++moves) {
      const tk::Rect test(x - 2, y - 2, c.width + 4, c.height + 4);
      const auto lowest = first_overlap(grid, test) ? lowest_overlap(grid, test) : std::nullopt;
      if (!lowest) break;
      if (!c.hovered && moves >= 6) {
        give_up = true;
        break;
      }
      if (moves >= 10000) break;
      y = std::max(lowest->y + lowest->height + 2, std::nextafter(y, std::numeric_limits<float>::infinity()));
    }
    // Still cut by an edge (a pin at the rim, or pushed down past the
    // bottom): left out, as one that found no room.
    if (give_up || !density_on_canvas(edges, tk::Rect(x, y, c.width, c.height))) continue;
    occupy(grid, tk::Rect(x, y, c.width, c.height));
    placed[i] = tk::Point{x, y};
    if (!c.hovered) ++normal_placed;
  }

  std::vector<PlacedLabel> out;
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (placed[i])
      out.push_back({std::move(texts[i]),
                     static_cast<std::uint8_t>(
                         layout.events[label_events[i]].kind == static_cast<std::uint8_t>(EventKind::Death) ? 1 : 0),
                     {labels[i].anchor_x, labels[i].anchor_y}, *placed[i], {labels[i].width, labels[i].height}});
  return out;
}

void draw_person_labels(tk::canvas::Frame& frame, const MapPaintContext& ctx, const std::vector<PlacedLabel>& out) {
  const MapCanvas& canvas = ctx.canvas;
  for (const PlacedLabel& l : out) {
    // A label hung below its pin (at the top edge) is led to from its top
    // corner once it was pushed further down.
    const bool below = l.corner.y > l.anchor.y;
    const float bottom = below ? l.corner.y : l.corner.y + l.size.height;
    if (!(bottom > l.anchor.y + (below ? 14 : 8))) continue;
    tk::Point from = l.anchor;
    // The box's bottom corner (top, below the pin) on its pin's side: the
    // left one, or the right one of a label set left of its pin.
    const float corner_x = l.corner.x < l.anchor.x ? l.corner.x + l.size.width : l.corner.x;
    if (canvas.place_grouping) {
      const float dx = corner_x - l.anchor.x, dy = bottom - l.anchor.y;
      const float d = std::max(std::hypot(dx, dy), 1.0f);
      from = {l.anchor.x + dx / d * 7, l.anchor.y + dy / d * 7};
    }
    tk::Stroke s;
    s.color = kDensityLeader;
    s.width = 0.7f;
    frame.stroke(tk::Path::line(from, {corner_x, bottom}), s);
  }
  for (const PlacedLabel& l : out) {
    const bool faint = l.flags & 1;
    tk::Color box = kDensityBox;
    if (faint) box.a = 0.658f;
    frame.fill_rectangle(l.corner, l.size, box);
    tk::Color ink = kDensityText;
    if (faint) ink.a = 0.5f;
    map_text(frame, l.text, {l.corner.x + 3, l.corner.y + 3}, 11, ink);
  }
}

}  // namespace corvane::ui
