#include "gui/views/map/layout.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "config/style.hpp"
#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/layout/links.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/spread.hpp"
#include "i18n/folding.hpp"
#include "text.hpp"

namespace corvane::ui {

bool MapLayout::operator==(const MapLayout& o) const {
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
  for (std::string& t : texts) keyed.emplace_back(strip_diacritics(t), std::move(t));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  texts.clear();
  for (std::size_t i = 0; i < keyed.size(); ++i)
    if (i == 0 || keyed[i].first != keyed[i - 1].first) texts.push_back(std::move(keyed[i].second));
}

std::optional<std::string> historical_name_in_year(const std::vector<HistoricalName>& names, std::int32_t year) {
  const HistoricalName* best = nullptr;
  std::int64_t best_span = 0;
  for (const HistoricalName& h : names) {
    if (text::trim(h.name).empty()) continue;
    std::int64_t span = std::numeric_limits<std::int64_t>::max();
    if (h.from && h.to) {
      if (year < std::min(*h.from, *h.to) || year > std::max(*h.from, *h.to)) continue;
      span = std::abs(static_cast<std::int64_t>(*h.to) - *h.from);
    } else {
      if (h.from && year < *h.from) continue;
      if (h.to && year > *h.to) continue;
    }
    if (!best || span < best_span) {
      best = &h;
      best_span = span;
    }
  }
  if (!best) return std::nullopt;
  return best->name;
}

namespace {

std::uint8_t person_status(const PersonDraw& draw, std::int32_t year) {
  if (draw.eff_birth) {
    if (year < *draw.eff_birth) return 0;
    return draw.eff_death && *draw.eff_death < year ? 2 : 1;
  }
  if (draw.eff_death) return *draw.eff_death < year ? 2 : 1;
  return 3;
}

}  // namespace

MapLayout compute_map_layout(const MapGeometry& g, const MapLayoutRequest& request) {
  // The geometry outlives the call: the prepared record borrows it.
  return compute_map_layout(*prepare_map_layout(std::shared_ptr<const MapGeometry>(std::shared_ptr<void>(), &g), request),
                            request);
}

MapLayout compute_map_layout(const PreparedLayout& prepared, const MapLayoutRequest& request) {
  const MapGeometry& g = *prepared.geometry;
  MapLayout layout;
  const std::int32_t now = month_number(request.year, request.month);
  const ShownKinds& shown = prepared.shown;
  const LineageStory& story = prepared.story;
  const bool phase = story.story_phase(now);
  layout.root_stops = story.root_stops;
  layout.root_afterlife = story.root_afterlife;
  layout.root_event_count = story.root_event_count;
  layout.root_key_stops = story.root_key_stops;
  if (story.lineage_mode) layout.appearance_moments = prepared.appearance_moments[phase ? 1 : 0];

  const std::vector<std::optional<std::size_t>>& arrival_of = prepared.arrival_of;

  const std::size_t n = g.draws.size();
  LayoutWalk walk;
  walk.tracks.resize(n);
  walk.arrival_points.resize(n);
  walk.anchor_laid.resize(n);
  std::unordered_map<MapPlaceKey, std::size_t, MapPlaceKeyHash> tally_of;
  std::vector<PlaceTally> tallies;

  for (std::size_t d = 0; d < n; ++d) {
    const PersonDraw& draw = g.draws[d];
    const std::uint8_t status = person_status(draw, request.year);
    const bool faded = !draw.admitted || (status == 2 && !request.show_deceased);
    const std::optional<std::size_t> anchor = prepared.anchor_of[d];
    const std::uint8_t journey = story.lineage_mode ? story.journey_status(g, d) : 0;

    auto laid_out = [&](std::size_t e) {
      const DrawEvent& ev = draw.events[e];
      return !faded && event_moment(ev) <= now && kind_shown(shown, ev.kind) && !story.held_back(ev, d, e, phase);
    };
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
      float sx = ev.x;
      float sy = ev.y;
      if (!request.points_at_places) {
        const auto [dx, dy] = sunflower_offset_of_rank(ev.cell_rank);
        sx += dx;
        sy += dy;
      }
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
      auto [tally, fresh] = tally_of.try_emplace(ev.place, tallies.size());
      if (fresh) {
        std::optional<std::string> historical;
        if (auto spans = g.hist_spans.find(ev.place); spans != g.hist_spans.end())
          historical = historical_name_in_year(spans->second, request.year);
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
        walk.anchor_laid[d] = layout.events.size();
        anchor_position = std::pair{sx, sy};
      }
      LaidOutEvent out;
      out.place = ev.place;
      out.person_id = draw.person_id;
      out.person_name = draw.name;
      out.place_label = std::move(label);
      out.event_type = ev.event_type;
      out.date = ev.date;
      out.note = ev.note;
      out.age = ev.age;
      out.year = ev.year;
      out.x = sx;
      out.y = sy;
      out.place_x = ev.x;
      out.place_y = ev.y;
      out.is_key_stop = ev.is_key_stop;
      out.current = current && *current == e;
      out.status = status;
      out.kind = static_cast<std::uint8_t>(ev.kind);
      out.month = ev.at.month;
      layout.events.push_back(std::move(out));
      walk.event_draw.push_back(d);
    }
    if (journey == 1) {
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
    if (a.label != b.label) return a.label < b.label;
    return map_place_key_less(a.key, b.key);
  });
  layout.places = std::move(tallies);

  // 5. The lineage story.
  if (story.lineage_mode) finish_lineage_story(prepared, request, phase, walk, layout);

  // 6. Links.
  layout.links = map_links(g, request.year, walk.positions, layout.events);

  // 7. Person lists.
  std::unordered_set<std::string_view> listed;
  for (const LaidOutEvent& e : layout.events) {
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
  layout.placed_places = g.placed_places;
  layout.approximate = g.approximate;
  layout.min_year = g.min_year;
  layout.max_year = g.max_year;
  layout.world_w = g.world_w;
  layout.world_h = g.world_h;
  layout.waiting_places = g.waiting_places;
  layout.branch_roots = g.branch_roots;
  layout.route_bends = route_bends(layout.routes);
  layout.routes_trimmed = g.selection.lineage && !g.selection.full_descendant_routes;
  return layout;
}

}  // namespace corvane::ui
