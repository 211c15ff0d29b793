/*
 * Computes what the map shows in one month, either by a walk over a numbered prepared record or,
 * when the record is not numbered, through lay_out_fresh. The walk picks each draw's events that
 * have happened, then derives place tallies, the lineage story, links, person lists, place groups
 * and labels, in that order because later steps read the events and routes of earlier ones.
 * lay_out_month keeps the last layout and its walk in a trail, so that the next month can copy the
 * draws that did not change. The small helpers for names, sorting and geometry fields serve these
 * steps.
 */
#include "gui/views/map/layout.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <unordered_set>

#include "config/style.hpp"
#include "gui/views/map/layout/fresh.hpp"
#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/layout/links.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/places.hpp"
#include "gui/views/map/spread.hpp"
#include "i18n/folding.hpp"
#include "text.hpp"

namespace corvane::ui {

// Written by hand because a defaulted comparison would compare the shared table by pointer. A
// field added to MapLayout must be added here as well, or layouts that differ in it count as
// equal.
bool MapLayout::operator==(const MapLayout& o) const {
  // The same pointer, or two null ones, settles it without reading the tables; one null and one
  // set table are unequal.
  const bool same_table = approximate == o.approximate ||
                          (approximate && o.approximate && *approximate == *o.approximate);
  return same_table && events == o.events && person_lines == o.person_lines && places == o.places &&
         place_groups == o.place_groups && approximate_labels == o.approximate_labels &&
         placed_places == o.placed_places && links == o.links && routes == o.routes &&
         route_bends == o.route_bends && branch_roots == o.branch_roots &&
         appearance_moments == o.appearance_moments && root_stops == o.root_stops &&
         locate_entries == o.locate_entries && surnames == o.surnames && tags == o.tags &&
         root_afterlife == o.root_afterlife && place_group_index == o.place_group_index &&
         waiting_places == o.waiting_places && root_key_stops == o.root_key_stops &&
         root_event_count == o.root_event_count && min_year == o.min_year && max_year == o.max_year &&
         world_w == o.world_w && world_h == o.world_h && routes_trimmed == o.routes_trimmed;
}

std::uint8_t map_event_group(EventKind kind) {
  // The table is filled once, on the first call, and later calls only index it. The language makes
  // that initialisation safe across threads. The kind must lie below kEventKindCount, as the
  // lookup has no bounds check.
  static const std::array<std::uint8_t, kEventKindCount> groups = [] {
    std::array<std::uint8_t, kEventKindCount> out{};
    for (std::size_t k = 0; k < kEventKindCount; ++k)
      out[k] = static_cast<std::uint8_t>(event_color_group_of_kind(event_kind_word(static_cast<EventKind>(k))));
    return out;
  }();
  return groups[static_cast<std::size_t>(kind)];
}

void sort_by_search_key(std::vector<std::string>& texts) {
  if (texts.size() < 2) return;
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(texts.size());
  // The key is computed before the text is moved: std::move is only a cast, and the move itself
  // happens inside emplace_back.
  for (std::string& t : texts) keyed.emplace_back(strip_diacritics(t), std::move(t));
  // Stability decides which text survives: of several texts with one key, the earliest in the
  // input stays first and is the one kept below.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  texts.clear();
  // Only the second halves are moved out, so the key of the entry before is still intact for the
  // comparison.
  for (std::size_t i = 0; i < keyed.size(); ++i)
    if (i == 0 || keyed[i].first != keyed[i - 1].first) texts.push_back(std::move(keyed[i].second));
}

// Blank names are skipped, and a missing end leaves the range open on that side. For 1900, a name
// valid 1890 to 1918 (span 28) beats one valid 1800 to 1950 (span 150). An open range keeps the
// largest span, so any matching closed range beats it.
std::optional<std::string> historical_name_in_year(const std::vector<HistoricalName>& names, std::int32_t year) {
  const HistoricalName* best = nullptr;
  std::int64_t best_span = 0;
  for (const HistoricalName& h : names) {
    if (text::trim(h.name).empty()) continue;
    std::int64_t span = std::numeric_limits<std::int64_t>::max();
    if (h.from && h.to) {
      // Both ends are inclusive, and min and max accept a range whose ends are given in reverse.
      if (year < std::min(*h.from, *h.to) || year > std::max(*h.from, *h.to)) continue;
      // Widened to 64 bits before subtracting, since two distant 32-bit years could overflow.
      span = std::abs(static_cast<std::int64_t>(*h.to) - *h.from);
    } else {
      if (h.from && year < *h.from) continue;
      if (h.to && year > *h.to) continue;
    }
    // The strict comparison lets the earlier entry win when two spans are equal.
    if (!best || span < best_span) {
      best = &h;
      best_span = span;
    }
  }
  if (!best) return std::nullopt;
  return best->name;
}

namespace {

// Gives 0 before the birth year, 1 up to and including the death year, 2 after it and 3 when
// neither year is known. Born 1850 and died 1900: 1849 gives 0, 1900 gives 1, 1901 gives 2. With
// only a death year, every year up to it gives 1.
std::uint8_t person_status(const std::optional<std::int32_t>& birth, const std::optional<std::int32_t>& death,
                           std::int32_t year) {
  if (birth) {
    if (year < *birth) return 0;
    return death && *death < year ? 2 : 1;
  }
  if (death) return *death < year ? 2 : 1;
  return 3;
}

}  // namespace

void finish_layout_of_geometry(const MapGeometry& g, MapLayout& layout) {
  layout.placed_places = g.placed_places;
  layout.approximate = g.approximate;
  layout.min_year = g.min_year;
  layout.max_year = g.max_year;
  layout.world_w = g.world_w;
  layout.world_h = g.world_h;
  layout.waiting_places = g.waiting_places;
  layout.branch_roots = g.branch_roots;
  // Derived from the routes, so this function has to run after the routes are final; both ways of
  // laying out call it last.
  layout.route_bends = route_bends(layout.routes);
  layout.routes_trimmed = g.selection.lineage && !g.selection.full_descendant_routes;
}

void begin_story_layout(MapLayout& layout, const LineageStory& story, const PreparedLayout& prepared, bool phase) {
  layout.root_stops = story.root_stops;
  layout.root_afterlife = story.root_afterlife;
  layout.root_event_count = story.root_event_count;
  layout.root_key_stops = story.root_key_stops;
  // The prepared record holds one list per story phase, and the phase picks between them. Outside
  // lineage mode the field stays empty.
  if (story.lineage_mode) layout.appearance_moments = prepared.appearance_moments[phase ? 1 : 0];
}

LaidOutEvent laid_out_event(const PersonDraw& draw, const DrawEvent& ev, std::string place_label, float sx, float sy,
                            bool current, std::uint8_t status) {
  LaidOutEvent out;
  out.place = ev.place;
  out.person_id = draw.person_id;
  out.person_name = draw.name;
  out.place_label = std::move(place_label);
  out.event_type = ev.event_type;
  out.date = ev.date;
  out.note = ev.note;
  out.age = ev.age;
  out.year = ev.year;
  // x and y are the position after spreading crowded points, while place_x and place_y below keep
  // the event's own point.
  out.x = sx;
  out.y = sy;
  out.place_x = ev.x;
  out.place_y = ev.y;
  out.is_key_stop = ev.is_key_stop;
  out.current = current;
  out.status = status;
  out.kind = static_cast<std::uint8_t>(ev.kind);
  out.month = ev.at.month;
  return out;
}

namespace {

// What the approximate labels read of the places.
bool same_places_for_labels(const std::vector<PlaceTally>& a, const std::vector<PlaceTally>& b) {
  // Counts and historical names are left out on purpose of the comparison: a month that only
  // raises a count still reuses the labels. The order of the places matters, as elements are
  // compared pairwise.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PlaceTally& x, const PlaceTally& y) {
    return x.key == y.key && x.label == y.label && x.short_label == y.short_label && x.x == y.x && x.y == y.y;
  });
}

// What map_place_groups gives for all the events, by place number: one
// group per place in key order, its events in month order, its persons in
// order of first appearance.
std::vector<MapPlaceGroup> place_groups_of_walk(const PreparedLayout& prepared, const LayoutWalk& walk,
                                                const std::vector<LaidOutEvent>& events) {
  // One list of event indices per place number. walk.event_place must run parallel to events, with
  // one entry for each.
  std::vector<std::vector<std::size_t>> at(prepared.places.size());
  std::vector<std::uint32_t> used;
  for (std::size_t i = 0; i < events.size(); ++i) {
    std::vector<std::size_t>& list = at[walk.event_place[i]];
    if (list.empty()) used.push_back(walk.event_place[i]);
    list.push_back(i);
  }
  // Ranks stand for the key order, so no keys are compared here.
  std::sort(used.begin(), used.end(),
            [&](std::uint32_t a, std::uint32_t b) { return prepared.places[a].rank < prepared.places[b].rank; });
  // Holds, per person, the number of the last group that listed them. In group 0 a person's first
  // event finds the initial maximum and is listed, the second finds 0 and is skipped; in group 1
  // the stored 0 differs from 1, so the person is listed again. This avoids clearing a set for
  // each place.
  std::vector<std::size_t> seen_in(prepared.persons.size(), std::numeric_limits<std::size_t>::max());
  std::vector<MapPlaceGroup> groups;
  groups.reserve(used.size());
  for (const std::uint32_t place : used) {
    std::vector<std::size_t>& indices = at[place];
    // Stable, so events of the same month stay in layout order, which also fixes the order of the
    // persons gathered below.
    std::stable_sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
      return month_number(events[a].year, events[a].month) < month_number(events[b].year, events[b].month);
    });
    MapPlaceGroup group;
    group.key = *prepared.places[place].key;
    for (const std::size_t i : indices)
      if (std::exchange(seen_in[walk.event_person[i]], groups.size()) != groups.size())
        group.persons.push_back(events[i].person_id);
    // The persons are gathered before this call because the indices are moved away here.
    close_place_group(group, std::move(indices), events);
    groups.push_back(std::move(group));
  }
  return groups;
}

// The layout of the request's month. With `before` (the walk of an earlier
// layout of the same prepared record, `before_layout` that layout), a draw
// whose laid events and status are those of `before` is copied from it
// instead of laid out again; `before` is consumed. `walk` receives this
// layout's walk.
MapLayout lay_out_walk(const PreparedLayout& prepared, const MapLayoutRequest& request, LayoutWalk* before,
                       const MapLayout* before_layout, LayoutWalk& walk) {
  const MapGeometry& g = *prepared.geometry;
  MapLayout layout;
  const std::int32_t now = month_number(request.year, request.month);
  const LineageStory& story = prepared.story;
  const bool phase = story.story_phase(now);
  begin_story_layout(layout, story, prepared, phase);

  const std::vector<std::optional<std::size_t>>& arrival_of = prepared.arrival_of;
  const std::size_t n = g.draws.size();
  walk.year = request.year;
  walk.now = now;
  walk.phase = phase;
  // Within one story phase a draw's laid events differ from the month
  // before's only if one of its shown events lies between the two months.
  const bool same_phase = before && before->phase == phase;
  // The two months may come in either order, as the clock can also run backwards; low and high
  // make the test below work both ways.
  const std::int32_t low = before ? std::min(before->now, now) : now;
  const std::int32_t high = before ? std::max(before->now, now) : now;
  walk.laid.resize(n);
  walk.tracks.resize(n);
  walk.status.resize(n);
  // Every draw sets both below (a walk taken over holds older values).
  walk.arrival_points.resize(n);
  walk.positions.resize(n);
  walk.kept_begin.resize(n);
  walk.kept_end.resize(n);
  // These two lists grow by appending, so values from an earlier use of the walk must go first;
  // both stay parallel to layout.events.
  walk.event_place.clear();
  walk.event_person.clear();
  if (before_layout) {
    layout.events.reserve(before_layout->events.size() + 64);
    walk.event_place.reserve(before_layout->events.size() + 64);
    walk.event_person.reserve(before_layout->events.size() + 64);
  }

  // Places by number: how many laid events each has, and its first.
  std::vector<std::uint32_t> tally_count(prepared.places.size(), 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tally_first(prepared.places.size());
  std::vector<std::uint32_t> tally_order;
  std::vector<std::uint32_t> laid;

  for (std::size_t d = 0; d < n; ++d) {
    const PersonDraw& draw = g.draws[d];
    const PreparedLayout::DrawLife& life = prepared.life[d];
    const std::uint8_t status = person_status(life.birth, life.death, request.year);
    // A faded draw lays out no events. Since this depends only on the draw and its status, an
    // unchanged status means unchanged fading.
    const bool faded = !life.admitted || (status == 2 && !request.show_deceased);
    const std::optional<std::size_t> anchor = prepared.anchor_of[d];
    const std::uint8_t journey = life.journey;
    const std::uint32_t person = prepared.draw_person[d];

    const std::pair<std::int32_t, std::int32_t> span = prepared.shown_span[d];
    laid.clear();
    // For shown events from month number 100 to 140, going from 150 to 151 changes nothing because
    // all have happened in both months; going from 90 to 91 changes nothing because none has. Then
    // the old index list is taken as it is.
    if (same_phase && before->status[d] == status && (span.second <= low || span.first > high)) {
      laid.swap(before->laid[d]);
    } else if (!faded) {
      const std::vector<std::int32_t>& moments = prepared.event_moment[d];
      for (std::size_t e = 0; e < moments.size(); ++e)
        if (moments[e] <= now && !story.held_back(draw.events[e], d, e, phase))
          laid.push_back(static_cast<std::uint32_t>(e));
    }
    // Counts every laid event, including those journey_keeps leaves out of layout.events below, so
    // a place's count can exceed its displayed events.
    for (std::uint32_t e : laid) {
      const std::uint32_t place = prepared.event_place[d][e];
      if (tally_count[place]++ == 0) {
        tally_order.push_back(place);
        tally_first[place] = {static_cast<std::uint32_t>(d), e};
      }
    }
    walk.status[d] = status;
    // kept_begin and kept_end bound this draw's slice of layout.events, which the next month
    // copies when it reuses the draw.
    walk.kept_begin[d] = layout.events.size();
    // The laid events taken over from the month before (swapped out of it,
    // which leaves it empty) or equal to its.
    const bool reuse = before && before->status[d] == status &&
                       ((same_phase && (span.second <= low || span.first > high)) || before->laid[d] == laid);
    // Positions, labels and the current flag follow from the laid list and the status, so equal
    // ones allow a copy. This also catches a gap: with events at 100 and 200, the step from 150 to
    // 151 fails the span test, yet the list collected anew equals the old one.
    if (reuse) {
      walk.tracks[d] = std::move(before->tracks[d]);
      walk.arrival_points[d] = before->arrival_points[d];
      walk.positions[d] = before->positions[d];
      const std::size_t b = before->kept_begin[d];
      const std::size_t e = before->kept_end[d];
      if (e > b) {
        layout.events.insert(layout.events.end(), before_layout->events.begin() + static_cast<std::ptrdiff_t>(b),
                             before_layout->events.begin() + static_cast<std::ptrdiff_t>(e));
        walk.event_place.insert(walk.event_place.end(), before->event_place.begin() + static_cast<std::ptrdiff_t>(b),
                                before->event_place.begin() + static_cast<std::ptrdiff_t>(e));
        walk.event_person.insert(walk.event_person.end(), e - b, person);
      }
    } else {
      walk.arrival_points[d].reset();
      walk.positions[d].reset();
      std::vector<RoutePoint>& track = walk.tracks[d];
      track.clear();
      track.reserve(laid.size());
      // Indices are collected in ascending order, so the last one is the draw's current event.
      const std::optional<std::size_t> current = laid.empty() ? std::nullopt : std::optional<std::size_t>(laid.back());
      std::optional<std::pair<float, float>> anchor_position;
      for (const std::uint32_t e : laid) {
        const DrawEvent& ev = draw.events[e];
        const auto [sx, sy] = spread_event_position(ev, request.points_at_places);
        const RoutePoint point{ev.year, sx, ev.at.month, sy};
        track.push_back(point);
        if (arrival_of[d] && *arrival_of[d] == e) walk.arrival_points[d] = point;
        if (anchor && *anchor == e) anchor_position = std::pair{sx, sy};
        // The test stands after the track, the arrival point and the anchor position are recorded,
        // since later steps need these even for an event that is not displayed.
        if (!journey_keeps(prepared, d, e)) continue;
        const std::uint32_t place = prepared.event_place[d][e];
        const PreparedLayout::Place& shown_place = prepared.places[place];
        layout.events.push_back(laid_out_event(
            draw, ev, shown_place.shown ? shown_place.label : std::string(text::trim(ev.place_raw)), sx, sy,
            current && *current == e, status));
        walk.event_place.push_back(place);
        walk.event_person.push_back(person);
      }
      // With journey status 1 the person is placed at the anchor event and has no position until
      // that event is laid out. In the other cases the first point of the track serves.
      if (journey == 1) {
        if (anchor_position) walk.positions[d] = anchor_position;
      } else if (!track.empty()) {
        walk.positions[d] = std::pair{track.front().x, track.front().y};
      }
    }
    walk.kept_end[d] = layout.events.size();
    // The swap hands the indices to the walk and leaves older contents in laid, which the next
    // round clears before use.
    walk.laid[d].swap(laid);
    const std::vector<RoutePoint>& track = walk.tracks[d];
    // A line needs two points. Its year is the latest among them, hence the start at the smallest
    // value.
    if (track.size() >= 2) {
      PersonLine line{draw.person_id, {}, std::numeric_limits<std::int32_t>::min()};
      line.points.reserve(track.size());
      for (const RoutePoint& p : track) {
        line.points.emplace_back(p.x, p.y);
        line.year = std::max(line.year, p.year);
      }
      layout.person_lines.push_back(std::move(line));
    }
  }

  // 4. Places by label in byte order; equal labels by key.
  std::vector<PlaceTally> tallies;
  tallies.reserve(tally_order.size());
  std::vector<std::uint32_t> tally_rank;
  tally_rank.reserve(tally_order.size());
  for (const std::uint32_t place : tally_order) {
    const PreparedLayout::Place& p = prepared.places[place];
    // The first laid event at a place supplies the key, the coordinates and, for a place without a
    // shown name, the label.
    const DrawEvent& ev = g.draws[tally_first[place].first].events[tally_first[place].second];
    PlaceTally t;
    t.key = ev.place;
    if (p.shown) {
      t.label = p.label;
      t.short_label = p.shown->short_name;
    } else {
      t.label = std::string(text::trim(ev.place_raw));
      t.short_label = t.label;
    }
    // Depends on the requested year, so it is looked up anew even when all draws were copied.
    if (p.historical) t.historical_name = historical_name_in_year(*p.historical, request.year);
    t.count = tally_count[place];
    t.x = ev.x;
    t.y = ev.y;
    tallies.push_back(std::move(t));
    tally_rank.push_back(p.rank);
  }
  {
    // Sorts indices instead of the tallies themselves, so that tally_rank still matches its tally
    // while comparing.
    std::vector<std::size_t> order(tallies.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (tallies[a].label != tallies[b].label) return tallies[a].label < tallies[b].label;
      return tally_rank[a] < tally_rank[b];
    });
    layout.places.reserve(tallies.size());
    for (std::size_t i : order) layout.places.push_back(std::move(tallies[i]));
  }

  // 5. The lineage story.
  if (story.lineage_mode) finish_lineage_story(prepared, request, phase, walk, layout);

  // 6. Links, between the positions of persons still shown.
  {
    std::vector<std::optional<std::pair<float, float>>> positions(prepared.persons.size());
    if (story.lineage_mode) {
      // Only the persons with kept events, few in a large geometry: each
      // takes the position of its last draw that has one.
      std::vector<std::uint32_t> shown(walk.event_person.begin(), walk.event_person.end());
      std::sort(shown.begin(), shown.end());
      shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
      std::vector<std::uint32_t> positioned;
      for (const std::uint32_t person : shown) {
        // A person can have several draws; the last one with a position wins, as in the plain loop
        // of the other branch.
        for (const std::size_t d : prepared.persons[person].draws)
          if (walk.positions[d]) positions[person] = walk.positions[d];
        if (positions[person]) positioned.push_back(person);
      }
      layout.links = map_links(prepared, request.year, positions, walk, layout.events, &positioned);
    } else {
      for (std::size_t d = 0; d < n; ++d)
        if (walk.positions[d]) positions[prepared.draw_person[d]] = walk.positions[d];
      layout.links = map_links(prepared, request.year, positions, walk, layout.events);
    }
  }

  // 7. Person lists, in order of first appearance; the lists of the month
  // before when it listed the same persons.
  std::vector<std::size_t> first_event;
  {
    std::vector<char> listed(prepared.persons.size(), 0);
    walk.listed.clear();
    for (std::size_t i = 0; i < walk.event_person.size(); ++i)
      if (const std::uint32_t person = walk.event_person[i]; !listed[person]) {
        listed[person] = 1;
        walk.listed.push_back(person);
        first_event.push_back(i);
      }
  }
  // The same persons in the same order give the same three lists, so sorting and folding the texts
  // again is spared.
  if (before && before_layout && before->listed == walk.listed) {
    layout.locate_entries = before_layout->locate_entries;
    layout.surnames = before_layout->surnames;
    layout.tags = before_layout->tags;
  } else {
    for (std::size_t k = 0; k < walk.listed.size(); ++k) {
      const PreparedLayout::Person& person = prepared.persons[walk.listed[k]];
      if (person.named_draw) {
        const PersonDraw& draw = g.draws[*person.named_draw];
        layout.locate_entries.push_back({*person.id, draw.locate_label});
        if (draw.surname) layout.surnames.push_back(*draw.surname);
        layout.tags.insert(layout.tags.end(), draw.tags.begin(), draw.tags.end());
      } else {
        layout.locate_entries.push_back({*person.id, layout.events[first_event[k]].person_name});
      }
    }
    sort_by_search_key(layout.surnames);
    sort_by_search_key(layout.tags);
  }

  // 8. Place groups.
  layout.place_groups = place_groups_of_walk(prepared, walk, layout.events);
  // The stored numbers are positions in place_groups, so the index is built only once that list is
  // complete.
  for (std::size_t i = 0; i < layout.place_groups.size(); ++i)
    layout.place_group_index.emplace(layout.place_groups[i].key, i);

  // 9-12.
  if (before_layout && same_places_for_labels(layout.places, before_layout->places))
    layout.approximate_labels = before_layout->approximate_labels;
  else
    layout.approximate_labels = approximate_place_labels(g, layout.places);
  finish_layout_of_geometry(g, layout);
  return layout;
}

}  // namespace

// The aliasing pointer has an empty owner, so dropping it never destroys the caller's geometry.
// The prepared record is a temporary that ends with the statement, before the borrowed reference
// can go stale.
MapLayout compute_map_layout(const MapGeometry& g, const MapLayoutRequest& request) {
  // The geometry outlives the call: the prepared record borrows it.
  return lay_out_fresh(
      *prepare_map_layout(std::shared_ptr<const MapGeometry>(std::shared_ptr<void>(), &g), request, false), request);
}

// Lays out every draw from nothing and discards the walk; lay_out_month is the variant that
// carries it on.
MapLayout compute_map_layout(const PreparedLayout& prepared, const MapLayoutRequest& request) {
  if (!prepared.numbered) return lay_out_fresh(prepared, request);
  LayoutWalk walk;
  return lay_out_walk(prepared, request, nullptr, nullptr, walk);
}

// Requests made with the same prepared record may differ only in year and month: the reuse tests
// look at status, phase and month, and would not notice a change of points_at_places. The returned
// reference is to the trail's own pointer, which the next call replaces, so copy the pointer to
// keep a layout.
const std::shared_ptr<const MapLayout>& lay_out_month(LayoutTrail& trail,
                                                      const std::shared_ptr<const PreparedLayout>& prepared,
                                                      const MapLayoutRequest& request) {
  if (!prepared->numbered) {
    trail.prepared = prepared;
    trail.layout = std::make_shared<const MapLayout>(lay_out_fresh(*prepared, request));
    return trail.layout;
  }
  // A walk is only valid with the record it was made from, as its numbers index that record's
  // draws and places.
  const bool from_last = trail.prepared == prepared && trail.layout;
  // The old walk is read while the new one is written, hence the spare; the swap below makes the
  // new one current and keeps the old buffers for the next call.
  MapLayout laid = lay_out_walk(*prepared, request, from_last ? &trail.walk : nullptr,
                                from_last ? trail.layout.get() : nullptr, trail.spare);
  trail.prepared = prepared;
  std::swap(trail.walk, trail.spare);
  trail.layout = std::make_shared<const MapLayout>(std::move(laid));
  return trail.layout;
}

}  // namespace corvane::ui
