#include "gui/views/map/layout/held.hpp"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <unordered_set>

namespace corvane::ui {

ShownKinds shown_kinds_of(const MapLayoutRequest& request) {
  ShownKinds shown{};
  for (std::size_t k = 0; k < kEventKindCount; ++k)
    shown[k] = !request.hidden_groups.contains(map_event_group(static_cast<EventKind>(k)));
  return shown;
}

namespace {

bool root_is_parent(const ChildHost& host, std::size_t root) {
  return std::binary_search(host.parents.begin(), host.parents.end(), root);
}

bool shares_with(const DrawEvent& e, const std::string& id) {
  return std::find(e.shared_with.begin(), e.shared_with.end(), id) != e.shared_with.end();
}

void sort_unique_moments(std::vector<std::int32_t>& moments) {
  std::sort(moments.begin(), moments.end());
  moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
}

std::optional<std::uint8_t> role_generation(const MapRole& role) {
  if (role.kind == MapRole::Kind::Focus) return std::nullopt;
  return role.generation;
}

std::uint8_t journey_status_of_role(const MapRole& role, std::uint8_t journey) {
  const std::optional<std::uint8_t> g = role_generation(role);
  if (!g || journey >= 3 || *g <= journey) return 0;
  return *g == journey + 1 ? 1 : 2;
}

}  // namespace

std::uint8_t LineageStory::journey_status(const MapGeometry& geometry, std::size_t d) const {
  if (d >= geometry.roles.size()) return 0;
  return journey_status_of_role(geometry.roles[d], journey);
}

bool LineageStory::held_back(const DrawEvent& event, std::size_t d, std::size_t e, bool phase) const {
  if (!marked(d, phase) || !last_stop || event_moment(event) > *last_stop) return false;
  if (shares_with(event, root_id)) return false;
  auto child = root_children.find(d);
  return child == root_children.end() || child->second != e;
}

std::vector<std::optional<std::size_t>> arrival_events_by_draw(const MapGeometry& geometry) {
  std::vector<std::optional<std::size_t>> out(geometry.draws.size());
  for (const ChildHost& host : geometry.child_hosts) out[host.draw] = host.arrival_event;
  return out;
}

LineageStory prepare_lineage_story(const MapGeometry& g, const MapLayoutRequest& request, const ShownKinds& shown) {
  LineageStory story;
  story.journey = request.journey_generations;
  story.lineage_mode = g.selection.lineage.has_value();
  if (!g.selection.lineage || !g.selection.lineage_root) return story;
  story.root_id = *g.selection.lineage_root;
  if (auto r = g.draw_idx.find(story.root_id); r != g.draw_idx.end()) story.root_index = r->second;

  // The root's stops.
  for (const PersonDraw& draw : g.draws) {
    const bool root = draw.person_id == story.root_id;
    for (const DrawEvent& e : draw.events)
      if (kind_shown(shown, e.kind) && (root || shares_with(e, story.root_id)))
        story.root_stops.push_back(event_moment(e));
  }
  if (story.root_index)
    for (const ChildHost& host : g.child_hosts) {
      if (!root_is_parent(host, *story.root_index)) continue;
      story.root_children.insert_or_assign(host.draw, host.arrival_event);
      const DrawEvent& arrival = g.draws[host.draw].events[host.arrival_event];
      if (kind_shown(shown, arrival.kind)) story.root_stops.push_back(event_moment(arrival));
    }
  for (const GeoMarriage& m : g.marriages) {
    if (m.place_xy) continue;
    const std::string* partner = m.p1 == story.root_id ? &m.p2 : m.p2 == story.root_id ? &m.p1 : nullptr;
    if (partner && !in_lineage(g.selection, *partner)) story.root_stops.push_back(month_number(m.year, m.month));
  }
  sort_unique_moments(story.root_stops);

  // Last stop, afterlife and the counts.
  if (story.root_index) {
    const PersonDraw& root = g.draws[*story.root_index];
    for (const DrawEvent& e : root.events) {
      if (!kind_shown(shown, e.kind)) continue;
      ++story.root_event_count;
      if (e.is_key_stop) ++story.root_key_stops;
      if (e.afterlife && (!story.root_afterlife || event_moment(e) < *story.root_afterlife))
        story.root_afterlife = event_moment(e);
    }
    for (const ChildHost& host : g.child_hosts) {
      if (!root_is_parent(host, *story.root_index)) continue;
      for (const DrawEvent& e : g.draws[host.draw].events)
        if (e.kind == EventKind::Birth && kind_shown(shown, e.kind)) {
          ++story.root_event_count;
          if (e.is_key_stop) ++story.root_key_stops;
        }
    }
  }
  if (story.root_afterlife) {
    auto below = std::lower_bound(story.root_stops.begin(), story.root_stops.end(), *story.root_afterlife);
    if (below != story.root_stops.begin()) story.last_stop = *std::prev(below);
  } else if (!story.root_stops.empty()) {
    story.last_stop = story.root_stops.back();
  }

  story.has_story_phase = request.life_story && story.last_stop && *story.last_stop < month_number(g.max_year, 12);
  if (story.has_story_phase) {
    story.phase_marked.assign(g.draws.size(), 0);
    for (std::size_t d = 0; d < g.draws.size() && d < g.roles.size(); ++d) {
      const MapRole& role = g.roles[d];
      story.phase_marked[d] = role.kind != MapRole::Kind::Focus && role.generation > 0;
    }
  }
  return story;
}

namespace {

bool held_arrival_kind(EventKind k) {
  return k == EventKind::Birth || k == EventKind::Baptism || k == EventKind::Adoption;
}

// The event a person appears with: the first arrival when shown, else the
// first shown event.
std::optional<std::size_t> held_anchor_event(const PersonDraw& draw, const ShownKinds& shown) {
  auto first =
      std::find_if(draw.events.begin(), draw.events.end(), [](const DrawEvent& e) { return held_arrival_kind(e.kind); });
  if (first != draw.events.end() && kind_shown(shown, first->kind))
    return static_cast<std::size_t>(first - draw.events.begin());
  for (std::size_t e = 0; e < draw.events.size(); ++e)
    if (kind_shown(shown, draw.events[e].kind)) return e;
  return std::nullopt;
}

// The moments persons of the story appear at: each shown event of the
// journey's draws not held back (of a draw one generation beyond, its
// anchor alone), and the marriages without a place of a member whose
// events are shown.
std::vector<std::int32_t> held_appearance_moments(const PreparedLayout& p, const MapGeometry& g, bool phase) {
  const LineageStory& story = p.story;
  std::vector<std::int32_t> moments;
  for (std::size_t d = 0; d < g.draws.size(); ++d) {
    const std::uint8_t journey = story.journey_status(g, d);
    if (journey >= 2) continue;
    const PersonDraw& draw = g.draws[d];
    for (std::size_t e = 0; e < draw.events.size(); ++e) {
      if (journey == 1 && e != p.anchor_of[d]) continue;
      const DrawEvent& ev = draw.events[e];
      if (kind_shown(p.shown, ev.kind) && !story.held_back(ev, d, e, phase)) moments.push_back(event_moment(ev));
    }
  }
  for (const PreparedLayout::OutsiderMarriage& om : p.outsider_marriages)
    if (!om.inside || (story.journey_status(g, *om.inside) == 0 &&
                       !(story.marked(*om.inside, phase) && story.last_stop && om.moment <= *story.last_stop)))
      moments.push_back(om.moment);
  sort_unique_moments(moments);
  return moments;
}

MapRole held_route_role(const MapGeometry& g, std::size_t d) {
  return d < g.roles.size() ? g.roles[d] : MapRole::partner(0, std::nullopt);
}

}  // namespace

std::shared_ptr<const PreparedLayout> prepare_map_layout(std::shared_ptr<const MapGeometry> geometry,
                                                         const MapLayoutRequest& request) {
  auto out = std::make_shared<PreparedLayout>();
  const MapGeometry& g = *geometry;
  out->request = request;
  out->request.year = 0;
  out->request.month = 0;
  out->shown = shown_kinds_of(request);
  out->story = prepare_lineage_story(g, request, out->shown);
  out->arrival_of = arrival_events_by_draw(g);
  out->anchor_of.reserve(g.draws.size());
  for (const PersonDraw& draw : g.draws) out->anchor_of.push_back(held_anchor_event(draw, out->shown));
  // The routes' roles, which only a lineage story reads. A person with two
  // draws takes the role of the last one's route.
  if (out->story.lineage_mode) {
    std::unordered_map<std::string_view, std::size_t> last_of;
    for (std::size_t d = 0; d < g.draws.size(); ++d) last_of.insert_or_assign(g.draws[d].person_id, d);
    out->person_role.reserve(g.draws.size());
    for (const PersonDraw& draw : g.draws) out->person_role.push_back(held_route_role(g, last_of.at(draw.person_id)));
  }
  if (out->story.lineage_mode) {
    for (const GeoMarriage& m : g.marriages) {
      if (m.place_xy) continue;
      const bool in1 = in_lineage(g.selection, m.p1);
      const bool in2 = in_lineage(g.selection, m.p2);
      if (in1 == in2) continue;
      PreparedLayout::OutsiderMarriage om;
      om.marriage = &m;
      om.moment = month_number(m.year, m.month);
      if (auto inside = g.draw_idx.find(in1 ? m.p1 : m.p2); inside != g.draw_idx.end()) om.inside = inside->second;
      if (auto outside = g.draw_idx.find(in1 ? m.p2 : m.p1); outside != g.draw_idx.end()) om.outside = outside->second;
      out->outsider_marriages.push_back(om);
    }
    for (const bool phase : {false, true}) out->appearance_moments[phase ? 1 : 0] = held_appearance_moments(*out, g, phase);
  }
  out->geometry = std::move(geometry);
  return out;
}

bool prepared_layout_serves(const PreparedLayout& prepared, const MapGeometry& geometry,
                            const MapLayoutRequest& request) {
  if (prepared.geometry.get() != &geometry) return false;
  MapLayoutRequest r = request;
  r.year = 0;
  r.month = 0;
  return r == prepared.request;
}

void finish_lineage_story(const PreparedLayout& prepared, const MapLayoutRequest& request, bool phase,
                          LayoutWalk& walk, MapLayout& layout) {
  const MapGeometry& g = *prepared.geometry;
  const LineageStory& story = prepared.story;
  const std::size_t n = g.draws.size();
  std::vector<std::vector<RoutePoint>> extra(n);
  std::vector<std::vector<std::string>> hosted(n);

  // 1. Children's arrivals join their parents' routes.
  for (const ChildHost& host : g.child_hosts) {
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
    std::stable_sort(route.points.begin(), route.points.end(), [](const RoutePoint& a, const RoutePoint& b) {
      return std::tie(a.year, a.month) < std::tie(b.year, b.month);
    });
    route.points.erase(std::unique(route.points.begin(), route.points.end()), route.points.end());
    route.hosted = std::move(hosted[d]);
    route.role = held_route_role(g, d);
    route.dashed = route.role.is_plain_partner() && !g.selection.full_spouse_route;
    routes.push_back(std::move(route));
  }
  if (!g.selection.full_descendant_routes)
    std::erase_if(routes, [](const MapRoute& r) { return !(r.role.kind == MapRole::Kind::Focus || r.role.is_plain_partner()); });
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
    const MapRole& role = prepared.person_role[walk.event_draw[i]];
    bool keep = true;
    if (role.kind != MapRole::Kind::Focus) {
      const std::uint8_t status = journey_status_of_role(role, story.journey);
      keep = status == 0 || (status == 1 && anchors.contains(i));
    }
    if (keep) {
      kept.push_back(std::move(e));
      shown_draw[walk.event_draw[i]] = 1;
    }
  }
  layout.events = std::move(kept);

  // 9. Positions only of persons still shown.
  std::unordered_set<std::string_view> shown;
  for (std::size_t d = 0; d < n; ++d)
    if (shown_draw[d]) shown.insert(g.draws[d].person_id);
  std::erase_if(walk.positions, [&](const auto& item) { return !shown.contains(item.first); });

  // 10.
  sort_unique_moments(layout.root_stops);
}

}  // namespace corvane::ui
