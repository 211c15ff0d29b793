/*
 * Turns the events of a crowded map into bubbles and into the lists of people behind them. A count
 * of the events in view decides whether bubbles are used; current events are then binned into
 * square cells, and bubbles too close on screen are merged, with the result kept in the canvas's
 * cache. A hit test finds a bubble again, and its list of cells leads back to its events, which
 * are grouped into panel entries by person. Binning and lookup must therefore use the same cell
 * size. Positions and cells are in world units, radii and gaps in pixels, so the zoom converts
 * between them.
 */
#include "gui/views/map/clustering.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "gui/views/map/event_spots.hpp"
#include "gui/views/map/geometry.hpp"
#include "gui/views/map/render/paths.hpp"
#include "gui/views/map/reveal.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/kind_labels.hpp"
#include "reports/english_names.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// The smallest cell side in use. Zero, negative and NaN sizes are raised to it before a coordinate
// is divided by them.
constexpr float kClusterEpsilon = std::numeric_limits<float>::epsilon();

// Binning and the panel lookups both go through this function: a bubble's stored cells match its
// events only when the same `cell` is passed each time.
OccupancyCell cluster_cell_of(float x, float y, float cell) {
  return {saturating_round(x / cell, 1), saturating_round(y / cell, 1)};
}

bool cluster_before(const PointCluster& a, const PointCluster& b) {
  const auto ax = map_float_order(a.x), bx = map_float_order(b.x);
  if (ax != bx) return ax < bx;
  return map_float_order(a.y) < map_float_order(b.y);
}

ClusterMember cluster_member_of(const LaidOutEvent& e) {
  return {e.person_id, e.person_name, e.event_type, e.year, e.kind};
}

// Kinds above 32 are read as 32, so a byte such as 200 is cut down before it is cast to the enum.
std::string_view cluster_kind_english(std::uint8_t kind) {
  return event_kind_english_name(static_cast<EventKind>(std::min<std::uint8_t>(kind, 32)));
}

// An event's own type text replaces the general label for kind Other alone; a type that is absent
// or blank after trimming falls back to the label.
std::string cluster_entry_label(std::uint8_t kind, const std::optional<std::string>& type) {
  const auto k = static_cast<EventKind>(std::min<std::uint8_t>(kind, 32));
  if (k == EventKind::Other && type) {
    const std::string_view own = text::trim(*type);
    if (!own.empty()) return std::string(own);
  }
  return lookup_text(event_kind_label_key(k));
}

}  // namespace

bool clusters_shown(const MapCanvas& canvas, tk::Size size) {
  // The order of these tests matters: place grouping wins over forced clusters, and forced
  // clusters hold even without a layout or with routes.
  if (canvas.place_grouping) return false;
  if (canvas.forced_clusters) return true;
  if (!canvas.layout || !canvas.layout->routes.empty() || !(canvas.zoom > 0)) return false;
  // What the count depends on; a NaN pan never matches, so it is counted afresh.
  std::uint64_t key = 1469598103934665603ull;
  auto mix = [&key](std::uint64_t v) { key = (key ^ v) * 1099511628211ull; };
  for (float f : {canvas.pan.x, canvas.pan.y, canvas.zoom, size.width, size.height}) mix(std::bit_cast<std::uint32_t>(f));
  mix(canvas.cluster_threshold);
  const bool stable = canvas.pan.x == canvas.pan.x && canvas.pan.y == canvas.pan.y;
  MapRenderCache* memo = canvas.cache.get();
  // The layout is compared on its own because the key covers just the pan, zoom, size and
  // threshold.
  if (stable && memo && memo->crowded && memo->crowded_layout == canvas.layout && memo->crowded->first == key)
    return memo->crowded->second;
  // Counted over the events' packed positions.
  std::uint64_t count = 0;
  bool crowded = false;
  const std::uint64_t threshold = canvas.cluster_threshold;
  // The margin is given in world units: 3.5 pixels at zoom 2 are 1.75 units.
  for_events_within(canvas, visible_world_rect(canvas, size), 3.5f / canvas.zoom, [&](std::size_t) {
    // The limit itself is not yet crowded: with a threshold of 30, the 31st event turns it on.
    if (++count > threshold) crowded = true;
  });
  if (stable && memo) {
    memo->crowded_layout = canvas.layout;
    memo->crowded = std::pair{key, crowded};
  }
  return crowded;
}

std::vector<PointCluster> build_point_clusters(const std::vector<LaidOutEvent>& events, float cell) {
  // Written as a negated test so that a NaN size is caught too.
  if (!(cell >= kClusterEpsilon)) cell = kClusterEpsilon;
  struct Sum {
    std::uint64_t count = 0;
    double x = 0, y = 0;
  };
  std::unordered_map<OccupancyCell, Sum, OccupancyCellHash> cells;
  for (const LaidOutEvent& e : events) {
    if (!e.current) continue;
    Sum& s = cells[cluster_cell_of(e.place_x, e.place_y, cell)];
    ++s.count;
    s.x += e.place_x;
    s.y += e.place_y;
  }
  std::vector<PointCluster> out;
  out.reserve(cells.size());
  // A cell exists only once an event was added to it, so the count divided by is at least 1. The
  // map's iteration order is unspecified; the sort below gives the result its order.
  for (const auto& [key, s] : cells)
    out.push_back({s.count, static_cast<float>(s.x / static_cast<double>(s.count)),
                   static_cast<float>(s.y / static_cast<double>(s.count)), {key}});
  std::stable_sort(out.begin(), out.end(), cluster_before);
  return out;
}

std::vector<PointCluster> separate_point_clusters(std::vector<PointCluster> clusters, float zoom) {
  if (!(zoom > 0) || clusters.size() < 2) return clusters;
  // Two bubbles can only touch within twice the largest radius and the gap:
  // a grid of that side finds every candidate among the nine cells round one.
  constexpr float kGap = 2;
  // The radius is capped at 22, so the side is 2 * 22 + 2 = 46 pixels, or 23 world units at zoom
  // 2. If the cap grows, this side follows it.
  const float side = (2 * cluster_radius(std::numeric_limits<std::uint32_t>::max()) + kGap) / zoom;
  // A merge moves a bubble and grows it, which may make it touch another:
  // passes repeat until one merges nothing (a few at most in practice).
  for (int pass = 0; pass < 16; ++pass) {
    // Indices are sorted instead of the bubbles, and equal counts keep their incoming order, so
    // the same input merges the same way.
    std::vector<std::size_t> order(clusters.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The largest bubbles stay where they are and take in their neighbours.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return clusters[a].count > clusters[b].count; });
    struct Kept {
      PointCluster c;
      double sx = 0, sy = 0;  // count-weighted sums of the positions
    };
    std::vector<Kept> kept;
    std::unordered_map<OccupancyCell, std::vector<std::size_t>, OccupancyCellHash> grid;
    bool merged = false;
    for (const std::size_t i : order) {
      PointCluster& c = clusters[i];
      const OccupancyCell at = cluster_cell_of(c.x, c.y, side);
      std::optional<std::size_t> into;
      float nearest = std::numeric_limits<float>::infinity();
      for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
          const auto found = grid.find({at.first + dx, at.second + dy});
          if (found == grid.end()) continue;
          for (const std::size_t k : found->second) {
            const PointCluster& o = kept[k].c;
            const float d = std::hypot(o.x - c.x, o.y - c.y) * zoom;
            // Distance and radii are compared in pixels. Counts 1 and 4 have radii 8 and 11, so
            // they merge when less than 21 pixels apart. Among several candidates the nearest
            // takes the bubble in.
            if (d < cluster_radius(o.count) + cluster_radius(c.count) + kGap && d < nearest) {
              nearest = d;
              into = k;
            }
          }
        }
      if (!into) {
        // The index is noted before the push below, when the size is still the new bubble's
        // position. The entry stays in this cell even if later merges move the bubble; the next
        // pass builds a fresh grid from the moved positions.
        grid[at].push_back(kept.size());
        const double n = static_cast<double>(c.count);
        kept.push_back({std::move(c), 0, 0});
        kept.back().sx = kept.back().c.x * n;
        kept.back().sy = kept.back().c.y * n;
        continue;
      }
      merged = true;
      Kept& k = kept[*into];
      const double n = static_cast<double>(c.count);
      k.sx += c.x * n;
      k.sy += c.y * n;
      // The count must grow before the means are taken. A bubble of 3 at x = 10 taking in 1 at x =
      // 14 has sx = 30 + 14 = 44 and lands at 44 / 4 = 11.
      k.c.count += c.count;
      k.c.x = static_cast<float>(k.sx / static_cast<double>(k.c.count));
      k.c.y = static_cast<float>(k.sy / static_cast<double>(k.c.count));
      // Without the joined cells the panel would miss the people of the bubble taken in.
      k.c.cells.insert(k.c.cells.end(), c.cells.begin(), c.cells.end());
    }
    clusters.clear();
    for (Kept& k : kept) clusters.push_back(std::move(k.c));
    if (!merged) break;
  }
  // The passes leave the bubbles ordered by count, so the promised order by position is restored
  // here.
  std::stable_sort(clusters.begin(), clusters.end(), cluster_before);
  return clusters;
}

std::vector<PointCluster> map_point_clusters(const MapCanvas& canvas) {
  if (!canvas.layout || !(canvas.zoom > 0)) return {};
  // The bubbles, the names beside them and the base map's names under them
  // each ask, frame after frame of a pan: made once per layout and zoom.
  MapRenderCache* memo = canvas.cache.get();
  // The pan is not compared: bubbles lie in world units, and moving the view does not change them.
  if (memo && memo->clusters && memo->clusters_layout == canvas.layout && memo->clusters_zoom == canvas.zoom)
    return *memo->clusters;
  // 42 pixels become 21 world units at zoom 2. A panel for one of these bubbles needs this same
  // cell size.
  std::vector<PointCluster> out =
      separate_point_clusters(build_point_clusters(canvas.layout->events, 42 / canvas.zoom), canvas.zoom);
  if (memo) {
    memo->clusters_layout = canvas.layout;
    memo->clusters_zoom = canvas.zoom;
    memo->clusters = std::make_shared<const std::vector<PointCluster>>(out);
  }
  return out;
}

float cluster_radius(std::uint64_t count) {
  // One event gives radius 8 and sixteen give 17; from 33 events on the cap of 22 holds.
  return std::min(3 * std::sqrt(static_cast<float>(count)) + 5, 22.0f);
}

std::optional<PointCluster> hit_cluster(const MapCanvas& canvas, tk::Point p, tk::Size size) {
  if (!canvas.layout || !(canvas.zoom > 0)) return std::nullopt;
  const tk::Point q = screen_to_world(canvas, p, size);
  std::optional<PointCluster> best;
  float best_d = std::numeric_limits<float>::infinity();
  for (const PointCluster& c : map_point_clusters(canvas)) {
    const float d = std::hypot(q.x - c.x, q.y - c.y);
    // The rim counts as a hit. Where bubbles are equally near, the earlier in the list stays.
    if (d <= cluster_radius(c.count) / canvas.zoom && d < best_d) {
      best = c;
      best_d = d;
    }
  }
  return best;
}

std::vector<PanelEntry> group_people_by_person(const std::vector<ClusterMember>& members) {
  struct Line {
    std::int32_t year;
    std::uint8_t kind;
    std::optional<std::string> type;
  };
  struct Person {
    std::string id, name;
    std::vector<Line> lines;
  };
  std::vector<Person> persons;
  // Maps a person's id to a position in `persons`; positions stay valid when the vector grows,
  // where pointers would not. The name is taken from the person's first member.
  std::unordered_map<std::string, std::size_t> index;
  for (const ClusterMember& m : members) {
    auto [it, fresh] = index.try_emplace(m.person_id, persons.size());
    if (fresh) persons.push_back({m.person_id, m.name, {}});
    persons[it->second].lines.push_back({m.year, m.kind, m.event_type});
  }
  std::vector<PanelEntry> out;
  out.reserve(persons.size());
  for (Person& p : persons) {
    std::stable_sort(p.lines.begin(), p.lines.end(), [](const Line& a, const Line& b) {
      if (a.year != b.year) return a.year < b.year;
      // Kinds are ordered by their English names, not by the labels shown, so the order does not
      // follow the interface language.
      const std::string_view ka = cluster_kind_english(a.kind), kb = cluster_kind_english(b.kind);
      if (ka != kb) return ka < kb;
      return a.type < b.type;  // an absent type first, then byte order
    });
    std::string detail;
    const Line* prev = nullptr;
    for (const Line& l : p.lines) {
      // Compares with the last line printed, so it relies on the sort above to bring repeats
      // together: two identical births in 1850 appear once.
      if (prev && prev->year == l.year && prev->kind == l.kind && prev->type == l.type) continue;
      if (!detail.empty()) detail += " \xc2\xb7 ";
      detail += fmt::format("{} {}", cluster_entry_label(l.kind, l.type), l.year);
      prev = &l;
    }
    out.push_back({p.id, p.name, std::move(detail)});
  }
  // People of the same name are ordered by id, which is unique here, so their order does not
  // depend on the events' order.
  std::stable_sort(out.begin(), out.end(), [](const PanelEntry& a, const PanelEntry& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.person_id < b.person_id;
  });
  return out;
}

MapPanel people_in_cluster_cell(const std::vector<LaidOutEvent>& events, float cell, float x, float y) {
  if (!(cell >= kClusterEpsilon)) cell = kClusterEpsilon;
  const OccupancyCell target = cluster_cell_of(x, y, cell);
  std::vector<ClusterMember> members;
  for (const LaidOutEvent& e : events)
    if (e.current && cluster_cell_of(e.place_x, e.place_y, cell) == target) members.push_back(cluster_member_of(e));
  MapPanel panel;
  panel.entries = group_people_by_person(members);
  // Persons are counted, not events: one person with three events gives their name as the title,
  // while none or several give the plural text.
  panel.title = panel.entries.size() == 1 ? panel.entries[0].name
                                          : lookup_plural_text("map.people_here", panel.entries.size());
  return panel;
}

// `cell` must be the size the bubble was binned with, or its stored cells name other parts of the
// map.
MapPanel people_in_cluster(const std::vector<LaidOutEvent>& events, float cell, const PointCluster& cluster) {
  if (!(cell >= kClusterEpsilon)) cell = kClusterEpsilon;
  const std::unordered_set<OccupancyCell, OccupancyCellHash> cells(cluster.cells.begin(), cluster.cells.end());
  std::vector<ClusterMember> members;
  for (const LaidOutEvent& e : events)
    if (e.current && cells.contains(cluster_cell_of(e.place_x, e.place_y, cell))) members.push_back(cluster_member_of(e));
  MapPanel panel;
  panel.entries = group_people_by_person(members);
  panel.title = panel.entries.size() == 1 ? panel.entries[0].name
                                          : lookup_plural_text("map.people_here", panel.entries.size());
  return panel;
}

MapPanel people_at_place_group(const std::vector<LaidOutEvent>& events, const MapPlaceGroup& group) {
  std::vector<ClusterMember> members;
  members.reserve(group.events.size());
  // Indices past the end of `events` are skipped. Unlike the cluster panels, this takes the
  // group's events whether or not they are current.
  for (std::size_t i : group.events)
    if (i < events.size()) members.push_back(cluster_member_of(events[i]));
  return {group.label, group.key, group_people_by_person(members)};
}

MapPanel people_at_place(const MapCanvas& canvas, const PlaceTally& place) {
  if (canvas.layout) {
    const auto groups = current_place_groups(canvas);
    for (const MapPlaceGroup& g : *groups)
      if (g.key == place.key) return people_at_place_group(canvas.layout->events, g);
  }
  // Without a layout or a group of the same key, the panel still names the place but lists nobody.
  return {place.label, place.key, {}};
}

}  // namespace corvane::ui
