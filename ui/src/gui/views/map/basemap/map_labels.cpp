/*
 * Chooses which country, feature and city names fit on the map at a zoom, and draws the chosen
 * ones. place_map_labels looks for a cached placement by the content of the lists and by zoom
 * range, and otherwise runs a greedy layout in which earlier names keep their room. The result is
 * a list of numbers: indices into A, then into B, then packed city slots, so it has meaning only
 * with the same lists in the same order. Drawing decodes those numbers and drops names that the
 * view cuts or the overlay covers.
 */
#include "gui/views/map/basemap/map_labels.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "gui/views/map/basemap/labels.hpp"
#include "text.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

// Counts the thresholds reached: zoom 5 passes 0, 1.5, 2, 3 and 4 and gives 5. Zooms of one band
// must let the same labels and cities through, so every min_zoom and every limit in
// city_tier_limit has to appear in kBands.
std::uint64_t label_zoom_band(float zoom) {
  static constexpr float kBands[] = {0, 1.5f, 2, 3, 4, 6, 8, 12, 20, 25, 40};
  std::uint64_t n = 0;
  for (float t : kBands) n += zoom >= t;
  return n;
}

// Four steps to each doubling of the zoom: zoom 5 gives floor(9.29) = 9. Zero and negative zooms
// count as 0.001, which gives -40. NaN and values outside the integer range are caught first,
// because converting them would be undefined.
std::int32_t label_scale_step(float zoom) {
  const float v = std::floor(4 * std::log2(std::max(zoom, 0.001f)));
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// FNV-1a over what placement reads from a label. min_zoom is not fed: in the lists of
// make_country_labels and make_feature_labels it follows from kind and tier. The course is left
// out because it matters in drawing alone.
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
    // The byte 0xFF does not occur in UTF-8, so it marks where a name ends and the numbers begin.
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

// The upright box around the turned name, centred on its position. The position scales with the
// zoom and the type does not. A name 60 wide at size 10 is 60 x 13 unturned and 13 x 60 after a
// quarter turn.
LabelBox label_box(const MapLabel& l, float zoom) {
  const float s = label_font_size(l), w = measure_label_width(l), hh = 1.3f * s;
  const float c = std::abs(std::cos(l.angle)), si = std::abs(std::sin(l.angle));
  const float ex = w * c + hh * si, ey = w * si + hh * c;
  return {l.pos.x * zoom - ex / 2, l.pos.y * zoom - ey / 2, ex, ey};
}

// A and B are numbered as one list. Null means the number is a city slot, which draw_map_labels
// uses to pass cities by.
const MapLabel* label_at(std::span<const MapLabel> a, std::span<const MapLabel> b, std::uint32_t i) {
  if (i < a.size()) return &a[i];
  if (i - a.size() < b.size()) return &b[i - a.size()];
  return nullptr;
}

// Boxes need 2 px between them: one ending at x = 10 meets one starting at 11, but not one
// starting at 12.
bool boxes_meet(const LabelBox& p, const LabelBox& c) {
  return p.x < c.x + c.w + 2 && c.x < p.x + p.w + 2 && p.y < c.y + c.h + 2 && c.y < p.y + p.h + 2;
}


// A placed city is A + B + 8 x its index in the list + how: its name's
// side (0 none, 1 right, 2 left), plus 4 where its dot keeps its room.
enum class CityPlace : std::uint32_t { none, right, left };
// With A + B = 200, the city at index 3 with its dot kept and its name on the right is 200 + 24 +
// 4 + 1 = 229. Reading back, 29 / 8 is 3, 29 % 4 is the side and 29 % 8 is at least 4, so the dot
// holds room. Sides must therefore stay below 4.
constexpr std::uint32_t kCitySlots = 8;
constexpr std::uint32_t kCityDotKept = 4;

// A city's dot and name, in canvas pixels at a zoom.
float city_dot_radius(const CityLabel& c) { return c.capital ? 2.2f : 1.5f; }
float city_text_size(const CityLabel& c) { return c.capital ? 11.0f : 10.0f; }
tk::Font city_font() { return tk::Font::named("sans-serif"); }
tk::Size city_text_extent(const CityLabel& c) {
  return tk::measure_line(c.name, city_font(), city_text_size(c), tk::LineHeight::factor(1.2f));
}
LabelBox city_dot_box(const CityLabel& c, float zoom) {
  const float r = city_dot_radius(c);
  return {c.pos.x * zoom - r, c.pos.y * zoom - r, 2 * r, 2 * r};
}
LabelBox city_name_box(const CityLabel& c, float zoom, CityPlace side, tk::Size text) {
  const float x = side == CityPlace::left ? c.pos.x * zoom - 4 - text.width : c.pos.x * zoom + 4;
  return {x, c.pos.y * zoom - text.height / 2, text.width, text.height};
}



// Goes through the names in order of rank and keeps each one whose box is free. A name that does
// not fit leaves no box behind, so a later one may take the space.
std::vector<std::uint32_t> compute_placement(std::span<const MapLabel> a, std::span<const MapLabel> b,
                                             std::span<const CityLabel> cities, float zoom, std::int32_t step) {
  // Lays out at the lowest zoom of the step, about 4.757 for zoom 5. Centred names that are apart
  // there only move further apart as the zoom grows, so one placement serves the whole step. The
  // smaller value is taken because below 0.001 the step's zoom would exceed the real one.
  const float snapped = std::exp2(static_cast<float>(step) / 4);
  const float zp = std::isnan(zoom) ? snapped : std::min(snapped, zoom);
  std::vector<std::uint32_t> candidates;
  const auto total = static_cast<std::uint32_t>(a.size() + b.size());
  for (std::uint32_t i = 0; i < total; ++i)
    if (label_at(a, b, i)->min_zoom <= zoom) candidates.push_back(i);
  // Names that label_order ranks equal keep their list order, which makes the result repeatable.
  std::stable_sort(candidates.begin(), candidates.end(), [&](std::uint32_t x, std::uint32_t y) {
    return label_order(*label_at(a, b, x), *label_at(a, b, y)) < 0;
  });
  std::vector<LabelBox> boxes;
  std::vector<std::uint32_t> placed;
  const auto free_of = [&](const LabelBox& c) {
    return std::ranges::none_of(boxes, [&](const LabelBox& p) { return boxes_meet(p, c); });
  };
  const auto place_label = [&](std::uint32_t i) {
    const LabelBox c = label_box(*label_at(a, b, i), zp);
    if (!free_of(c)) return;
    boxes.push_back(c);
    placed.push_back(i);
  };
  // Country, ocean and sea names first; then the cities, which a reader
  // looks for before a range or a river; then the land and river names.
  const auto land = std::ranges::find_if(candidates, [&](std::uint32_t i) { return label_at(a, b, i)->kind >= 3; });
  // The candidates are sorted by kind, so everything before the first kind of 3 or more is a
  // country, ocean or sea; without such a kind the last pass is empty.
  std::for_each(candidates.begin(), land, place_label);
  // Every dot first, so that no city's name covers another city; then the
  // names, right of their dots or else left.
  const std::uint8_t limit = city_tier_limit(zoom);
  std::vector<std::pair<std::uint32_t, std::size_t>> shown;  // slot, its dot's box (or none)
  constexpr std::size_t kNoBox = static_cast<std::size_t>(-1);
  for (std::uint32_t ci = 0; ci < cities.size(); ++ci) {
    if (cities[ci].tier > limit) continue;
    const LabelBox dot = city_dot_box(cities[ci], zp);
    const bool room = free_of(dot);
    // The box's index is read before the push below adds it. A city whose dot has no room stays in
    // the list, but its dot then keeps nothing else away.
    shown.emplace_back(kCitySlots * ci + (room ? kCityDotKept : 0), room ? boxes.size() : kNoBox);
    if (room) boxes.push_back(dot);
  }
  for (auto& [slot, own] : shown) {
    const CityLabel& c = cities[slot / kCitySlots];
    const tk::Size text = city_text_extent(c);
    for (CityPlace side : {CityPlace::right, CityPlace::left}) {
      const LabelBox name = city_name_box(c, zp, side, text);
      // The name sits 4 px from its own dot's centre, nearer than the gap.
      bool free = true;
      // A capital's dot reaches 2.2 px and the gap adds 2, which is more than the 4 px to the
      // name, so without skipping its own dot a capital could not be named. kNoBox matches no
      // index, so a city without a dot box is tested against all boxes.
      for (std::size_t k = 0; k < boxes.size() && free; ++k) free = k == own || !boxes_meet(boxes[k], name);
      if (!free) continue;
      boxes.push_back(name);
      // The low bits are still 0 here, so adding the side sets them. If neither side is free they
      // stay 0 and the city shows as a dot alone.
      slot += static_cast<std::uint32_t>(side);
      break;
    }
    placed.push_back(total + slot);
  }
  std::for_each(land, candidates.end(), place_label);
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

// Cities up to this tier are placed: zoom 5 lets tiers 1 to 3 through. The limits 3, 8 and 25 are
// also steps of label_zoom_band.
std::uint8_t city_tier_limit(float zoom) { return zoom < 3 ? 1 : zoom < 8 ? 3 : zoom < 25 ? 6 : 10; }

namespace {

// Being a capital changes the dot and type size, and the tier decides whether the city shows, so
// both are fed beside name and position.
std::uint64_t city_list_hash(std::span<const CityLabel> cities) {
  std::uint64_t h = 14695981039346656037ull;
  auto feed = [&](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  for (const CityLabel& c : cities) {
    feed(c.name.data(), c.name.size());
    const std::uint32_t bits[] = {std::bit_cast<std::uint32_t>(c.pos.x), std::bit_cast<std::uint32_t>(c.pos.y)};
    feed(bits, sizeof bits);
    const unsigned char marks[] = {0xFF, static_cast<unsigned char>(c.capital), c.tier};
    feed(marks, sizeof marks);
  }
  return h;
}

}  // namespace

// Hashing the lists on every call means that a changed name or position finds no old entry,
// without anyone having to clear the cache.
std::vector<std::uint32_t> place_map_labels(PlacementCache& cache, std::span<const MapLabel> a,
                                            std::span<const MapLabel> b, float zoom,
                                            std::span<const CityLabel> cities) {
  if (a.empty() && b.empty() && cities.empty()) return {};
  const std::uint64_t band = label_zoom_band(zoom);
  const std::int32_t step = label_scale_step(zoom);
  const std::uint64_t ha = label_list_hash(a);
  std::uint64_t hb = label_list_hash(b);
  // The cities placed with B count as part of it.
  if (!cities.empty()) hb = (hb ^ city_list_hash(cities)) * 1099511628211ull + 0x9E3779B97F4A7C15ull;
  // The lock also covers the layout, so two threads asking for the same placement do not both
  // compute it.
  std::lock_guard lock(cache.lock);
  auto& entries = cache.entries;
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (it->hash_a == ha && it->hash_b == hb && it->scale_step == step && it->zoom_band == band) {
      // A hit moves to the back, which keeps the entries in order of last use.
      LabelPlacement hit = std::move(*it);
      entries.erase(it);
      entries.push_back(std::move(hit));
      return *entries.back().placed;
    }
  auto placed = std::make_shared<const std::vector<std::uint32_t>>(compute_placement(a, b, cities, zoom, step));
  // At four entries the front one, unused for the longest time, makes way.
  if (entries.size() >= 4) entries.erase(entries.begin());
  entries.push_back({ha, hb, band, step, placed});
  return *placed;
}

namespace {

// The cities placed with the names: each dot inside the view (bounds
// inclusive), then its name read whole or not at all, on its placed side,
// or on the other where the view cuts it and nothing placed is there.
void draw_placed_cities(tk::canvas::Frame& frame, std::span<const std::uint32_t> placed,
                        std::span<const MapLabel> a, std::span<const MapLabel> b,
                        std::span<const CityLabel> cities, float zoom, const WorldView& v,
                        const BaseLayerKey* key) {
  const auto total = static_cast<std::uint32_t>(a.size() + b.size());
  const float snapped = std::exp2(static_cast<float>(label_scale_step(zoom)) / 4);
  // Must be the same zoom as in compute_placement, or the boxes rebuilt below would not be those
  // the placement was tested with.
  const float zp = std::isnan(zoom) ? snapped : std::min(snapped, zoom);
  std::optional<std::vector<std::pair<std::uint32_t, LabelBox>>> taken;  // made when first needed
  const auto boxes_taken = [&]() -> const std::vector<std::pair<std::uint32_t, LabelBox>>& {
    if (taken) return *taken;
    taken.emplace();
    for (std::uint32_t i : placed) {
      if (i < total) {
        taken->emplace_back(i, label_box(*label_at(a, b, i), zp));
        continue;
      }
      const std::uint32_t ci = (i - total) / kCitySlots;
      if (ci >= cities.size()) continue;
      const CityLabel& c = cities[ci];
      const auto how = static_cast<CityPlace>((i - total) % kCityDotKept);
      // A dot that found no room is left out here as well, just as it held no box during
      // placement.
      if ((i - total) % kCitySlots >= kCityDotKept) taken->emplace_back(i, city_dot_box(c, zp));
      if (how != CityPlace::none) taken->emplace_back(i, city_name_box(c, zp, how, city_text_extent(c)));
    }
    return *taken;
  };
  const auto in_view = [&](const LabelBox& box) {
    return box.x >= v.min_x * zoom && box.x + box.w <= v.max_x * zoom && box.y >= v.min_y * zoom &&
           box.y + box.h <= v.max_y * zoom;
  };
  for (std::uint32_t i : placed) {
    if (i < total) continue;
    const std::uint32_t ci = (i - total) / kCitySlots;
    if (ci >= cities.size()) continue;
    const auto how = static_cast<CityPlace>((i - total) % kCityDotKept);
    const CityLabel& c = cities[ci];
    if (!(c.pos.x >= v.min_x && c.pos.x <= v.max_x && c.pos.y >= v.min_y && c.pos.y <= v.max_y)) continue;
    const tk::Point at{c.pos.x * zoom, c.pos.y * zoom};
    // The dot is drawn before its name is looked at, so a city whose name fits nowhere still
    // shows.
    frame.fill(tk::Path::make_circle(at, city_dot_radius(c)), map_palette::city_dot);
    if (how != CityPlace::right && how != CityPlace::left) continue;
    const tk::Size text = city_text_extent(c);
    // A side under what the overlay draws (pins, bubbles, person labels) is
    // not free either.
    const auto covered = [&](CityPlace at_side) {
      if (!key) return false;
      const LabelBox box = city_name_box(c, zoom, at_side, text);
      return base_name_covered(*key, tk::Rect(box.x, box.y, box.w, box.h));
    };
    std::optional<CityPlace> side;
    if (in_view(city_name_box(c, zoom, how, text)) && !covered(how)) {
      side = how;
    } else {
      const CityPlace other = how == CityPlace::right ? CityPlace::left : CityPlace::right;
      // Compared at the layout zoom because the taken boxes are in that scale; the view and
      // overlay tests use the real zoom.
      const LabelBox there = city_name_box(c, zp, other, text);
      const bool free = std::ranges::none_of(boxes_taken(), [&](const auto& held) {
        // The city's own dot and its name on the first side carry the same number and do not block
        // the move.
        return held.first != i && boxes_meet(held.second, there);
      });
      if (free && in_view(city_name_box(c, zoom, other, text)) && !covered(other)) side = other;
    }
    if (!side) continue;
    tk::canvas::Text t;
    t.content = c.name;
    t.position = {*side == CityPlace::left ? at.x - 4 : at.x + 4, at.y};
    t.color = map_palette::city_text;
    t.size = city_text_size(c);
    t.line_height = tk::LineHeight::factor(1.2f);
    t.font = city_font();
    // On the left the text ends 4 px before the dot's centre, on the right it starts 4 px after
    // it, matching city_name_box.
    t.align_x = *side == CityPlace::left ? tk::Alignment::End : tk::Alignment::Start;
    t.align_y = tk::Alignment::Center;
    frame.fill_text(std::move(t));
  }
}

}  // namespace

void draw_map_labels(tk::canvas::Frame& frame, PlacementCache& cache, std::span<const MapLabel> a,
                     std::span<const MapLabel> b, float zoom, const WorldView& view, float alpha_a,
                     float alpha_b, std::span<const CityLabel> cities, bool draw_cities,
                     const BaseLayerKey* key) {
  const std::vector<std::uint32_t> placed = place_map_labels(cache, a, b, zoom, cities);
  // A river runs through the view in stretches that are each placed: it is
  // named once, on the first stretch drawn whole, the longest (placement
  // goes by tier).
  std::vector<std::pair<std::string_view, std::uint32_t>> rivers_named;
  for (std::uint32_t i : placed) {
    const MapLabel* l = label_at(a, b, i);
    if (!l) continue;
    const LabelBox box = label_box(*l, zoom);
    // The whole box must lie at least 2 px inside the view. The negated form also drops a box with
    // a NaN coordinate.
    if (!(box.x >= view.min_x * zoom + 2 && box.y >= view.min_y * zoom + 2 &&
          box.x + box.w <= view.max_x * zoom - 2 && box.y + box.h <= view.max_y * zoom - 2))
      continue;
    if (key && base_name_covered(*key, tk::Rect(box.x, box.y, box.w, box.h))) continue;
    const float alpha = l->kind == 0 ? alpha_a : alpha_b;
    if (!(alpha > 0)) continue;
    if (l->kind == 4 && l->course != 0) {
      // Noted after the view, overlay and alpha tests, so a stretch that is not drawn does not use
      // up the river's name. Namesakes on other courses are each named, and course 0 is not
      // checked at all.
      const std::pair<std::string_view, std::uint32_t> river{l->name, l->course};
      if (std::ranges::find(rivers_named, river) != rivers_named.end()) continue;
      rivers_named.push_back(river);
    }
    tk::Color color = label_color(l->kind);
    color.a *= alpha;
    const tk::Point at{l->pos.x * zoom, l->pos.y * zoom};
    if (l->kind == 1) {
      const std::vector<float> adv = letter_advances(*l);
      // Starts half the width to the left of the position, with the same advances and spacing that
      // measure_label_width adds up, so the spaced letters sit centred.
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
      // Moving the origin to the name's position before the turn makes the text rotate about its
      // own centre; the pop restores the frame for the next label.
      frame.translate({at.x, at.y});
      frame.rotate(l->angle);
      frame.fill_text(label_text(l->name, {0, 0}, *l, color, tk::Alignment::Center));
      frame.pop_transform();
    }
  }
  // With draw_cities off the cities have still taken part in the placement, so the other names
  // stay where they are.
  if (draw_cities && !cities.empty()) draw_placed_cities(frame, placed, a, b, cities, zoom, view, key);
}

}  // namespace corvane::ui
