// The map at one moment: statuses, the clock, groups, labels and names,
// the lineage story, spreading, place groups, links and approximate labels.
#include "gui/views/map/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "gui/views/map/layout/links.hpp"
#include "gui/views/map/places.hpp"
#include "gui/views/map/spread.hpp"
#include "map_fixture.hpp"

namespace corvane::ui {
namespace {

using map_testing::at_year;
using map_testing::map_event;
using map_testing::MapVault;

// Builds small family trees in a MapVault, turns them into a MapGeometry and checks what
// compute_map_layout shows at a given year and month. The geometry carries the selection and the
// request carries the moment, so one geometry often serves several layouts. Events are reduced to
// "person:date" in layout order, so the expected lists check the order as well as the content. The
// later tests hand made-up values straight to the functions for route bends, place groups, links
// and approximate labels.
std::vector<std::string> ids_of(const MapLayout& layout) {
  std::vector<std::string> out;
  for (const LaidOutEvent& e : layout.events) out.push_back(e.person_id + ":" + e.date);
  return out;
}

TEST(MapLayoutMoment, StatusesAndTheClock) {
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  v.person("I1", "1900", "Zwickau");
  v.event("I1", EventKind::Census, "1880", "Zwickau");  // before the birth: unborn then
  v.person("I2", "1850", "Zwickau");
  v.died("I2", "1890", "Zwickau");
  v.person("I3", "1850", "Zwickau");
  v.died("I3", "1889", "Zwickau");
  v.person("I4", "1890-02", "Zwickau");
  const MapGeometry g = v.build();
  MapLayoutRequest r = at_year(1890, 1);
  r.show_deceased = false;
  const MapLayout layout = compute_map_layout(g, r);
  std::map<std::string, int> status;
  for (const LaidOutEvent& e : layout.events) status[e.person_id] = e.status;
  // I1 has status 0, the census being earlier than the birth. I2 still counts as alive in 1890,
  // the year of death, while I3, dead since 1889, is left out.
  EXPECT_EQ(status, (std::map<std::string, int>{{"I1", 0}, {"I2", 1}}))
      << "the dead are hidden; February is after January";
  r.show_deceased = true;
  r.month = 0;
  const MapLayout all = compute_map_layout(g, r);
  EXPECT_EQ(ids_of(all), (std::vector<std::string>{"I1:1880", "I2:1850", "I2:1890", "I3:1850", "I3:1889"}))
      << "month 0 counts as January";
  // Only the last event a person has reached is current: of I2's two that is 1890, not 1850.
  for (const LaidOutEvent& e : all.events) EXPECT_EQ(e.current, e.date == "1880" || e.date == "1890" || e.date == "1889");
}

TEST(MapLayoutMoment, PlaceLabelsInByteOrderAndHistoricalNames) {
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  v.place("L2", "Zürich", 47.4, 8.5);
  v.place("L3", "Ávila", 40.7, -4.7);
  v.place("L4", "Aue", 50.6, 12.7);
  v.place("L5", "Aue", 50.6, 12.9);
  // At 1860 both Old and Narrow fit, and the shorter span wins. The blank name covers all the
  // years asked for but is never chosen, as 1950 shows.
  v.places.entries["L1"].historical_names = {{"Old", 1800, 1900}, {"Narrow", 1850, 1870}, {" ", 1000, 3000}};
  v.person("I1", "1850", "Ávila");
  v.event("I1", EventKind::Census, "1851", "Zürich");
  v.event("I1", EventKind::Census, "1852", "Zwickau");
  v.event("I1", EventKind::Census, "1853", "Zwickau");
  // Two places are called Aue, so the events are tied to an entry by id. L5 comes first in time,
  // yet L4 must come first in the list.
  Event& a = v.event("I1", EventKind::Census, "1854", "Aue");
  a.place->id = PlaceId{"L5"};
  Event& b = v.event("I1", EventKind::Census, "1855", "Aue");
  b.place->id = PlaceId{"L4"};
  const MapGeometry g = v.build();
  const MapLayout at1860 = compute_map_layout(g, at_year(1860));
  std::vector<std::string> labels;
  std::vector<std::string> keys;
  for (const PlaceTally& t : at1860.places) {
    labels.push_back(t.label);
    keys.push_back(t.key.text);
  }
  ASSERT_EQ(labels.size(), 5u);
  // In UTF-8 the second byte of Zwickau, w, is below the first byte of ü, and Á starts above Z.
  // Alphabetical sorting would put Ávila near the front.
  EXPECT_EQ(labels[2], "Zwickau");
  EXPECT_EQ(labels[3], "Zürich");
  EXPECT_EQ(labels[4], "Ávila");
  EXPECT_EQ((std::vector<std::string>{keys[0], keys[1]}), (std::vector<std::string>{"L4", "L5"})) << "equal labels by key";
  // Two censuses at Zwickau make one place with a count of two.
  EXPECT_EQ(at1860.places[2].count, 2u);
  EXPECT_EQ(at1860.places[2].historical_name, "Narrow");
  EXPECT_EQ(compute_map_layout(g, at_year(1880)).places[2].historical_name, "Old");
  EXPECT_EQ(compute_map_layout(g, at_year(1950)).places[2].historical_name, std::nullopt);
  // A name without an end year holds from its first year on.
  std::vector<HistoricalName> open{{"Neu", 1900, std::nullopt}};
  EXPECT_EQ(historical_name_in_year(open, 1899), std::nullopt);
  EXPECT_EQ(historical_name_in_year(open, 2500), "Neu");
}

TEST(MapLayoutMoment, SurnamesAndTagsThinnedBySearchKey) {
  std::vector<std::string> names{"Müller", "Abel", "Muller", "MÜLLER", "abel"};
  // Case and accents are folded for the comparison, and of equal names the first in the list
  // survives: Müller stands before Muller and MÜLLER.
  sort_by_search_key(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Abel", "Müller"}));
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  v.person("I1", "1850", "Zwickau").name.surname = "Müller";
  v.person("I2", "1850", "Zwickau").name.surname = "Muller";
  // The blank tag is dropped and the others come out sorted.
  v.tree.persons["I2"].set_tags({"b", " ", "a"});
  const MapLayout layout = compute_map_layout(v.build(), at_year(1900));
  EXPECT_EQ(layout.surnames, std::vector<std::string>{"Müller"});
  EXPECT_EQ(layout.tags, (std::vector<std::string>{"a", "b"}));
  // The surnames fold into one, but both persons keep their own entry.
  ASSERT_EQ(layout.locate_entries.size(), 2u);
  EXPECT_EQ(layout.locate_entries[0].label.substr(0, 3), "PI1");
}

// Root R with a child C, grandchild G and great-grandchild H.
MapVault generations_vault() {
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  v.place("L2", "Leipzig", 51.3, 12.4);
  const char* ids[] = {"R", "C", "G", "H"};
  // Births fall in 1800, 1825, 1850 and 1875, each followed ten years later by a census in
  // Leipzig: two events a person, eight in all.
  for (int i = 0; i < 4; ++i) {
    v.person(ids[i], std::to_string(1800 + 25 * i), "Zwickau");
    v.event(ids[i], EventKind::Census, std::to_string(1810 + 25 * i), "Leipzig");
  }
  v.family("F1", "R", std::nullopt, {"C"});
  v.family("F2", "C", std::nullopt, {"G"});
  v.family("F3", "G", std::nullopt, {"H"});
  return v;
}

MapSelection generations_lineage() {
  MapSelection s;
  // The map leads from child to parent; the root has no entry of its own and is named separately.
  s.lineage = std::map<std::string, std::string>{{"C", "R"}, {"G", "C"}, {"H", "G"}};
  s.lineage_root = "R";
  s.full_descendant_routes = true;
  return s;
}

TEST(MapLineageStory, JourneyDepth) {
  const MapVault v = generations_vault();
  const MapGeometry g = v.build(generations_lineage());
  MapLayoutRequest r = at_year(1950);
  // One generation below the root keeps its whole journey, the next is cut to a single event and
  // anything deeper is dropped.
  r.journey_generations = 1;
  const MapLayout one = compute_map_layout(g, r);
  EXPECT_EQ(ids_of(one), (std::vector<std::string>{"C:1825", "C:1835", "G:1850", "R:1800", "R:1810"}))
      << "the grandchild shows its anchor only, the great-grandchild nothing";
  std::vector<std::string> routes;
  for (const MapRoute& route : one.routes) routes.push_back(route.person_id);
  EXPECT_EQ(routes, (std::vector<std::string>{"C", "R"}));
  // Hiding group 0 takes the births away here, so G is shown by the census of 1860 instead of the
  // birth of 1850.
  r.hidden_groups = {0};
  const MapLayout hidden = compute_map_layout(g, r);
  EXPECT_EQ(ids_of(hidden), (std::vector<std::string>{"C:1835", "G:1860", "R:1810"})) << "the anchor moves";
  r = at_year(1950);
  EXPECT_EQ(compute_map_layout(g, r).events.size(), 8u) << "3 keeps every generation";
  MapSelection trimmed = generations_lineage();
  // Without full descendant routes only the root's line remains, and routes_trimmed tells that
  // others were left out.
  trimmed.full_descendant_routes = false;
  const MapLayout plain = compute_map_layout(v.build(trimmed), r);
  ASSERT_EQ(plain.routes.size(), 1u);
  EXPECT_EQ(plain.routes[0].person_id, "R");
  EXPECT_TRUE(plain.routes_trimmed);
}

TEST(MapLineageStory, StoryPhaseHoldsDescendantsBack) {
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  v.person("R", "1850-03", "Zwickau");
  v.died("R", "1863");
  v.event("R", EventKind::Residence, "1862-07", "Zwickau");
  v.event("R", EventKind::Residence, "1870-05", "Zwickau");  // after death
  // C has no place and so yields no event; the person is needed only to link G to R.
  v.person("C", "1830");
  v.person("G", "1859-01", "Zwickau");
  // R takes part in this event, which is why it shows while G's own birth a month earlier is still
  // held back.
  v.event("G", EventKind::Census, "1859-02", "Zwickau").participants = {"R"};
  MapSelection s;
  s.lineage = std::map<std::string, std::string>{{"C", "R"}, {"G", "C"}};
  s.lineage_root = "R";
  s.afterlife = true;
  s.full_descendant_routes = true;
  s.year_span = std::pair{1800, 1900};
  const MapGeometry g = v.build(s);
  MapLayoutRequest r = at_year(1860, 6);
  r.life_story = true;
  const MapLayout held = compute_map_layout(g, r);
  // Months are counted from year 0 with January as 0, so May 1870 is 1870 * 12 + 4 = 22444.
  EXPECT_EQ(held.root_afterlife, 1870 * 12 + 4);
  EXPECT_EQ(ids_of(held), (std::vector<std::string>{"G:1859-02", "R:1850-03"}));
  // R's death is dated 1863 without a month, so January already reaches it and G's birth no longer
  // waits.
  r.year = 1863;
  r.month = 1;
  EXPECT_EQ(ids_of(compute_map_layout(g, r)),
            (std::vector<std::string>{"G:1859-01", "G:1859-02", "R:1850-03", "R:1862-07"}));
  r.life_story = false;
  r.year = 1860;
  r.month = 6;
  EXPECT_EQ(ids_of(compute_map_layout(g, r)).size(), 3u) << "without the life story nothing waits";
}

TEST(MapLineageStory, OutsiderBorrowsTheMembersPlaceAtAMarriageWithoutPlace) {
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  v.place("L2", "Leipzig", 51.3, 12.4);
  v.person("M", "1820", "Zwickau");
  v.event("M", EventKind::Residence, "1840", "Leipzig");
  v.person("O", "1822", "Zwickau");
  v.family("F1", "M", "O").events.push_back(map_event(EventKind::Marriage, "1845-06"));
  MapSelection s;
  // The lineage is present but empty: M is the root alone, and O, the spouse, stands outside it.
  s.lineage = std::map<std::string, std::string>{};
  s.lineage_root = "M";
  const MapGeometry g = v.build(s);
  const auto leipzig = g.draws[g.draw_idx.at("M")].events[1];
  auto outsider_route = [&](std::int32_t year) {
    const MapLayout layout = compute_map_layout(g, at_year(year));
    for (const MapRoute& route : layout.routes)
      if (route.person_id == "O") return route;
    // A missing route comes back without points, so the size checks below fail instead of passing
    // by chance.
    return MapRoute{};
  };
  EXPECT_EQ(outsider_route(1844).points.size(), 1u);
  const MapRoute joined = outsider_route(1845);
  ASSERT_EQ(joined.points.size(), 2u);
  // The fields of a route point run year, x, month, y. O never had an event in Leipzig; the point
  // is where M lived when they married.
  EXPECT_EQ(joined.points[1], (RoutePoint{1845, leipzig.x, 6, leipzig.y}));
  EXPECT_TRUE(joined.dashed);
  // The stops are month numbers counted as year * 12 + month - 1. Dates without a month count as
  // January, and June 1845 gives 1845 * 12 + 5. The marriage is a stop although it has no place of
  // its own.
  EXPECT_EQ(compute_map_layout(g, at_year(1850)).root_stops, (std::vector<std::int32_t>{1820 * 12, 1840 * 12, 1845 * 12 + 5}));
}

TEST(MapSpread, SunflowerAndScan) {
  EXPECT_EQ(sunflower_offset_of_rank(0), (std::pair{0.0f, 0.0f}));
  const auto [x1, y1] = sunflower_offset_of_rank(1);
  EXPECT_NEAR(std::hypot(x1, y1), 0.06f, 1e-6);
  EXPECT_NEAR(std::atan2(y1, x1), 2.3999631f, 1e-5);
  const auto [x4, y4] = sunflower_offset_of_rank(4);
  // The distance grows with the square root of the rank: 0.06 * sqrt(4) = 0.12, while the angle
  // turns by about 2.4 radians a rank.
  EXPECT_NEAR(std::hypot(x4, y4), 0.12f, 1e-6);
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  for (const char* id : {"I1", "I2", "I3"}) v.person(id, "1850", "Zwickau");
  const MapGeometry g = v.build();
  MapLayoutRequest r = at_year(1900);
  const MapLayout spread = compute_map_layout(g, r);
  for (std::size_t d = 0; d < 3; ++d) {
    // The scan must find the same offset as the layout, compared without tolerance. Each person
    // has a single event, so layout event d belongs to draw d.
    const auto [dx, dy] = sunflower_offset_by_scan(g, d, 0, g.draws[d].events[0].x, g.draws[d].events[0].y);
    EXPECT_EQ(spread.events[d].x, g.draws[d].events[0].x + dx);
    EXPECT_EQ(spread.events[d].y, g.draws[d].events[0].y + dy);
  }
  EXPECT_EQ(spread.events[0].x, spread.events[0].place_x) << "the first stays on its place";
  r.points_at_places = true;
  for (const LaidOutEvent& e : compute_map_layout(g, r).events) EXPECT_EQ(std::pair(e.x, e.y), std::pair(e.place_x, e.place_y));
}

MapRoute route_of(std::string id, std::vector<RoutePoint> points) {
  MapRoute r;
  r.person_id = std::move(id);
  r.points = std::move(points);
  return r;
}

TEST(MapSpread, RouteBends) {
  const RoutePoint a{1850, 10, 1, 10};
  const RoutePoint b{1860, 20, 1, 10};
  const RoutePoint b_late{1870, 20, 1, 10};
  const RoutePoint a_late{1870, 10, 1, 10};
  // The result holds one list per route in input order, with one bend per segment. I1 arrives in
  // 1860 and keeps the straight line; I2, listed first but arriving in 1870, bends by 10.
  EXPECT_EQ(route_bends({route_of("I2", {a, b_late}), route_of("I1", {a, b})}),
            (std::vector<std::vector<float>>{{10}, {0}}))
      << "by arrival";
  // Further routes along the same way go to alternate sides, so three make 0, 10 and -10.
  EXPECT_EQ(route_bends({route_of("I1", {a, b}), route_of("I2", {a, b}), route_of("I3", {a, b})}),
            (std::vector<std::vector<float>>{{0}, {10}, {-10}}));
  EXPECT_EQ(route_bends({route_of("I1", {a, b}), route_of("I2", {b, a_late})}),
            (std::vector<std::vector<float>>{{0}, {-10}}))
      << "the opposite way reverses";
  // 0.0004 is below 1/1024, about 0.00098, so both ends count as one spot and there is nothing to
  // bend.
  const RoutePoint near{1860, 10 + 0.0004f, 1, 10};
  EXPECT_EQ(route_bends({route_of("I1", {a, near}), route_of("I2", {a, near})}),
            (std::vector<std::vector<float>>{{0}, {0}}))
      << "within 1/1024 the segment collapses";
  // Routes with one point or none have no segment, but they keep their empty list so that the
  // result still lines up with the input.
  EXPECT_EQ(route_bends({route_of("I1", {a}), route_of("I2", {})}), (std::vector<std::vector<float>>{{}, {}}));
}

LaidOutEvent at_place(std::string place, std::string person, std::int32_t year, std::uint8_t month,
                      MapPlaceKey::Form form = MapPlaceKey::Form::Entry) {
  LaidOutEvent e;
  e.place = MapPlaceKey{form, std::move(place)};
  e.person_id = std::move(person);
  // The label is padded with blanks on purpose; the group is expected to carry it trimmed.
  e.place_label = " " + e.place.text + " ";
  e.year = year;
  e.month = month;
  e.place_x = static_cast<float>(year);
  return e;
}

TEST(MapPlaceGroups, MonthOrderPersonsAndKeys) {
  const std::vector<LaidOutEvent> events = {
      at_place("Ab", "I4", 1860, 0),  at_place("Ab", "I7", 1852, 3), at_place("Ab", "I4", 1850, 0),
      at_place("Ab", "I9", 1850, 1),  at_place("Abc", "I1", 1850, 1), at_place("B", "I1", 1850, 1),
      at_place("zz", "I1", 1850, 1, MapPlaceKey::Form::Note), at_place("Aachen", "I1", 300000000, 1),
      at_place("Aachen", "I2", 400000000, 1)};
  const auto all = map_place_groups(events, [](std::size_t) { return true; });
  std::vector<std::string> keys;
  for (const MapPlaceGroup& group : all) keys.push_back(group.key.text);
  // The place known only by a note comes before the entries, though zz is last by text; within the
  // entries the text decides.
  EXPECT_EQ(keys, (std::vector<std::string>{"zz", "Aachen", "Ab", "Abc", "B"}));
  const MapPlaceGroup& ab = all[2];
  EXPECT_EQ(ab.events, (std::vector<std::size_t>{2, 3, 1, 0})) << "month 0 sorts with January, then list order";
  // Persons are listed once, by their first event in time: I4 appears in 1850 and again in 1860.
  EXPECT_EQ(ab.persons, (std::vector<std::string>{"I4", "I9", "I7"}));
  // latest is an index into the events passed in, not into the group: event 0 is the one of 1860.
  EXPECT_EQ(ab.latest, 0u);
  EXPECT_EQ(ab.label, "Ab");
  // 300000000 * 12 exceeds the largest 32-bit signed number, 2147483647. Both years end at the
  // same limit and compare equal instead of wrapping round.
  EXPECT_EQ(all[1].events, (std::vector<std::size_t>{7, 8})) << "saturated month numbers keep list order";
  // The filter is given the index in the full list, and the group keeps that index, 7, rather than
  // renumbering.
  const auto some = map_place_groups(events, [](std::size_t i) { return i == 7; });
  ASSERT_EQ(some.size(), 1u);
  EXPECT_EQ(some[0].events, std::vector<std::size_t>{7});
}

MapGeometry link_geometry() {
  MapGeometry g;
  // X and Y are each other's parent, so a climb from Z would never end unless the search notices
  // the circle.
  g.selection.lineage = std::map<std::string, std::string>{{"C", "P"}, {"P", "G"}, {"Z", "Y"}, {"Y", "X"}, {"X", "Y"}};
  g.marriages = {{"C", "S", 1900, 0, std::nullopt}, {"G", "W", 1901, 0, std::nullopt}, {"C", "T", 1890, 0, std::pair{5.0f, 5.0f}}};
  return g;
}

TEST(MapLinks, LineageAndMarriages) {
  const MapGeometry g = link_geometry();
  // P, X and Y have no position. For C the search therefore goes past P to G, while above Z there
  // is nobody to link to.
  const PersonPositions positions{{"C", {1, 1}}, {"G", {3, 3}}, {"S", {2, 2}}, {"W", {4, 4}}, {"T", {6, 6}},
                                  {"Z", {9, 9}}};
  LaidOutEvent c;
  c.person_id = "C";
  c.x = 1;
  c.y = 1;
  const std::vector<LaidOutEvent> events{c};
  // In 1900 the marriage of that year and the one of 1890 are drawn, the latter through its own
  // place at 5,5; the one of 1901 is not.
  const std::vector<MapLink> links = map_links(g, 1900, positions, events);
  const std::vector<MapLink> expected = {
      {{0}, 1, 1, 2, 2, true},     // married this year, no place
      {{0}, 1, 1, 5, 5, true},     // with a place: both partners to it
      {{0}, 3, 3, 1, 1, false},    // from the grandparent, the parent has no position
      {{0}, 6, 6, 5, 5, true},
  };
  EXPECT_EQ(links, expected) << "above Z, X and Y lead round in a circle: nothing; next year's marriage waits";
}

TEST(MapLinks, ApproximateLabels) {
  MapGeometry g;
  g.world_w = 2000;
  // L8 and L9 are missing from this table, so the tallies below count as exact places.
  g.approximate = std::make_shared<const ApproximateTable>(ApproximateTable{
      {MapPlaceKey{MapPlaceKey::Form::Note, "L1"}, "Sachsen"},
      {MapPlaceKey{MapPlaceKey::Form::Note, "L2"}, "Sachsen"},
      {MapPlaceKey{MapPlaceKey::Form::Note, "L3"}, "Sachsen"},
      {MapPlaceKey{MapPlaceKey::Form::Note, "L4"}, "Bayern"},
      {MapPlaceKey{MapPlaceKey::Form::Note, "L5"}, "Zürich"}});
  auto tally = [](std::string id, float x, float y, std::string label = "x") {
    return PlaceTally{MapPlaceKey{MapPlaceKey::Form::Note, std::move(id)}, label, label, std::nullopt, 1, x, y};
  };
  // L2 lies 2 units from L1 and stays unlabelled. L3 is 1 unit from L2 but 3 from L1, so only
  // labels already given block another. L4 shares its point with the exact L9, and L5, one unit
  // from L8, folds to the same name.
  const std::vector<PlaceTally> tallies = {tally("L1", 100, 100), tally("L2", 102, 100), tally("L3", 103, 100),
                                           tally("L4", 50, 50),   tally("L9", 50, 50, "Exact"),
                                           tally("L5", 201, 200), tally("L8", 200, 200, "Zurich")};
  std::vector<std::string> labelled;
  for (const ApproximateLabel& l : approximate_place_labels(g, tallies)) labelled.push_back(l.key.text);
  EXPECT_EQ(labelled, (std::vector<std::string>{"L1", "L3"}))
      << "2 units apart: once; 3 apart: both; never on an exact place nor beside its folded name";
}

}  // namespace
}  // namespace corvane::ui
