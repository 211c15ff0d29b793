// Seeded random vaults: the ranks the geometry records equal the scan of
// the cell, every index the geometry and the layout hold is valid, and the
// layout is the same made twice and on another thread.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "gui/views/map/geometry.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/legacy.hpp"
#include "gui/views/map/places.hpp"
#include "gui/views/map/spread.hpp"
#include "map_fixture.hpp"
#include "model/family_walks.hpp"

namespace corvane::ui {
namespace {

using map_testing::MapVault;

MapVault random_map_vault(std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  MapVault v;
  const char* names[] = {"Zwickau", "Leipzig", "Dresden", "Görlitz", "Plauen"};
  for (int i = 0; i < 5; ++i) v.place("L" + std::to_string(i + 1), names[i], 50 + i * 0.3, 12 + i * 0.4);
  const int persons = 60;
  for (int i = 1; i <= persons; ++i) {
    const std::string id = "I" + std::to_string(i);
    const int born = 1800 + i * 2 + pick(0, 5);
    v.person(id, std::to_string(born) + "-0" + std::to_string(pick(1, 9)), names[pick(0, 4)]);
    if (pick(0, 1)) v.died(id, std::to_string(born + pick(20, 80)), names[pick(0, 4)]);
    for (int k = pick(0, 4); k > 0; --k) {
      Event& e = v.event(id, static_cast<EventKind>(pick(0, 32)), std::to_string(born + pick(-2, 90)), names[pick(0, 4)]);
      if (pick(0, 3) == 0) e.participants = {"I" + std::to_string(pick(1, persons))};
      e.highlight = pick(0, 4) == 0;
    }
  }
  // Couples of neighbours, with the next persons as children.
  for (int i = 1, f = 1; i + 3 <= persons; i += 3, ++f) {
    Family& fam = v.family("F" + std::to_string(f), "I" + std::to_string(i), "I" + std::to_string(i + 1),
                           {"I" + std::to_string(i + 3), "I" + std::to_string(i + 4)});
    Event m = map_testing::map_event(EventKind::Marriage, std::to_string(1820 + i),
                                     pick(0, 1) ? std::optional<std::string>(names[pick(0, 4)]) : std::nullopt);
    fam.events.push_back(m);
  }
  return v;
}

MapSelection random_lineage(const MapVault& v) {
  MapSelection s;
  std::map<std::string, std::string> lineage;
  for (const RelativeEntry& e : reachable_relatives(v.tree, "I1", false, true))
    if (e.linked_to && e.id != "I1") lineage.emplace(e.id, *e.linked_to);
  s.lineage = std::move(lineage);
  s.lineage_root = "I1";
  s.full_descendant_routes = true;
  s.afterlife = true;
  return s;
}

void expect_valid_geometry(const MapGeometry& g) {
  ASSERT_EQ(g.roles.size(), g.draws.size());
  std::size_t filed = 0;
  for (const auto& [cell, entries] : g.occupancy)
    for (const OccupancyEntry& e : entries) {
      ASSERT_LT(e.first, g.draws.size());
      ASSERT_LT(e.second, g.draws[e.first].events.size());
      EXPECT_EQ(occupancy_cell_of(g.draws[e.first].events[e.second].x, g.draws[e.first].events[e.second].y), cell);
      ++filed;
    }
  std::size_t events = 0;
  for (std::size_t d = 0; d < g.draws.size(); ++d) {
    EXPECT_EQ(g.draw_idx.at(g.draws[d].person_id), d);
    for (std::size_t e = 0; e < g.draws[d].events.size(); ++e) {
      ++events;
      const DrawEvent& ev = g.draws[d].events[e];
      EXPECT_EQ(sunflower_offset_of_rank(ev.cell_rank), sunflower_offset_by_scan(g, d, e, ev.x, ev.y))
          << "the recorded rank is the scan's";
    }
  }
  EXPECT_EQ(filed, events) << "every event filed once";
  for (const ChildHost& host : g.child_hosts) {
    ASSERT_LT(host.draw, g.draws.size());
    ASSERT_LT(host.arrival_event, g.draws[host.draw].events.size());
    for (std::size_t p : host.parents) EXPECT_LT(p, g.draws.size());
  }
}

// The per-layout tables against the scans they replace: a draw's arrival as
// a child is that of the last host of the draw; the root's children are the
// hosts whose parents include the root.
void expect_tables_equal_scans(const MapGeometry& g) {
  const auto fast = arrival_events_by_draw(g);
  for (std::size_t d = 0; d < g.draws.size(); ++d) {
    std::optional<std::size_t> scanned;
    for (const ChildHost& host : g.child_hosts)
      if (host.draw == d) scanned = host.arrival_event;
    EXPECT_EQ(fast[d], scanned) << d;
  }
  const LineageStory story = prepare_lineage_story(g, map_testing::at_year(1900), shown_kinds_of({}));
  std::unordered_map<std::size_t, std::size_t> children;
  if (story.root_index)
    for (const ChildHost& host : g.child_hosts)
      for (std::size_t p : host.parents)
        if (p == *story.root_index) children.insert_or_assign(host.draw, host.arrival_event);
  EXPECT_EQ(story.root_children, children);
}

void expect_valid_layout(const MapLayout& layout) {
  for (std::size_t i = 0; i < layout.place_groups.size(); ++i) {
    const MapPlaceGroup& group = layout.place_groups[i];
    EXPECT_EQ(layout.place_group_index.at(group.key), i);
    for (std::size_t e : group.events) {
      ASSERT_LT(e, layout.events.size());
      EXPECT_EQ(layout.events[e].place, group.key);
    }
  }
  EXPECT_EQ(layout.place_group_index.size(), layout.place_groups.size());
  for (const MapLink& link : layout.links)
    for (std::size_t e : link.events) EXPECT_LT(e, layout.events.size());
  ASSERT_EQ(layout.route_bends.size(), layout.routes.size());
  for (std::size_t r = 0; r < layout.routes.size(); ++r)
    EXPECT_EQ(layout.route_bends[r].size(), layout.routes[r].points.empty() ? 0 : layout.routes[r].points.size() - 1);
}

TEST(MapRandomVaults, IndicesRanksAndDeterminism) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const MapVault v = random_map_vault(seed);
    for (const MapSelection& selection : {MapSelection{}, random_lineage(v)}) {
      const MapGeometry g = v.build(selection);
      expect_valid_geometry(g);
      expect_tables_equal_scans(g);
      if (selection.lineage) {
        EXPECT_FALSE(g.child_hosts.empty()) << "the lineage has children to host";
      }
      for (std::int32_t year : {1830, 1870, 1950}) {
        MapLayoutRequest r = map_testing::at_year(year, static_cast<std::uint8_t>(year % 13));
        r.life_story = year == 1870;
        r.journey_generations = static_cast<std::uint8_t>(seed % 4);
        const MapLayout layout = compute_map_layout(g, r);
        expect_valid_layout(layout);
        EXPECT_EQ(compute_map_layout(g, r), layout) << "made twice";
        EXPECT_EQ(compute_map_layout(v.build(selection), r), layout) << "from a geometry built again";
        MapLayout elsewhere;
        std::thread worker([&] { elsewhere = compute_map_layout(g, r); });
        worker.join();
        EXPECT_EQ(elsewhere, layout) << "made on another thread";
      }
    }
  }
}

// A layout prepared once for a film serves every month of it: each month's
// layout through it equals the layout made afresh for that month, in and
// after the story phase, for each journey depth and with groups hidden.
TEST(MapRandomVaults, APreparedLayoutGivesEveryMonthsLayout) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const MapVault v = random_map_vault(seed);
    for (const bool full_routes : {true, false}) {
      MapSelection selection = random_lineage(v);
      selection.full_descendant_routes = full_routes;
      const auto g = std::make_shared<const MapGeometry>(v.build(selection));
      for (std::uint8_t journey : {std::uint8_t{1}, std::uint8_t{3}}) {
        MapLayoutRequest r = map_testing::at_year(g->min_year, 1);
        r.life_story = true;
        r.journey_generations = journey;
        if (journey == 1) r.hidden_groups = {3};
        const std::shared_ptr<const PreparedLayout> prepared = prepare_map_layout(g, r);
        MapLayoutRequest other = r;
        other.journey_generations = 2;
        EXPECT_FALSE(prepared_layout_serves(*prepared, *g, other));
        EXPECT_TRUE(prepared->story.has_story_phase);
        std::size_t compared = 0;
        for (std::int32_t m = month_number(g->min_year, 1); m <= month_number(g->max_year, 12); m += 5) {
          const auto [year, month] = month_of_index(m);
          r.year = year;
          r.month = month;
          ASSERT_TRUE(prepared_layout_serves(*prepared, *g, r));
          ASSERT_EQ(compute_map_layout(*prepared, r), compute_map_layout(*g, r)) << year << "-" << int(month);
          ++compared;
        }
        EXPECT_GT(compared, 20u);
      }
    }
  }
}

// A film lays each month out from the layout of the month before: month by
// month, after a jump and after a step back, the layout equals the one made
// afresh, in and after the story phase, with and without the deceased, for
// each journey depth and with a group hidden.
TEST(MapRandomVaults, ALayoutFromTheMonthBeforeEqualsAFreshOne) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const MapVault v = random_map_vault(seed);
    MapSelection full = random_lineage(v);
    full.full_descendant_routes = true;
    for (const MapSelection& selection : {MapSelection{}, random_lineage(v), full}) {
      const auto g = std::make_shared<const MapGeometry>(v.build(selection));
      for (const int variant : {0, 1, 2}) {
        SCOPED_TRACE(variant);
        MapLayoutRequest r = map_testing::at_year(g->min_year, 1);
        r.life_story = selection.lineage.has_value();
        r.journey_generations = static_cast<std::uint8_t>(variant == 1 ? 1 : 3);
        r.show_deceased = variant != 2;
        if (variant == 1) r.hidden_groups = {3};
        const std::shared_ptr<const PreparedLayout> prepared = prepare_map_layout(g, r);
        const std::int32_t first = month_number(g->min_year - 1, 1);
        const std::int32_t last = month_number(g->max_year + 1, 12);
        std::vector<std::int32_t> months;
        const std::int32_t step = seed == 1 ? 1 : 3;
        for (std::int32_t m = first; m <= last; m += step) months.push_back(m);
        // Jumps forward, steps back and a jump back to the start.
        for (const std::int32_t m : {first + 250, first + 249, first + 600, first + 200, last, first - 5})
          months.push_back(m);
        LayoutTrail trail;
        std::size_t laid_out = 0;
        for (const std::int32_t m : months) {
          std::tie(r.year, r.month) = month_of_index(m);
          const std::shared_ptr<const MapLayout>& advanced = lay_out_month(trail, prepared, r);
          ASSERT_EQ(*advanced, compute_map_layout(*g, r)) << r.year << "-" << int(r.month);
          ASSERT_EQ(advanced->place_groups, map_place_groups(advanced->events, [](std::size_t) { return true; }));
          laid_out += advanced->events.size();
        }
        EXPECT_GT(laid_out, 0u);
      }
    }
  }
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// A lineage story in which persons marry twice and more and the lineage's
// members have several descendants shown: month by month, the links of a
// layout through the film's trail (which looks only at the persons shown)
// equal those of a layout made afresh.
TEST(MapRandomVaults, TheLinksOfRemarriedPersonsEqualAFreshLayoutsLinks) {
  for (std::uint32_t seed : {5u, 6u, 7u}) {
    SCOPED_TRACE(seed);
    MapVault v = random_map_vault(seed);
    // Second and third marriages, with and without a place.
    const char* places[] = {"Zwickau", "Leipzig"};
    for (int i = 1, f = 1; i + 7 <= 60; i += 4, ++f) {
      for (const int other : {i + 5, i + 7}) {
        Family& fam = v.family("FR" + std::to_string(f) + "_" + std::to_string(other), "I" + std::to_string(i),
                               "I" + std::to_string(other));
        const std::optional<std::string> at =
            other % 2 == 0 ? std::optional<std::string>(places[other % 4 == 0 ? 0 : 1]) : std::nullopt;
        fam.events.push_back(map_testing::map_event(EventKind::Marriage, std::to_string(1830 + i), at));
      }
    }
    const auto g = std::make_shared<const MapGeometry>(v.build(random_lineage(v)));
    for (const std::uint8_t journey : {std::uint8_t{1}, std::uint8_t{3}}) {
      MapLayoutRequest r = map_testing::at_year(g->min_year, 1);
      r.life_story = true;
      r.journey_generations = journey;
      const std::shared_ptr<const PreparedLayout> prepared = prepare_map_layout(g, r);
      LayoutTrail trail;
      std::size_t links = 0;
      for (std::int32_t m = month_number(g->min_year, 1); m <= month_number(g->max_year + 1, 12); m += 7) {
        std::tie(r.year, r.month) = month_of_index(m);
        const MapLayout fresh = compute_map_layout(*g, r);
        ASSERT_EQ(lay_out_month(trail, prepared, r)->links, fresh.links) << r.year << "-" << int(r.month);
        ASSERT_EQ(compute_map_layout(*prepared, r).links, fresh.links) << r.year << "-" << int(r.month);
        links += fresh.links.size();
      }
      EXPECT_GT(links, 0u);
    }
  }
}

}  // namespace
}  // namespace corvane::ui
