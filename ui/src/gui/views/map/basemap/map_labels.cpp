#include "gui/views/map/basemap/map_labels.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

#include "gui/views/map/basemap/labels.hpp"
#include "text.hpp"

namespace corvane::ui {

std::uint64_t label_zoom_band(float zoom) {
  static constexpr float kBands[] = {0, 1.5f, 2, 3, 4, 6, 8, 12, 20, 25, 40};
  std::uint64_t n = 0;
  for (float t : kBands) n += zoom >= t;
  return n;
}

std::int32_t label_scale_step(float zoom) {
  const float v = std::floor(4 * std::log2(std::max(zoom, 0.001f)));
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::uint64_t label_list_hash(std::span<const MapLabel> labels) {
  std::uint64_t h = 14695981039346656037ull;
  auto feed = [&](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  const std::uint64_t count = labels.size();
  feed(&count, sizeof count);
  for (const MapLabel& l : labels) {
    feed(l.name.data(), l.name.size());
    const unsigned char end = 0xFF;
    feed(&end, 1);
    const std::uint32_t bits[] = {std::bit_cast<std::uint32_t>(l.pos.x), std::bit_cast<std::uint32_t>(l.pos.y),
                                  std::bit_cast<std::uint32_t>(l.angle)};
    feed(bits, sizeof bits);
    const std::uint64_t kind = l.kind;
    feed(&kind, sizeof kind);
    feed(&l.tier, 1);
  }
  return h;
}

namespace {

struct LabelBox {
  float x, y, w, h;
};

LabelBox label_box(const MapLabel& l, float zoom) {
  const float s = label_font_size(l), w = measure_label_width(l), hh = 1.3f * s;
  const float c = std::abs(std::cos(l.angle)), si = std::abs(std::sin(l.angle));
  const float ex = w * c + hh * si, ey = w * si + hh * c;
  return {l.pos.x * zoom - ex / 2, l.pos.y * zoom - ey / 2, ex, ey};
}

const MapLabel* label_at(std::span<const MapLabel> a, std::span<const MapLabel> b, std::uint32_t i) {
  if (i < a.size()) return &a[i];
  if (i - a.size() < b.size()) return &b[i - a.size()];
  return nullptr;
}

std::vector<std::uint32_t> compute_placement(std::span<const MapLabel> a, std::span<const MapLabel> b,
                                             float zoom, std::int32_t step) {
  const float snapped = std::exp2(static_cast<float>(step) / 4);
  const float zp = std::isnan(zoom) ? snapped : std::min(snapped, zoom);
  std::vector<std::uint32_t> candidates;
  const auto total = static_cast<std::uint32_t>(a.size() + b.size());
  for (std::uint32_t i = 0; i < total; ++i)
    if (label_at(a, b, i)->min_zoom <= zoom) candidates.push_back(i);
  std::stable_sort(candidates.begin(), candidates.end(), [&](std::uint32_t x, std::uint32_t y) {
    return label_order(*label_at(a, b, x), *label_at(a, b, y)) < 0;
  });
  std::vector<LabelBox> boxes;
  std::vector<std::uint32_t> placed;
  for (std::uint32_t i : candidates) {
    const LabelBox c = label_box(*label_at(a, b, i), zp);
    const bool hit = std::ranges::any_of(boxes, [&](const LabelBox& p) {
      return p.x < c.x + c.w + 2 && c.x < p.x + p.w + 2 && p.y < c.y + c.h + 2 && c.y < p.y + p.h + 2;
    });
    if (hit) continue;
    boxes.push_back(c);
    placed.push_back(i);
  }
  return placed;
}

tk::Color label_color(std::uint8_t kind) {
  switch (kind) {
    case 1:
    case 2: return {0.20f, 0.30f, 0.40f, 0.45f};
    case 3: return {0.42f, 0.36f, 0.28f, 0.60f};
    case 4: return {0.32f, 0.46f, 0.68f, 0.90f};
    default: return {0.42f, 0.36f, 0.28f, 0.75f};
  }
}

tk::canvas::Text label_text(std::string content, tk::Point at, const MapLabel& l, tk::Color color,
                            tk::Alignment ax) {
  tk::canvas::Text t;
  t.content = std::move(content);
  t.position = at;
  t.color = color;
  t.size = label_font_size(l);
  t.line_height = tk::LineHeight::factor(1.2f);
  t.font = label_font(l);
  t.align_x = ax;
  t.align_y = tk::Alignment::Center;
  return t;
}

}  // namespace

std::vector<std::uint32_t> place_map_labels(PlacementCache& cache, std::span<const MapLabel> a,
                                            std::span<const MapLabel> b, float zoom) {
  if (a.empty() && b.empty()) return {};
  const std::uint64_t band = label_zoom_band(zoom);
  const std::int32_t step = label_scale_step(zoom);
  const std::uint64_t ha = label_list_hash(a), hb = label_list_hash(b);
  std::lock_guard lock(cache.lock);
  auto& entries = cache.entries;
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (it->hash_a == ha && it->hash_b == hb && it->scale_step == step && it->zoom_band == band) {
      LabelPlacement hit = std::move(*it);
      entries.erase(it);
      entries.push_back(std::move(hit));
      return *entries.back().placed;
    }
  auto placed = std::make_shared<const std::vector<std::uint32_t>>(compute_placement(a, b, zoom, step));
  if (entries.size() >= 4) entries.erase(entries.begin());
  entries.push_back({ha, hb, band, step, placed});
  return *placed;
}

void draw_map_labels(tk::canvas::Frame& frame, PlacementCache& cache, std::span<const MapLabel> a,
                     std::span<const MapLabel> b, float zoom, const WorldView& view, float alpha_a,
                     float alpha_b, const BaseLayerKey* key) {
  for (std::uint32_t i : place_map_labels(cache, a, b, zoom)) {
    const MapLabel* l = label_at(a, b, i);
    if (!l) continue;
    const LabelBox box = label_box(*l, zoom);
    if (!(box.x >= view.min_x * zoom + 2 && box.y >= view.min_y * zoom + 2 &&
          box.x + box.w <= view.max_x * zoom - 2 && box.y + box.h <= view.max_y * zoom - 2))
      continue;
    if (key && base_name_covered(*key, tk::Rect(box.x, box.y, box.w, box.h))) continue;
    const float alpha = l->kind == 0 ? alpha_a : alpha_b;
    if (!(alpha > 0)) continue;
    tk::Color color = label_color(l->kind);
    color.a *= alpha;
    const tk::Point at{l->pos.x * zoom, l->pos.y * zoom};
    if (l->kind == 1) {
      const std::vector<float> adv = letter_advances(*l);
      float x = at.x - measure_label_width(*l) / 2;
      std::size_t pos = 0, k = 0;
      while (pos < l->name.size() && k < adv.size()) {
        const std::size_t start = pos;
        (void)text::next_char(l->name, pos);
        const std::string ch = l->name.substr(start, pos - start);
        if (ch != " ") frame.fill_text(label_text(ch, {x, at.y}, *l, color, tk::Alignment::Start));
        x += adv[k++] + kOceanLetterSpacing;
      }
    } else if (l->angle == 0) {
      frame.fill_text(label_text(l->name, at, *l, color, tk::Alignment::Center));
    } else {
      frame.push_transform();
      frame.translate({at.x, at.y});
      frame.rotate(l->angle);
      frame.fill_text(label_text(l->name, {0, 0}, *l, color, tk::Alignment::Center));
      frame.pop_transform();
    }
  }
}

}  // namespace corvane::ui
