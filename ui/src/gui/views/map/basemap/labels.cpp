/*
 * Turns the built-in country and feature tables into label lists in one language, and gives each
 * label the type size, font, rank and width that placing and drawing go by. A list is built under
 * its cache's lock and then shared until another language is asked for. Feature lists also carry
 * river courses, worked out once from the river lines, so that stretches of one river can be told
 * from namesakes. Widths are measured on first use and kept in the label, while an estimate made
 * for want of a measurement is not kept.
 */
#include "gui/views/map/basemap/labels.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "places/world_tables.hpp"
#include "text.hpp"

namespace corvane::ui {

// The match is exact, so a code with a region such as "pl-PL" gives 0, English. The result indexes
// the names of both tables, which must keep this order.
std::size_t label_language_index(std::string_view code) {
  if (code == "pl") return 1;
  if (code == "de") return 2;
  if (code == "fr") return 3;
  if (code == "es") return 4;
  return 0;
}

std::vector<MapLabel> make_country_labels(const std::vector<CountryLabel>& table, std::string_view language) {
  const std::size_t lang = label_language_index(language);
  std::vector<MapLabel> out(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const CountryLabel& c = table[i];
    MapLabel& l = out[i];
    l.name = c.names[lang];
    l.pos = project_point(c.position.lat, c.position.lon);
    const std::uint8_t k = c.prominence;
    // Prominence 2 gives tier 1 from zoom 0, 5 gives tier 6 from zoom 8, and 6 gives tier 10 from
    // zoom 25. These zooms are also steps of label_zoom_band, which cached placements rely on.
    if (k < 3) l.tier = 1, l.min_zoom = 0;
    else if (k == 3) l.tier = 3, l.min_zoom = 3;
    else if (k <= 5) l.tier = 6, l.min_zoom = 8;
    else l.tier = 10, l.min_zoom = 25;
  }
  return out;
}

namespace {

// Tiers past the end of a row take its last value (a sea of tier 7 shows from zoom 4), except that
// rivers from tier 9 wait for zoom 40. A new threshold must also go into kBands of
// label_zoom_band, or a placement cached below it would be reused above it.
float feature_min_zoom(std::uint8_t kind, std::uint8_t t) {
  static constexpr float kSea[] = {1.5f, 1.5f, 2, 3, 4};
  static constexpr float kLand[] = {3, 3, 4, 6, 8};
  static constexpr float kRiver[] = {6, 6, 6, 8, 8, 12, 12, 20, 20};
  switch (kind) {
    case 2: return kSea[std::min<std::uint8_t>(t, 4)];
    case 3: return kLand[std::min<std::uint8_t>(t, 4)];
    case 4: return t >= 9 ? 40.0f : kRiver[t];
    default: return 0;
  }
}

}  // namespace

std::vector<MapLabel> make_feature_labels(const std::vector<FeatureLabel>& table, std::string_view language,
                                          std::span<const std::uint32_t> courses) {
  const std::size_t lang = label_language_index(language);
  std::vector<MapLabel> out(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const FeatureLabel& f = table[i];
    MapLabel& l = out[i];
    l.name = f.names[lang];
    l.pos = project_point(f.position.lat, f.position.lon);
    // Degrees become radians with the sign turned: 90 gives about -1.571.
    l.angle = f.angle * -0.017453292f;
    switch (f.kind) {
      case FeatureKind::Ocean: l.kind = 1; break;
      case FeatureKind::Sea: l.kind = 2; break;
      case FeatureKind::River: l.kind = 4; break;
      default: l.kind = 3; break;
    }
    l.tier = f.prominence;
    l.min_zoom = feature_min_zoom(l.kind, l.tier);
    // Courses go by table row, so they are copied before the sort below moves the rows.
    if (i < courses.size()) l.course = courses[i];
  }
  std::stable_sort(out.begin(), out.end(), [](const MapLabel& a, const MapLabel& b) { return a.kind < b.kind; });
  return out;
}

// Joins the river lines into groups with a union-find over their end points, then gives each row
// of a repeated name the group of the line nearest its anchor.
std::vector<std::uint32_t> river_courses(const std::vector<FeatureLabel>& table, const std::vector<Ring>& rivers) {
  std::vector<std::uint32_t> course(table.size(), 0);
  std::map<std::string_view, std::vector<std::size_t>> by_name;
  // Grouping by the English name makes the result the same for every language, so one computation
  // can serve them all.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].kind == FeatureKind::River) by_name[table[i].names[0]].push_back(i);
  std::erase_if(by_name, [](const auto& entry) { return entry.second.size() < 2; });
  if (by_name.empty() || rivers.empty()) return course;
  // Lines whose ends lie within about a kilometre join: the data ends a
  // river's line where its lake's centre line begins, give or take a
  // rounding.
  constexpr double kJoin = 0.01;
  std::vector<std::uint32_t> parent(rivers.size());
  std::iota(parent.begin(), parent.end(), 0u);
  const auto root = [&](std::uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  const auto cell_of = [](double v) { return static_cast<std::int64_t>(std::floor(v / kJoin)); };
  const auto key = [](std::int64_t cx, std::int64_t cy) {
    return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(cy));
  };
  std::unordered_map<std::uint64_t, std::vector<std::pair<std::uint32_t, LatLon>>> ends;
  for (std::uint32_t i = 0; i < rivers.size(); ++i)
    if (!rivers[i].empty())
      for (const LatLon& p : {rivers[i].front(), rivers[i].back()}) ends[key(cell_of(p.lon), cell_of(p.lat))].emplace_back(i, p);
  for (const auto& [k, here] : ends)
    for (const auto& [i, p] : here)
      for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
          // A cell is kJoin wide, so ends within that distance lie in the same or touching cells
          // and nine look-ups find them. Longitudes 10.004 and 10.012 on one latitude fall in
          // cells 1000 and 1001, lie 0.008 apart and join.
          const auto near = ends.find(key(cell_of(p.lon) + dx, cell_of(p.lat) + dy));
          if (near == ends.end()) continue;
          for (const auto& [j, q] : near->second)
            if (std::hypot(p.lon - q.lon, p.lat - q.lat) <= kJoin) parent[root(i)] = root(j);
        }
  // The line a row's anchor lies on: the nearest, by the distance to its
  // segments in degrees; a line whose box lies farther than the nearest so
  // far is passed by.
  struct Box {
    double south, west, north, east;
  };
  // An empty line keeps the zero box, but has no points to measure and so cannot become the
  // nearest.
  std::vector<Box> boxes(rivers.size(), Box{0, 0, 0, 0});
  for (std::size_t i = 0; i < rivers.size(); ++i)
    if (!rivers[i].empty()) {
      Box& b = boxes[i];
      b = {rivers[i][0].lat, rivers[i][0].lon, rivers[i][0].lat, rivers[i][0].lon};
      for (const LatLon& p : rivers[i])
        b = {std::min(b.south, p.lat), std::min(b.west, p.lon), std::max(b.north, p.lat), std::max(b.east, p.lon)};
    }
  const auto nearest_line = [&](LatLon at) {
    double best = std::numeric_limits<double>::infinity();
    std::uint32_t line = 0;
    for (std::uint32_t i = 0; i < rivers.size(); ++i) {
      const Box& b = boxes[i];
      const double out_x = std::max({b.west - at.lon, at.lon - b.east, 0.0});
      const double out_y = std::max({b.south - at.lat, at.lat - b.north, 0.0});
      if (std::hypot(out_x, out_y) >= best) continue;
      for (std::size_t k = 0; k < rivers[i].size(); ++k) {
        // The last point is paired with itself: the line is not closed into a ring, and a line of
        // one point still gets a distance, with len 0 and t 0.
        const LatLon a = rivers[i][k], b = rivers[i][k + 1 < rivers[i].size() ? k + 1 : k];
        const double dx = b.lon - a.lon, dy = b.lat - a.lat, len = dx * dx + dy * dy;
        const double t = len > 0 ? std::clamp(((at.lon - a.lon) * dx + (at.lat - a.lat) * dy) / len, 0.0, 1.0) : 0.0;
        const double d = std::hypot(at.lon - (a.lon + t * dx), at.lat - (a.lat + t * dy));
        if (d < best) best = d, line = i;
      }
    }
    return line;
  };
  for (const auto& [name, rows] : by_name)
    for (std::size_t row : rows) course[row] = root(nearest_line(table[row].position)) + 1;
  return course;
}

namespace {

template <class Make>
LabelList cached_label_list(LabelListCache& cache, std::string_view language, Make make) {
  // The lock is held while the list is built, so a second caller waits for it instead of building
  // its own. The entry is keyed by language alone, so country and feature lists need separate
  // caches.
  std::lock_guard lock(cache.lock);
  if (cache.entry && cache.entry->first == language) return cache.entry->second;
  auto list = std::make_shared<const std::vector<MapLabel>>(make());
  cache.entry.emplace(std::string(language), list);
  return list;
}

}  // namespace

LabelList localized_country_labels(LabelListCache& cache, std::string_view language) {
  return cached_label_list(cache, language, [&] { return make_country_labels(builtin_country_labels(), language); });
}

LabelList localized_feature_labels(LabelListCache& cache, bool local_names, std::string_view language) {
  if (!local_names) return std::make_shared<const std::vector<MapLabel>>();
  return cached_label_list(cache, language, [&] {
    static const std::vector<std::uint32_t> courses = river_courses(builtin_feature_labels(), builtin_rivers());
    return make_feature_labels(builtin_feature_labels(), language, courses);
  });
}

// Rows of one river can agree in kind, tier and name; x then decides between them.
std::weak_ordering label_order(const MapLabel& a, const MapLabel& b) {
  if (auto c = a.kind <=> b.kind; c != 0) return c;
  if (auto c = a.tier <=> b.tier; c != 0) return c;
  if (auto c = a.name <=> b.name; c != 0) return c;
  return std::strong_order(a.pos.x, b.pos.x);
}

// The size depends on kind and tier alone. Both go into label_list_hash, so a cached placement is
// not reused for labels of another size.
float label_font_size(const MapLabel& l) {
  switch (l.kind) {
    case 0: return l.tier <= 1 ? 13.0f : l.tier <= 3 ? 11.5f : 10.5f;
    case 1: return 14.0f;
    case 2: return l.tier <= 1 ? 12.5f : l.tier == 2 ? 11.5f : 10.5f;
    case 3: return l.tier <= 1 ? 11.5f : 10.5f;
    default: return 10.0f;
  }
}

tk::Font label_font(const MapLabel& l) {
  switch (l.kind) {
    case 1:
    case 2: return {"Fraunces", tk::Weight::Semibold, true};
    case 3: return tk::Font::named("Inter", tk::Weight::Medium);
    default: return tk::Font::named("Inter");
  }
}

namespace {

float measured_width(std::string_view text, const MapLabel& l) {
  return tk::measure_line(text, label_font(l), label_font_size(l), tk::LineHeight::factor(1.3f)).width;
}

}  // namespace

std::vector<float> letter_advances(const MapLabel& l) {
  if (auto held = l.list_cache.get()) return *held;
  const float size = label_font_size(l);
  std::vector<float> adv;
  bool all_positive = true;
  std::size_t i = 0;
  while (i < l.name.size()) {
    const std::size_t start = i;
    (void)text::next_char(l.name, i);
    const std::string_view ch(l.name.data() + start, i - start);
    const float a = ch == " " ? 0.3f * size : measured_width(ch, l);
    all_positive = all_positive && a > 0;
    adv.push_back(a);
  }
  if (adv.empty()) return adv;
  // One width that is not positive discards them all, and nothing is kept, so the next call
  // measures again.
  if (!all_positive) return std::vector<float>(adv.size(), size);
  return l.list_cache.get_or_fill([&] { return adv; });
}

float measure_label_width(const MapLabel& l) {
  if (auto held = l.value_cache.get()) return *held;
  const float size = label_font_size(l);
  float w = 0;
  if (l.kind == 1) {
    const std::vector<float> adv = letter_advances(l);
    for (float a : adv) w += a;
    if (!adv.empty()) w += kOceanLetterSpacing * static_cast<float>(adv.size() - 1);
    // An empty list cache means the advances were the fallback; the sum is dropped so that it is
    // not kept as a measured width. Three measured letters of 10 would give 30 + 2 x 6.3 = 42.6.
    if (!(w > 0) || !l.list_cache.get()) w = 0;
  } else {
    w = measured_width(l.name, l);
  }
  if (w > 0) return l.value_cache.get_or_fill([&] { return w; });
  return size * static_cast<float>(text::char_count(l.name));
}

}  // namespace corvane::ui
