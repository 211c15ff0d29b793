/*
 * Lays out the map for one month from nothing, finding places by key and persons by id instead of
 * by number. One pass over the draws collects the displayed events, place tallies and positions,
 * and leaves tracks, arrivals and shared points in a FreshWalk. In lineage mode the story step
 * then builds the routes from that walk and filters events and positions. Links, person lists and
 * place groups follow, because they must see the filtered events and their final indices.
 */
#include "gui/views/map/layout/fresh.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/layout/links.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/places.hpp"
#include "gui/views/map/spread.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// Follows the same rule as person_status in layout.cpp, and the two must change together or the
// two ways of laying out disagree. The death year itself still gives 1, and the year after it
// gives 2.
std::uint8_t fresh_person_status(const PersonDraw& draw, std::int32_t year) {
  if (draw.eff_birth) {
    if (year < *draw.eff_birth) return 0;
    return draw.eff_death && *draw.eff_death < year ? 2 : 1;
  }
  if (draw.eff_death) return *draw.eff_death < year ? 2 : 1;
  return 3;
}

void fresh_sort_unique(std::vector<std::int32_t>& moments) {
  // std::unique drops only neighbours that are equal, so the sort has to come first.
  std::sort(moments.begin(), moments.end());
  moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
}

// Returns 0 for shown in full, 1 for the anchor event only and 2 for hidden. With a journey of 1,
// generation 1 gives 0, generation 2 gives 1 and generation 3 gives 2. The focus, and any role
// once the journey is 3 or more, give 0.
std::uint8_t fresh_journey_status(const MapRole& role, std::uint8_t journey) {
  const std::optional<std::uint8_t> g =
      role.kind == MapRole::Kind::Focus ? std::nullopt : std::optional<std::uint8_t>(role.generation);
  if (!g || journey >= 3 || *g <= journey) return 0;
  return *g == journey + 1 ? 1 : 2;
}

MapRole fresh_route_role(const MapGeometry& g, std::size_t d) {
  // A draw beyond the list of roles counts as a partner of generation 0.
  return d < g.roles.size() ? g.roles[d] : MapRole::partner(0, std::nullopt);
}

// What the per-person walk of the layout leaves for the story.
struct FreshWalk {
  std::vector<std::vector<RoutePoint>> tracks;             // per draw
  std::vector<std::optional<RoutePoint>> arrival_points;   // per draw
  std::vector<std::pair<std::string, RoutePoint>> shared;  // (id, point), in walk order
  std::vector<std::optional<std::size_t>> anchor_laid;     // per draw: its anchor's index in events
  std::vector<std::size_t> event_draw;                     // per laid event: its draw
  std::unordered_map<std::string, std::pair<float, float>> positions;
};

void finish_fresh_story(const PreparedLayout& prepared, const MapLayoutRequest& request, bool phase, FreshWalk& walk,
                        MapLayout& layout) {
  const MapGeometry& g = *prepared.geometry;
  const LineageStory& story = prepared.story;
  const std::size_t n = g.draws.size();
  std::vector<std::vector<RoutePoint>> extra(n);
  std::vector<std::vector<std::string>> hosted(n);

  // 1. Children's arrivals join their parents' routes.
  for (const ChildHost& host : g.child_hosts) {
    // Empty as long as the child's arrival event is not laid out; until then the parents' routes
    // gain neither the point nor the hosted child.
    const std::optional<RoutePoint>& arrival = walk.arrival_points[host.draw];
    if (!arrival) continue;
    for (std::size_t parent : host.parents) {
      extra[parent].push_back(*arrival);
      hosted[parent].push_back(host.child);
    }
  }
  // 2. Marriages without a place: the outsider joins the member where the
  // member lived at the marriage.
  for (const PreparedLayout::OutsiderMarriage& om : prepared.outsider_marriages) {
    const GeoMarriage& m = *om.marriage;
    if (request.year < m.year || !om.inside || !om.outside) continue;
    const std::vector<RoutePoint>& track = walk.tracks[*om.inside];
    if (track.empty()) continue;
    // Takes the last track point up to the marriage year: with points in 1840, 1855 and 1870, a
    // marriage in 1860 picks 1855. If all points are later, the first one serves.
    const RoutePoint* pick = &track.front();
    for (const RoutePoint& p : track)
      if (p.year <= m.year) pick = &p;
    extra[*om.outside].push_back(RoutePoint{m.year, pick->x, m.month, pick->y});
  }
  // 3. Shared events.
  for (auto& [id, point] : walk.shared)
    if (auto d = g.draw_idx.find(id); d != g.draw_idx.end()) extra[d->second].push_back(point);

  // 4. One route per draw.
  std::vector<MapRoute> routes;
  routes.reserve(n);
  for (std::size_t d = 0; d < n; ++d) {
    MapRoute route;
    route.person_id = g.draws[d].person_id;
    route.points = walk.tracks[d];
    if (!story.marked(d, phase)) route.points.insert(route.points.end(), extra[d].begin(), extra[d].end());
    // Ordered by year and month, where an unknown month 0 comes first in its year. Stability keeps
    // a draw's own points ahead of borrowed ones of the same moment.
    std::stable_sort(route.points.begin(), route.points.end(), [](const RoutePoint& a, const RoutePoint& b) {
      return std::tie(a.year, a.month) < std::tie(b.year, b.month);
    });
    // Removes only neighbours equal in every field, such as an event reached both by the track and
    // by sharing; two places in one month both remain.
    route.points.erase(std::unique(route.points.begin(), route.points.end()), route.points.end());
    route.hosted = std::move(hosted[d]);
    route.role = fresh_route_role(g, d);
    route.dashed = route.role.is_plain_partner() && !g.selection.full_spouse_route;
    routes.push_back(std::move(route));
  }
  if (!g.selection.full_descendant_routes)
    std::erase_if(routes, [](const MapRoute& r) { return !(r.role.kind == MapRole::Kind::Focus || r.role.is_plain_partner()); });
  // A limit of 3 or more means no limit, so only 0 to 2 trim routes here, and the focus is kept in
  // any case.
  if (request.journey_generations <= 2)
    std::erase_if(routes, [&](const MapRoute& r) {
      return r.role.kind != MapRole::Kind::Focus && r.role.generation > request.journey_generations;
    });
  layout.routes = std::move(routes);

  // 8. The journey filter of the events.
  std::unordered_set<std::size_t> anchors;
  for (const std::optional<std::size_t>& a : walk.anchor_laid)
    if (a) anchors.insert(*a);
  std::vector<LaidOutEvent> kept;
  kept.reserve(layout.events.size());
  std::vector<char> shown_draw(n, 0);
  for (std::size_t i = 0; i < layout.events.size(); ++i) {
    LaidOutEvent& e = layout.events[i];
    // event_draw and the anchor indices refer to the unfiltered list, so i must count over that
    // list and not over the kept events.
    const MapRole& role = prepared.person_role[walk.event_draw[i]];
    bool keep = true;
    if (role.kind != MapRole::Kind::Focus) {
      const std::uint8_t status = fresh_journey_status(role, story.journey);
      // At status 1, one generation past the limit, only the draw's anchor event stays.
      keep = status == 0 || (status == 1 && anchors.contains(i));
    }
    if (keep) {
      kept.push_back(std::move(e));
      shown_draw[walk.event_draw[i]] = 1;
    }
  }
  // From here on the indices in event_draw and anchor_laid no longer match layout.events and must
  // not be used.
  layout.events = std::move(kept);

  // 9. Positions only of persons still shown.
  std::unordered_set<std::string_view> shown;
  for (std::size_t d = 0; d < n; ++d)
    if (shown_draw[d]) shown.insert(g.draws[d].person_id);
  // The links are built from these positions afterwards, so a person whose events were all
  // filtered out has to lose the position too. With several draws, one that is still shown is
  // enough to keep it.
  std::erase_if(walk.positions, [&](const auto& item) { return !shown.contains(item.first); });

  // 10.
  fresh_sort_unique(layout.root_stops);
}

}  // namespace

MapLayout lay_out_fresh(const PreparedLayout& prepared, const MapLayoutRequest& request) {
  const MapGeometry& g = *prepared.geometry;
  MapLayout layout;
  const std::int32_t now = month_number(request.year, request.month);
  const ShownKinds& shown = prepared.shown;
  const LineageStory& story = prepared.story;
  const bool phase = story.story_phase(now);
  begin_story_layout(layout, story, prepared, phase);

  const std::vector<std::optional<std::size_t>>& arrival_of = prepared.arrival_of;

  const std::size_t n = g.draws.size();
  FreshWalk walk;
  walk.tracks.resize(n);
  walk.arrival_points.resize(n);
  walk.anchor_laid.resize(n);
  std::unordered_map<MapPlaceKey, std::size_t, MapPlaceKeyHash> tally_of;
  std::vector<PlaceTally> tallies;

  for (std::size_t d = 0; d < n; ++d) {
    const PersonDraw& draw = g.draws[d];
    const std::uint8_t status = fresh_person_status(draw, request.year);
    const bool faded = !draw.admitted || (status == 2 && !request.show_deceased);
    const std::optional<std::size_t> anchor = prepared.anchor_of[d];
    const std::uint8_t journey = story.lineage_mode ? story.journey_status(g, d) : 0;

    // An event is laid out when its draw is not faded, its month has come, its kind is shown and
    // the story does not hold it back. The search for the current event and the main loop share
    // this test, so they cannot disagree.
    auto laid_out = [&](std::size_t e) {
      const DrawEvent& ev = draw.events[e];
      return !faded && event_moment(ev) <= now && kind_shown(shown, ev.kind) && !story.held_back(ev, d, e, phase);
    };
    // Found by searching from the end before the main loop, because each event is stored with its
    // current flag already set. If the last of three events is still to come, index 1 is the
    // current one.
    std::optional<std::size_t> current;
    if (!faded)
      for (std::size_t e = draw.events.size(); e-- > 0;)
        if (laid_out(e)) {
          current = e;
          break;
        }

    std::vector<RoutePoint>& track = walk.tracks[d];
    std::optional<std::pair<float, float>> anchor_position;
    for (std::size_t e = 0; e < draw.events.size(); ++e) {
      const DrawEvent& ev = draw.events[e];
      if (!laid_out(e)) continue;
      const auto [sx, sy] = spread_event_position(ev, request.points_at_places);
      auto shown_name = g.place_names.find(ev.place);
      std::string label;
      std::string short_label;
      if (shown_name != g.place_names.end()) {
        label = shown_name->second.name;
        if (shown_name->second.qualifier) label += " (" + *shown_name->second.qualifier + ")";
        short_label = shown_name->second.short_name;
      } else {
        label = std::string(text::trim(ev.place_raw));
        short_label = label;
      }
      // The next free index is registered before the tally exists, so a new place must be pushed
      // in the branch just below to make that index valid.
      auto [tally, fresh] = tally_of.try_emplace(ev.place, tallies.size());
      if (fresh) {
        std::optional<std::string> historical;
        if (auto spans = g.hist_spans.find(ev.place); spans != g.hist_spans.end())
          historical = historical_name_in_year(spans->second, request.year);
        // The label is copied here because it is moved into the laid event further down. The
        // coordinates are those of the first event at the place.
        tallies.push_back({ev.place, label, short_label, std::move(historical), 1, ev.x, ev.y});
      } else {
        ++tallies[tally->second].count;
      }
      const RoutePoint point{ev.year, sx, ev.at.month, sy};
      track.push_back(point);
      if (arrival_of[d] && *arrival_of[d] == e) walk.arrival_points[d] = point;
      if (story.lineage_mode)
        for (const std::string& id : ev.shared_with) walk.shared.emplace_back(id, point);
      if (anchor && *anchor == e) {
        // Taken before the push, so it is the index the anchor event is about to receive.
        walk.anchor_laid[d] = layout.events.size();
        anchor_position = std::pair{sx, sy};
      }
      layout.events.push_back(laid_out_event(draw, ev, std::move(label), sx, sy, current && *current == e, status));
      walk.event_draw.push_back(d);
    }
    if (journey == 1) {
      // anchor_laid and anchor_position are set together, so the dereference is valid. For a
      // person with several draws, the later one replaces the position.
      if (walk.anchor_laid[d]) walk.positions.insert_or_assign(draw.person_id, *anchor_position);
    } else if (!track.empty()) {
      walk.positions.insert_or_assign(draw.person_id, std::pair{track.front().x, track.front().y});
    }
    if (track.size() >= 2) {
      PersonLine line{draw.person_id, {}, std::numeric_limits<std::int32_t>::min()};
      for (const RoutePoint& p : track) {
        line.points.emplace_back(p.x, p.y);
        line.year = std::max(line.year, p.year);
      }
      layout.person_lines.push_back(std::move(line));
    }
  }

  // 4. Places by label in byte order; equal labels by key.
  std::sort(tallies.begin(), tallies.end(), [](const PlaceTally& a, const PlaceTally& b) {
    // Sorting invalidates the indices in tally_of, which is no longer read after this point.
    if (a.label != b.label) return a.label < b.label;
    return map_place_key_less(a.key, b.key);
  });
  layout.places = std::move(tallies);

  // 5. The lineage story.
  if (story.lineage_mode) finish_fresh_story(prepared, request, phase, walk, layout);

  // 6. Links.
  layout.links = map_links(g, request.year, walk.positions, layout.events);

  // 7. Person lists.
  std::unordered_set<std::string_view> listed;
  for (const LaidOutEvent& e : layout.events) {
    // Only a person's first event gets past this, so the entries follow the order of first
    // appearance. The views point into layout.events, which must not change during the loop.
    if (!listed.insert(e.person_id).second) continue;
    if (auto d = g.draw_idx.find(e.person_id); d != g.draw_idx.end()) {
      const PersonDraw& draw = g.draws[d->second];
      layout.locate_entries.push_back({e.person_id, draw.locate_label});
      if (draw.surname) layout.surnames.push_back(*draw.surname);
      layout.tags.insert(layout.tags.end(), draw.tags.begin(), draw.tags.end());
    } else {
      layout.locate_entries.push_back({e.person_id, e.person_name});
    }
  }
  sort_by_search_key(layout.surnames);
  sort_by_search_key(layout.tags);

  // 8. Place groups.
  layout.place_groups = map_place_groups(layout.events, [](std::size_t) { return true; });
  for (std::size_t i = 0; i < layout.place_groups.size(); ++i)
    layout.place_group_index.emplace(layout.place_groups[i].key, i);

  // 9-12.
  layout.approximate_labels = approximate_place_labels(g, layout.places);
  finish_layout_of_geometry(g, layout);
  return layout;
}

}  // namespace corvane::ui
