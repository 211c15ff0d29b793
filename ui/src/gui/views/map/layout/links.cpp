/*
 * Turns a month's person positions and laid events into the lines drawn between relatives, and
 * place tallies into labels for places known only approximately. Lines are built twice over: one
 * form looks persons up by id, the other runs the same rules on the dense numbers of a prepared
 * layout, so a change to one has to be made in the other. Both add descent lines first, then
 * marriages, attach the events lying at the line's ends, and finish with the same stable sort. The
 * label function is independent of the lines.
 */
#include "gui/views/map/layout/links.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <tuple>

#include "gui/views/map/layout/held.hpp"
#include "i18n/folding.hpp"

namespace corvane::ui {

namespace {

// IEEE total order of a float as a signed integer (−0 before +0, NaNs at
// the ends).
std::int32_t float_total_order_key(float v) {
  // Negative floats ascend in bit pattern as they fall in value, so their lower 31 bits are
  // flipped: −2 then maps below −1, and −0 becomes −1, just under the 0 of +0.
  const auto bits = std::bit_cast<std::int32_t>(v);
  return bits < 0 ? static_cast<std::int32_t>(bits ^ 0x7fffffff) : bits;
}

// A person at an exact point. Coordinates are held as bit patterns, so equality is bitwise: −0 and
// +0 differ, and a NaN equals itself. The person is a view, so the viewed text must outlive the
// key.
struct EventAtKey {
  std::string_view person;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  bool operator==(const EventAtKey&) const = default;
};
struct EventAtKeyHash {
  std::size_t operator()(const EventAtKey& k) const noexcept {
    return std::hash<std::string_view>{}(k.person) * 1000003u ^ (std::size_t{k.x} << 32 | k.y);
  }
};

// By their end points, in the floats' total order; equal ones keep their order.
void sort_map_links(std::vector<MapLink>& links) {
  // Comparing integer keys keeps the ordering valid even with NaN coordinates, where a plain float
  // `<` would not be a strict weak order. Stability matters for lines with identical ends: a
  // descent line stays ahead of a marriage line because it was added first.
  std::stable_sort(links.begin(), links.end(), [](const MapLink& a, const MapLink& b) {
    auto key = [](const MapLink& l) {
      return std::tuple{float_total_order_key(l.from_x), float_total_order_key(l.from_y),
                        float_total_order_key(l.to_x), float_total_order_key(l.to_y)};
    };
    return key(a) < key(b);
  });
}

}  // namespace

std::vector<MapLink> map_links(const MapGeometry& g, std::int32_t year, const PersonPositions& positions,
                               const std::vector<LaidOutEvent>& events) {
  std::unordered_map<EventAtKey, std::size_t, EventAtKeyHash> event_at;
  // The first event of a person at a point wins; try_emplace ignores later ones there.
  for (std::size_t i = 0; i < events.size(); ++i)
    event_at.try_emplace(
        EventAtKey{events[i].person_id, std::bit_cast<std::uint32_t>(events[i].x), std::bit_cast<std::uint32_t>(events[i].y)},
        i);
  auto lookup = [&](const std::string& person, std::pair<float, float> at, std::vector<std::size_t>& out) {
    auto it = event_at.find(
        EventAtKey{person, std::bit_cast<std::uint32_t>(at.first), std::bit_cast<std::uint32_t>(at.second)});
    // A position without an event adds nothing, so a link can carry fewer than two events.
    if (it != event_at.end()) out.push_back(it->second);
  };

  std::vector<MapLink> links;
  if (g.selection.lineage) {
    const auto& lineage = *g.selection.lineage;
    for (const auto& [member, parent] : lineage) {
      auto p = positions.find(member);
      if (p == positions.end()) continue;
      const std::string* candidate = &parent;
      std::optional<std::pair<float, float>> q;
      // Climbs from the parent until someone with a position is found. If A descends from B and B
      // from C, and B has no position, A is joined to C. The bound ends the climb if the lineage
      // loops back on itself.
      for (int examined = 1; examined <= 257; ++examined) {
        if (auto found = positions.find(*candidate); found != positions.end()) {
          q = found->second;
          break;
        }
        auto up = lineage.find(*candidate);
        if (up == lineage.end()) break;
        candidate = &up->second;
      }
      if (!q) continue;
      // The line runs from the ancestor to the member. The closing false marks descent; marriages
      // pass true.
      MapLink link{{}, q->first, q->second, p->second.first, p->second.second, false};
      lookup(*candidate, *q, link.events);
      lookup(member, p->second, link.events);
      links.push_back(std::move(link));
    }
  }
  for (const GeoMarriage& m : g.marriages) {
    if (m.year > year) continue;
    auto p1 = positions.find(m.p1);
    auto p2 = positions.find(m.p2);
    if (p1 == positions.end() || p2 == positions.end()) continue;
    // Events of both partners, found once and given to each line of the couple, so either half of
    // a marriage drawn through its place refers to both persons.
    std::vector<std::size_t> ends;
    lookup(m.p1, p1->second, ends);
    lookup(m.p2, p2->second, ends);
    // With a known place the couple gets two lines meeting there, otherwise one line straight from
    // partner to partner.
    if (m.place_xy) {
      links.push_back({ends, p1->second.first, p1->second.second, m.place_xy->first, m.place_xy->second, true});
      links.push_back({ends, p2->second.first, p2->second.second, m.place_xy->first, m.place_xy->second, true});
    } else {
      links.push_back({ends, p1->second.first, p1->second.second, p2->second.first, p2->second.second, true});
    }
  }
  sort_map_links(links);
  return links;
}

std::vector<MapLink> map_links(const PreparedLayout& prepared, std::int32_t year,
                               const std::vector<std::optional<std::pair<float, float>>>& positions,
                               const LayoutWalk& walk, const std::vector<LaidOutEvent>& events,
                               const std::vector<std::uint32_t>* positioned) {
  // The first of the person's kept events at the point.
  auto lookup = [&](std::uint32_t person, std::pair<float, float> at, std::vector<std::size_t>& out) {
    const std::uint32_t x = std::bit_cast<std::uint32_t>(at.first);
    const std::uint32_t y = std::bit_cast<std::uint32_t>(at.second);
    // Bitwise comparison as in the keyed form. Stopping at the first match gives the same event as
    // that form as long as a person's draws are listed in the order their events lie in `events`.
    for (const std::size_t d : prepared.persons[person].draws)
      for (std::size_t i = walk.kept_begin[d]; i < walk.kept_end[d]; ++i)
        if (std::bit_cast<std::uint32_t>(events[i].x) == x && std::bit_cast<std::uint32_t>(events[i].y) == y) {
          out.push_back(i);
          return;
        }
  };
  // The indices a link or marriage needs a position for, ascending: all,
  // or those of the positioned persons.
  auto indices = [&](const PreparedLayout::PersonLists& lists, std::size_t count) {
    std::vector<std::uint32_t> out;
    if (!positioned) {
      out.resize(count);
      for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint32_t>(i);
      return out;
    }
    // Narrowing to positioned persons loses no line, since a member or partner without a position
    // is skipped further down anyway.
    for (const std::uint32_t person : *positioned)
      out.insert(out.end(), lists.items.begin() + lists.begin[person], lists.items.begin() + lists.begin[person + 1]);
    // A marriage whose partners both have positions is collected once under each and would be
    // drawn twice without the removal of duplicates. Ascending order also restores the sequence of
    // the full walk, which decides ties in the final stable sort.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  std::vector<MapLink> links;
  for (const std::uint32_t li : indices(prepared.person_lineage_links, prepared.lineage_links.size())) {
    const PreparedLayout::LineageLink& l = prepared.lineage_links[li];
    const std::optional<std::pair<float, float>>& p = positions[l.member];
    if (!p) continue;
    // At most 257 persons examined, as up the lineage by id.
    std::uint32_t node = l.parent;
    for (int examined = 1; examined <= 257; ++examined) {
      // A node without a person, or whose person has no position, is passed over and the climb
      // goes on from the node above it.
      if (const std::optional<std::uint32_t> candidate = prepared.lineage_node_person[node];
          candidate && positions[*candidate]) {
        const std::pair<float, float> q = *positions[*candidate];
        MapLink link{{}, q.first, q.second, p->first, p->second, false};
        lookup(*candidate, q, link.events);
        lookup(l.member, *p, link.events);
        links.push_back(std::move(link));
        break;
      }
      if (!prepared.lineage_node_up[node]) break;
      node = *prepared.lineage_node_up[node];
    }
  }
  const MapGeometry& g = *prepared.geometry;
  for (const std::uint32_t k : indices(prepared.person_marriages, g.marriages.size())) {
    const GeoMarriage& m = g.marriages[k];
    const auto [a, b] = prepared.marriage_persons[k];
    if (m.year > year || !a || !b || !positions[*a] || !positions[*b]) continue;
    const std::pair<float, float> p1 = *positions[*a];
    const std::pair<float, float> p2 = *positions[*b];
    std::vector<std::size_t> ends;
    lookup(*a, p1, ends);
    lookup(*b, p2, ends);
    if (m.place_xy) {
      links.push_back({ends, p1.first, p1.second, m.place_xy->first, m.place_xy->second, true});
      links.push_back({ends, p2.first, p2.second, m.place_xy->first, m.place_xy->second, true});
    } else {
      links.push_back({ends, p1.first, p1.second, p2.first, p2.second, true});
    }
  }
  sort_map_links(links);
  return links;
}

// Works in two passes: the first collects the points and names of all exactly placed tallies, so
// an approximate place is checked against them wherever they stand in the list. The geometry must
// have its approximate table.
std::vector<ApproximateLabel> approximate_place_labels(const MapGeometry& g, const std::vector<PlaceTally>& tallies) {
  const ApproximateTable& approximate = *g.approximate;
  std::vector<std::pair<const PlaceTally*, const std::string*>> pending;
  std::set<std::pair<std::uint32_t, std::uint32_t>> exact;
  std::unordered_map<std::string, std::vector<std::pair<float, float>>> by_name;
  for (const PlaceTally& t : tallies) {
    if (auto a = approximate.find(t.key); a != approximate.end()) {
      pending.emplace_back(&t, &a->second);
      continue;
    }
    exact.emplace(std::bit_cast<std::uint32_t>(t.x), std::bit_cast<std::uint32_t>(t.y));
    const std::string* name = &t.label;
    const std::string* short_name = &t.short_label;
    if (auto shown = g.place_names.find(t.key); shown != g.place_names.end()) {
      name = &shown->second.name;
      short_name = &shown->second.short_name;
    }
    // Filed under both the full and the short name, with diacritics stripped, so that a
    // differently accented spelling or the short form still counts as the same name.
    by_name[strip_diacritics(*name)].emplace_back(t.x, t.y);
    by_name[strip_diacritics(*short_name)].emplace_back(t.x, t.y);
  }
  // The distance within which two places of one name count as the same spot, relative to the
  // world's width: a width of 1440 gives 2, and a distance of exactly 2 is still too near.
  const float limit = g.world_w / 720.0f;
  std::vector<ApproximateLabel> out;
  for (const auto& [tally, text] : pending) {
    // An exact place at the very same point suppresses the label whatever its name; the distance
    // check below looks at equal names only.
    if (exact.contains({std::bit_cast<std::uint32_t>(tally->x), std::bit_cast<std::uint32_t>(tally->y)})) continue;
    std::vector<std::pair<float, float>>& near = by_name[strip_diacritics(*text)];
    const bool crowded = std::any_of(near.begin(), near.end(), [&](const std::pair<float, float>& p) {
      return std::hypot(p.first - tally->x, p.second - tally->y) <= limit;
    });
    if (crowded) continue;
    // An accepted label joins the points of its name, so a later approximate place of that name
    // nearby gets none. The order of the tallies thus decides which one is kept.
    near.emplace_back(tally->x, tally->y);
    out.push_back({tally->key, *text, tally->x, tally->y});
  }
  return out;
}

}  // namespace corvane::ui
