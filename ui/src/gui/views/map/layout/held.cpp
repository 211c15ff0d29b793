/*
 * Reduces a geometry and a request to a record that serves any month, and builds the routes of a
 * lineage story from it. prepare_map_layout fills the record in a fixed order, since the
 * appearance moments read the shown kinds, story, anchors and outsider marriages set before them.
 * The numbered tables are optional, but finish_lineage_story needs them along with the walk of the
 * requested month. Draws are known by their index in the geometry throughout. Many entries point
 * into the geometry, so the record shares its ownership.
 */
#include "gui/views/map/layout/held.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <tuple>
#include <unordered_set>

namespace corvane::ui {

// Looks up the group of each kind once, so that later tests per event are plain reads. The loop
// relies on the kinds being numbered from 0 without gaps.
ShownKinds shown_kinds_of(const MapLayoutRequest& request) {
  ShownKinds shown{};
  for (std::size_t k = 0; k < kEventKindCount; ++k)
    shown[k] = !request.hidden_groups.contains(map_event_group(static_cast<EventKind>(k)));
  return shown;
}

namespace {

// The binary search needs the host's parents in ascending order.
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

// The focus has no generation, so limits on generations pass it by.
std::optional<std::uint8_t> role_generation(const MapRole& role) {
  if (role.kind == MapRole::Kind::Focus) return std::nullopt;
  return role.generation;
}

// Gives 0 within the journey, 1 for one generation beyond it and 2 for anything further. With a
// journey of 1, generation 1 gives 0, generation 2 gives 1 and generation 3 gives 2. A journey of
// 3 or more sets no limit.
std::uint8_t journey_status_of_role(const MapRole& role, std::uint8_t journey) {
  const std::optional<std::uint8_t> g = role_generation(role);
  if (!g || journey >= 3 || *g <= journey) return 0;
  return *g == journey + 1 ? 1 : 2;
}

}  // namespace

// A draw without a role counts as within the journey.
std::uint8_t LineageStory::journey_status(const MapGeometry& geometry, std::size_t d) const {
  if (d >= geometry.roles.size()) return 0;
  return journey_status_of_role(geometry.roles[d], journey);
}

// Holds back what a marked draw did up to and including the root's last stop. Two things still
// show: events shared with the root, and the one event by which a child of the root arrives.
bool LineageStory::held_back(const DrawEvent& event, std::size_t d, std::size_t e, bool phase) const {
  if (!marked(d, phase) || !last_stop || event_moment(event) > *last_stop) return false;
  if (shares_with(event, root_id)) return false;
  auto child = root_children.find(d);
  return child == root_children.end() || child->second != e;
}

// Indexed by draw, with nothing for a draw that has no host. If two hosts name the same draw, the
// later one wins.
std::vector<std::optional<std::size_t>> arrival_events_by_draw(const MapGeometry& geometry) {
  std::vector<std::optional<std::size_t>> out(geometry.draws.size());
  for (const ChildHost& host : geometry.child_hosts) out[host.draw] = host.arrival_event;
  return out;
}

// Without a lineage root the story ends early with no stops and no last stop, so nothing is held
// back, though lineage_mode can still be true.
LineageStory prepare_lineage_story(const MapGeometry& g, const MapLayoutRequest& request, const ShownKinds& shown) {
  LineageStory story;
  story.journey = request.journey_generations;
  story.lineage_mode = g.selection.lineage.has_value();
  if (!g.selection.lineage || !g.selection.lineage_root) return story;
  story.root_id = *g.selection.lineage_root;
  if (auto r = g.draw_idx.find(story.root_id); r != g.draw_idx.end()) story.root_index = r->second;

  // The root's stops.
  for (const PersonDraw& draw : g.draws) {
    // Matched by id and not by index, so every draw of the root adds its events. Another person's
    // event counts too when it is shared with the root.
    const bool root = draw.person_id == story.root_id;
    for (const DrawEvent& e : draw.events)
      if (kind_shown(shown, e.kind) && (root || shares_with(e, story.root_id)))
        story.root_stops.push_back(event_moment(e));
  }
  // A child's arrival is also a stop of the root.
  if (story.root_index)
    for (const ChildHost& host : g.child_hosts) {
      if (!root_is_parent(host, *story.root_index)) continue;
      // Noted before the test of its kind, so held_back knows the arrival even when that kind is
      // hidden.
      story.root_children.insert_or_assign(host.draw, host.arrival_event);
      const DrawEvent& arrival = g.draws[host.draw].events[host.arrival_event];
      if (kind_shown(shown, arrival.kind)) story.root_stops.push_back(event_moment(arrival));
    }
  for (const GeoMarriage& m : g.marriages) {
    if (m.place_xy) continue;
    // The root's partner in this marriage, or null when the root is on neither side. Only a
    // partner outside the lineage makes the marriage a stop.
    const std::string* partner = m.p1 == story.root_id ? &m.p2 : m.p2 == story.root_id ? &m.p1 : nullptr;
    if (partner && !in_lineage(g.selection, *partner)) story.root_stops.push_back(month_number(m.year, m.month));
  }
  // The search for the last stop below needs ascending order, and so does taking the final entry.
  sort_unique_moments(story.root_stops);

  // Last stop, afterlife and the counts.
  if (story.root_index) {
    // The counts and the afterlife read only the draw the index names, while the stops above took
    // in each draw with the root's id.
    const PersonDraw& root = g.draws[*story.root_index];
    for (const DrawEvent& e : root.events) {
      if (!kind_shown(shown, e.kind)) continue;
      ++story.root_event_count;
      if (e.is_key_stop) ++story.root_key_stops;
      // Keeps the earliest afterlife moment, whatever the order of the events.
      if (e.afterlife && (!story.root_afterlife || event_moment(e) < *story.root_afterlife))
        story.root_afterlife = event_moment(e);
    }
    // Births of the root's children add to the root's counts. Baptisms and adoptions do not,
    // though as arrivals they can be stops.
    for (const ChildHost& host : g.child_hosts) {
      if (!root_is_parent(host, *story.root_index)) continue;
      for (const DrawEvent& e : g.draws[host.draw].events)
        if (e.kind == EventKind::Birth && kind_shown(shown, e.kind)) {
          ++story.root_event_count;
          if (e.is_key_stop) ++story.root_key_stops;
        }
    }
  }
  // The last stop is the latest one strictly before the afterlife begins. Stops 100, 200 and 300
  // with an afterlife from 300 give 200; with an afterlife from 100 there is no last stop.
  if (story.root_afterlife) {
    auto below = std::lower_bound(story.root_stops.begin(), story.root_stops.end(), *story.root_afterlife);
    if (below != story.root_stops.begin()) story.last_stop = *std::prev(below);
  } else if (!story.root_stops.empty()) {
    story.last_stop = story.root_stops.back();
  }

  // The phase needs at least one month after the last stop, counting to December of the geometry's
  // last year.
  story.has_story_phase = request.life_story && story.last_stop && *story.last_stop < month_number(g.max_year, 12);
  if (story.has_story_phase) {
    story.phase_marked.assign(g.draws.size(), 0);
    // Marks the draws of later generations. The focus, generation 0 and draws without a role stay
    // unmarked.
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
  // Only the first arrival in the list is tried. If a birth is hidden and a baptism follows, the
  // loop below takes whichever shown event comes first, which need not be the baptism.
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
    // Draws two or more generations beyond the journey never appear.
    if (journey >= 2) continue;
    const PersonDraw& draw = g.draws[d];
    for (std::size_t e = 0; e < draw.events.size(); ++e) {
      // A draw without an anchor differs from every index here, so it adds nothing.
      if (journey == 1 && e != p.anchor_of[d]) continue;
      const DrawEvent& ev = draw.events[e];
      if (kind_shown(p.shown, ev.kind) && !story.held_back(ev, d, e, phase)) moments.push_back(event_moment(ev));
    }
  }
  // A marriage whose member has no draw always counts. In the story phase, one of a marked member
  // counts only after the last stop.
  for (const PreparedLayout::OutsiderMarriage& om : p.outsider_marriages)
    if (!om.inside || (story.journey_status(g, *om.inside) == 0 &&
                       !(story.marked(*om.inside, phase) && story.last_stop && om.moment <= *story.last_stop)))
      moments.push_back(om.moment);
  sort_unique_moments(moments);
  return moments;
}

// A draw past the end of the roles is treated as a partner of generation 0, so the journey's limit
// does not drop its route.
MapRole held_route_role(const MapGeometry& g, std::size_t d) {
  return d < g.roles.size() ? g.roles[d] : MapRole::partner(0, std::nullopt);
}


// Numbers every place the draws' events name, in order of first use.
void number_held_places(PreparedLayout& p, const MapGeometry& g) {
  std::unordered_map<MapPlaceKey, std::uint32_t, MapPlaceKeyHash> number_of;
  number_of.reserve(g.place_names.size() + 64);
  p.event_place.resize(g.draws.size());
  for (std::size_t d = 0; d < g.draws.size(); ++d) {
    std::vector<std::uint32_t>& numbers = p.event_place[d];
    numbers.reserve(g.draws[d].events.size());
    for (const DrawEvent& ev : g.draws[d].events) {
      // The number is the count of places so far, which is the index the new place gets below.
      auto [it, fresh] = number_of.try_emplace(ev.place, static_cast<std::uint32_t>(p.places.size()));
      if (fresh) {
        PreparedLayout::Place place;
        place.key = &it->first;
        if (auto shown = g.place_names.find(ev.place); shown != g.place_names.end()) {
          place.shown = &shown->second;
          place.label = shown->second.name;
          // A name A with a qualifier B is labelled "A (B)"; without a qualifier the name stands
          // alone.
          if (shown->second.qualifier) place.label += " (" + *shown->second.qualifier + ")";
        }
        if (auto spans = g.hist_spans.find(ev.place); spans != g.hist_spans.end()) place.historical = &spans->second;
        p.places.push_back(std::move(place));
      }
      numbers.push_back(it->second);
    }
  }
  // The keys live in the map, which goes: point them at the geometry's.
  for (std::size_t d = 0; d < g.draws.size(); ++d)
    for (std::size_t e = 0; e < g.draws[d].events.size(); ++e) p.places[p.event_place[d][e]].key = &g.draws[d].events[e].place;
  // Sorts the place numbers by key and then inverts the order into ranks, leaving the places where
  // they are. An order of 2, 0, 1 gives place 2 rank 0, place 0 rank 1 and place 1 rank 2.
  std::vector<std::uint32_t> order(p.places.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return map_place_key_less(*p.places[a].key, *p.places[b].key); });
  for (std::uint32_t r = 0; r < order.size(); ++r) p.places[order[r]].rank = r;
}

// Gives each person one number, however many draws they have, and lists those draws in ascending
// order. The lookup keys are views of the geometry's ids, so no strings are copied for them.
void number_held_persons(PreparedLayout& p, const MapGeometry& g) {
  std::unordered_map<std::string_view, std::uint32_t> number_of;
  number_of.reserve(g.draws.size());
  p.draw_person.reserve(g.draws.size());
  for (std::size_t d = 0; d < g.draws.size(); ++d) {
    auto [it, fresh] = number_of.try_emplace(g.draws[d].person_id, static_cast<std::uint32_t>(p.persons.size()));
    if (fresh) {
      PreparedLayout::Person person{&g.draws[d].person_id, {}, std::nullopt};
      if (auto named = g.draw_idx.find(g.draws[d].person_id); named != g.draw_idx.end()) person.named_draw = named->second;
      p.persons.push_back(std::move(person));
    }
    p.persons[it->second].draws.push_back(d);
    p.draw_person.push_back(it->second);
  }
  // Empty for an id that has no draw.
  auto number = [&](const std::string& id) -> std::optional<std::uint32_t> {
    auto it = number_of.find(id);
    return it == number_of.end() ? std::nullopt : std::optional(it->second);
  };
  // A member links to its nearest ancestor with a position, up the chain
  // of the lineage.
  if (g.selection.lineage) {
    const auto& lineage = *g.selection.lineage;
    std::unordered_map<std::string_view, std::uint32_t> node_of;
    node_of.reserve(lineage.size() + 1);
    // Lineage ids get numbers of their own, because a member without a draw must still pass the
    // chain upward. Both node lists grow together, so one number indexes both.
    auto node = [&](const std::string& id) {
      auto [it, fresh] = node_of.try_emplace(id, static_cast<std::uint32_t>(p.lineage_node_person.size()));
      if (fresh) {
        p.lineage_node_person.push_back(number(id));
        p.lineage_node_up.emplace_back();
      }
      return it->second;
    };
    for (const auto& [member, parent] : lineage) {
      // Both nodes are made before the link is written, since making one can grow the list.
      const std::uint32_t m = node(member);
      const std::uint32_t up = node(parent);
      p.lineage_node_up[m] = up;
      // Only a member with a draw gets a link. Its parent may have none, and lineage_node_up then
      // leads on to the next ancestor.
      if (const std::optional<std::uint32_t> person = p.lineage_node_person[m]) p.lineage_links.push_back({*person, up});
    }
  }
  p.marriage_persons.reserve(g.marriages.size());
  for (const GeoMarriage& m : g.marriages) p.marriage_persons.emplace_back(number(m.p1), number(m.p2));
  // Counted, then filled in order: each person's items ascend.
  auto fill = [&](PreparedLayout::PersonLists& lists, std::size_t count, auto&& persons_of) {
    // Person k's items lie from begin[k] up to begin[k + 1]. Counts of 2, 0 and 1 give begins of
    // 0, 2, 2, 3, so person 1 has an empty range. The persons_of callback runs twice per item and
    // must name the same persons both times.
    lists.begin.assign(p.persons.size() + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
      persons_of(i, [&](std::uint32_t person) { ++lists.begin[person + 1]; });
    for (std::size_t k = 1; k < lists.begin.size(); ++k) lists.begin[k] += lists.begin[k - 1];
    lists.items.resize(lists.begin.back());
    // A moving write position per person, kept apart so that the begins stay as they are.
    std::vector<std::uint32_t> next(lists.begin.begin(), lists.begin.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
      persons_of(i, [&](std::uint32_t person) { lists.items[next[person]++] = static_cast<std::uint32_t>(i); });
  };
  fill(p.person_lineage_links, p.lineage_links.size(),
       [&](std::size_t i, auto&& take) { take(p.lineage_links[i].member); });
  fill(p.person_marriages, p.marriage_persons.size(), [&](std::size_t i, auto&& take) {
    const auto& [a, b] = p.marriage_persons[i];
    if (a) take(*a);
    // A marriage with the same person on both sides is listed once.
    if (b && b != a) take(*b);
  });
}

// The draws each shared event joins, and the draws whose routes survive
// the route filters of the selection and the journey.
void prepare_held_routes(PreparedLayout& p, const MapGeometry& g, const MapLayoutRequest& request) {
  // A draw without shared events keeps an empty list, not one entry per event. Such a draw never
  // enters route_sharing_draws, so later indexing by event is within range.
  p.shared_draws.resize(g.draws.size());
  for (std::size_t d = 0; d < g.draws.size(); ++d) {
    const PersonDraw& draw = g.draws[d];
    bool any = false;
    for (const DrawEvent& ev : draw.events) any = any || !ev.shared_with.empty();
    if (!any) continue;
    p.shared_draws[d].resize(draw.events.size());
    for (std::size_t e = 0; e < draw.events.size(); ++e)
      for (const std::string& id : draw.events[e].shared_with)
        if (auto t = g.draw_idx.find(id); t != g.draw_idx.end()) p.shared_draws[d][e].push_back(t->second);
  }
  for (std::size_t d = 0; d < g.draws.size(); ++d) {
    const MapRole role = held_route_role(g, d);
    // Unless the selection asks for full descendant routes, only the focus and plain partners keep
    // one.
    if (!g.selection.full_descendant_routes && !(role.kind == MapRole::Kind::Focus || role.is_plain_partner())) continue;
    // The same limit as the journey status: a journey of 1 drops generation 2 and up, and 3 or
    // more drops none.
    if (request.journey_generations <= 2 && role.kind != MapRole::Kind::Focus &&
        role.generation > request.journey_generations)
      continue;
    p.route_draws.push_back(d);
  }
  // The inverse of route_draws: a draw's position among the kept routes, or kNoRouteSlot.
  p.route_slot.assign(g.draws.size(), kNoRouteSlot);
  for (std::size_t i = 0; i < p.route_draws.size(); ++i) p.route_slot[p.route_draws[i]] = static_cast<std::uint32_t>(i);
  auto has_route = [&](std::size_t d) { return p.route_slot[d] != kNoRouteSlot; };
  // Hosts and sharing draws that touch no kept route are left out here, so the monthly work skips
  // them.
  for (std::size_t h = 0; h < g.child_hosts.size(); ++h)
    if (std::any_of(g.child_hosts[h].parents.begin(), g.child_hosts[h].parents.end(), has_route))
      p.route_hosts.push_back(h);
  for (std::size_t d = 0; d < p.shared_draws.size(); ++d)
    if (std::any_of(p.shared_draws[d].begin(), p.shared_draws[d].end(), [&](const std::vector<std::size_t>& targets) {
          return std::any_of(targets.begin(), targets.end(), has_route);
        }))
      p.route_sharing_draws.push_back(d);
}

}  // namespace

std::shared_ptr<const PreparedLayout> prepare_map_layout(std::shared_ptr<const MapGeometry> geometry,
                                                         const MapLayoutRequest& request, bool numbered) {
  auto out = std::make_shared<PreparedLayout>();
  const MapGeometry& g = *geometry;
  // Year and month are cleared because the record holds for any month; prepared_layout_serves
  // clears them likewise before comparing.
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
      // Skips marriages with both partners in the lineage or neither, so exactly one side is the
      // member.
      if (in1 == in2) continue;
      PreparedLayout::OutsiderMarriage om;
      om.marriage = &m;
      om.moment = month_number(m.year, m.month);
      if (auto inside = g.draw_idx.find(in1 ? m.p1 : m.p2); inside != g.draw_idx.end()) om.inside = inside->second;
      if (auto outside = g.draw_idx.find(in1 ? m.p2 : m.p1); outside != g.draw_idx.end()) om.outside = outside->second;
      out->outsider_marriages.push_back(om);
    }
    // Made for both cases, index 0 outside the story phase and 1 within it. This reads the anchors
    // and the outsider marriages, so it must follow them.
    for (const bool phase : {false, true}) out->appearance_moments[phase ? 1 : 0] = held_appearance_moments(*out, g, phase);
  }
  out->numbered = numbered;
  if (!numbered) {
    // The geometry is handed over last; the reference g stays valid because the record now owns
    // the same object.
    out->geometry = std::move(geometry);
    return out;
  }
  number_held_places(*out, g);
  out->life.reserve(g.draws.size());
  for (std::size_t d = 0; d < g.draws.size(); ++d) {
    const PersonDraw& draw = g.draws[d];
    out->life.push_back({draw.eff_birth, draw.eff_death, draw.admitted,
                         out->story.lineage_mode ? out->story.journey_status(g, d) : std::uint8_t{0}});
  }
  out->event_moment.resize(g.draws.size());
  // The span starts reversed, so a draw with no shown event keeps a first above its second.
  out->shown_span.assign(g.draws.size(), {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()});
  for (std::size_t d = 0; d < g.draws.size(); ++d)
    for (const DrawEvent& ev : g.draws[d].events) {
      const bool shown = kind_shown(out->shown, ev.kind);
      // A hidden event keeps its place in the list with the largest moment, so indexes match the
      // draw's events and no real month reaches it.
      const std::int32_t moment = shown ? event_moment(ev) : std::numeric_limits<std::int32_t>::max();
      out->event_moment[d].push_back(moment);
      if (!shown) continue;
      out->shown_span[d].first = std::min(out->shown_span[d].first, moment);
      out->shown_span[d].second = std::max(out->shown_span[d].second, moment);
    }
  number_held_persons(*out, g);
  if (out->story.lineage_mode) prepare_held_routes(*out, g, request);
  out->geometry = std::move(geometry);
  return out;
}

bool prepared_layout_serves(const PreparedLayout& prepared, const MapGeometry& geometry,
                            const MapLayoutRequest& request) {
  // The geometry is compared by address, since the record points into it: an equal copy does not
  // serve.
  if (prepared.geometry.get() != &geometry || !prepared.numbered) return false;
  MapLayoutRequest r = request;
  r.year = 0;
  r.month = 0;
  return r == prepared.request;
}

// Needs a numbered record of a lineage story, and the walk made for the same geometry and request.
void finish_lineage_story(const PreparedLayout& prepared, const MapLayoutRequest& request, bool phase,
                          const LayoutWalk& walk, MapLayout& layout) {
  const MapGeometry& g = *prepared.geometry;
  const LineageStory& story = prepared.story;
  // Only the kept routes gather points: by their slot among them.
  const std::vector<std::uint32_t>& slot = prepared.route_slot;
  std::vector<std::vector<RoutePoint>> extra(prepared.route_draws.size());
  std::vector<std::vector<std::string>> hosted(prepared.route_draws.size());

  // 1. Children's arrivals join their parents' routes.
  for (const std::size_t h : prepared.route_hosts) {
    const ChildHost& host = g.child_hosts[h];
    const std::optional<RoutePoint>& arrival = walk.arrival_points[host.draw];
    // A child with no arrival point in this walk adds neither a point nor a hosted name to the
    // parents.
    if (!arrival) continue;
    for (std::size_t parent : host.parents) {
      if (slot[parent] == kNoRouteSlot) continue;
      extra[slot[parent]].push_back(*arrival);
      hosted[slot[parent]].push_back(host.child);
    }
  }
  // 2. Marriages without a place: the outsider joins the member where the
  // member lived at the marriage.
  for (const PreparedLayout::OutsiderMarriage& om : prepared.outsider_marriages) {
    const GeoMarriage& m = *om.marriage;
    if (request.year < m.year || !om.inside || !om.outside || slot[*om.outside] == kNoRouteSlot) continue;
    const std::vector<RoutePoint>& track = walk.tracks[*om.inside];
    if (track.empty()) continue;
    // Takes the last point of the track dated no later than the marriage's year, or the first when
    // all are later. With points in 1900, 1910 and 1920, a marriage in 1915 picks the one of 1910.
    const RoutePoint* pick = &track.front();
    for (const RoutePoint& p : track)
      if (p.year <= m.year) pick = &p;
    extra[slot[*om.outside]].push_back(RoutePoint{m.year, pick->x, m.month, pick->y});
  }
  // 3. Shared events, in the walk's order.
  for (const std::size_t d : prepared.route_sharing_draws) {
    // The k-th laid event and the k-th track point belong together: laid gives the event's index,
    // the track its position.
    const std::vector<std::uint32_t>& laid = walk.laid[d];
    for (std::size_t k = 0; k < laid.size(); ++k)
      for (std::size_t target : prepared.shared_draws[d][laid[k]])
        if (slot[target] != kNoRouteSlot) extra[slot[target]].push_back(walk.tracks[d][k]);
  }

  // 4. One route per draw the filters keep.
  std::vector<MapRoute> routes;
  routes.reserve(prepared.route_draws.size());
  for (std::size_t d : prepared.route_draws) {
    MapRoute route;
    route.person_id = g.draws[d].person_id;
    route.points = walk.tracks[d];
    // A marked draw shows its own track alone during the story phase, without the gathered points.
    if (!story.marked(d, phase))
      route.points.insert(route.points.end(), extra[slot[d]].begin(), extra[slot[d]].end());
    // Stable, so within one month the draw's own points stay ahead of the gathered ones, and those
    // keep the order of steps 1 to 3.
    std::stable_sort(route.points.begin(), route.points.end(), [](const RoutePoint& a, const RoutePoint& b) {
      return std::tie(a.year, a.month) < std::tie(b.year, b.month);
    });
    // Drops only equal neighbours, so a return to a place at a later date stays.
    route.points.erase(std::unique(route.points.begin(), route.points.end()), route.points.end());
    // Can be moved out because each slot belongs to one draw and is visited once.
    route.hosted = std::move(hosted[slot[d]]);
    route.role = held_route_role(g, d);
    route.dashed = route.role.is_plain_partner() && !g.selection.full_spouse_route;
    routes.push_back(std::move(route));
  }
  layout.routes = std::move(routes);

  // 10.
  sort_unique_moments(layout.root_stops);
}

// Whether a lineage story keeps the laid event e of draw d: all of a
// draw within the journey, the anchor alone one generation beyond.
bool journey_keeps(const PreparedLayout& prepared, std::size_t d, std::size_t e) {
  // Must come before the read below, as person_role is filled only for a lineage story.
  if (!prepared.story.lineage_mode) return true;
  const MapRole& role = prepared.person_role[d];
  if (role.kind == MapRole::Kind::Focus) return true;
  const std::uint8_t status = journey_status_of_role(role, prepared.story.journey);
  // One generation beyond, a draw whose anchor is event 0 keeps event 0 and loses event 3; without
  // an anchor it keeps nothing.
  return status == 0 || (status == 1 && prepared.anchor_of[d] && *prepared.anchor_of[d] == e);
}

}  // namespace corvane::ui
