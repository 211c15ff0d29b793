// The map geometry: which facts are drawn, where in the year they fall, the
// ages, the marriages, union facts, roles, spans and the lineage helpers.
#include "gui/views/map/geometry.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/views/map/order.hpp"
#include "map_fixture.hpp"
#include "model/snapshot.hpp"

namespace corvane::ui {
namespace {

using map_testing::map_event;
using map_testing::MapVault;

// One person, born 1850-03-10 in Zwickau and died 1900-05-10 in Leipzig. The ages and days
// expected in the tests below are worked out from these two dates, so changing either one changes
// the tables.
MapVault fact_vault() {
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  v.place("L2", "Leipzig", 51.3, 12.4);
  v.places.entries["L3"].raw_first_seen = "Nowhere";  // no coordinate
  // L3 is written straight into the entries, so the index is rebuilt for the name "Nowhere" to be
  // looked up. That keeps "known but without a coordinate" a different case from "Atlantis", which
  // is not in the vault at all.
  v.places.reindex();
  v.person("I1", "1850-03-10", "Zwickau");
  v.died("I1", "1900-05-10", "Leipzig");
  return v;
}

// The drawn facts of I1 when it has one more event.
std::vector<DrawEvent> drawn_with(MapVault v, const Event& extra, const MapSelection& selection = {}) {
  // The vault is taken by value, so the extra event goes into a copy and the caller's vault can be
  // used again.
  v.tree.persons["I1"].events.push_back(extra);
  const MapGeometry g = v.build(selection);
  // A selection may draw nobody, and front() on an empty vector is undefined. The empty result
  // then reads the same as "the event is not drawn".
  if (g.draws.empty()) return {};
  std::vector<DrawEvent> out;
  // Birth and death are left out, so what remains is the extra event alone, and a size of 0 or 1
  // answers whether it was drawn.
  for (const DrawEvent& e : g.draws.front().events)
    if (e.kind != EventKind::Birth && e.kind != EventKind::Death) out.push_back(e);
  return out;
}

TEST(MapDrawnFacts, WhatIsDrawnAndWhereInTheYear) {
  struct Case {
    const char* what;
    Event event;
    bool drawn;
    MonthDay at;
    std::optional<std::int32_t> age;
    bool afterlife;
  };
  // Death on 1900-05-10 settles the vague burials: "1900" alone goes to the month after, {6, 0},
  // while "1900-05" takes the day of death, {5, 10}. A baptism gets no such help and stays at {5,
  // 0}. Ages count full birthdays: 49 on 9 March 1900, 50 on 10 March. With a bare year they are
  // the difference of years, 1890 - 1850 = 40. A burial in 1905 keeps the age at death, 50 and not
  // 55, and is not afterlife, whereas a residence that year has no age and is.
  const std::vector<Case> cases = {
      {"no place", map_event(EventKind::Census, "1880"), false, {}, {}, false},
      {"unlocated place", map_event(EventKind::Census, "1880", "Nowhere"), false, {}, {}, false},
      {"unknown place", map_event(EventKind::Census, "1880", "Atlantis"), false, {}, {}, false},
      {"no year", map_event(EventKind::Census, "spring", "Zwickau"), false, {}, {}, false},
      {"no date", map_event(EventKind::Census, std::nullopt, "Zwickau"), false, {}, {}, false},
      {"burial in the year of death", map_event(EventKind::Burial, "1900", "Leipzig"), true, {6, 0}, 50, false},
      {"burial in the month of death", map_event(EventKind::Burial, "1900-05", "Leipzig"), true, {5, 10}, 50, false},
      {"baptism in the month of death", map_event(EventKind::Baptism, "1900-05", "Leipzig"), true, {5, 0}, 50, false},
      {"a day before the birthday", map_event(EventKind::Census, "1900-03-09", "Zwickau"), true, {3, 9}, 49, false},
      {"on the birthday", map_event(EventKind::Census, "1900-03-10", "Zwickau"), true, {3, 10}, 50, false},
      {"the year alone", map_event(EventKind::Census, "1890", "Zwickau"), true, {0, 0}, 40, false},
      {"before the birth", map_event(EventKind::Census, "1840", "Zwickau"), true, {0, 0}, std::nullopt, false},
      {"residence after death", map_event(EventKind::Residence, "1905", "Zwickau"), true, {0, 0}, std::nullopt, true},
      {"burial after death keeps its age", map_event(EventKind::Burial, "1905", "Zwickau"), true, {0, 0}, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<DrawEvent> drawn = drawn_with(fact_vault(), c.event);
    // This must stop the test when it fails, because drawn[0] is read below. It also ends the
    // remaining cases, and the trace names the one that failed.
    ASSERT_EQ(drawn.size(), c.drawn ? 1u : 0u);
    // Rows that are not drawn hold only placeholders in their last three columns, so nothing there
    // is compared.
    if (!c.drawn) continue;
    EXPECT_EQ(drawn[0].at, c.at);
    EXPECT_EQ(drawn[0].age, c.age);
    EXPECT_EQ(drawn[0].afterlife, c.afterlife);
  }
}

TEST(MapDrawnFacts, DeathDatesWithoutMonthOrOnChristmasEve) {
  {
    MapVault v = fact_vault();
    // A second call replaces the death from fact_vault, so a single death remains. With no month
    // known for it, there is no following month to give the burial, and it stays at {0, 0}.
    v.died("I1", "1900", "Leipzig");
    const auto drawn = drawn_with(v, map_event(EventKind::Burial, "1900", "Leipzig"));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].at, (MonthDay{0, 0}));
  }
  {
    MapVault v = fact_vault();
    // A month after December would leave the year 1900, so the burial falls on the day of death
    // itself, {12, 24}, and not in a month 13.
    v.died("I1", "1900-12-24", "Leipzig");
    const auto drawn = drawn_with(v, map_event(EventKind::Burial, "1900", "Leipzig"));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].at, (MonthDay{12, 24}));
  }
}

TEST(MapDrawnFacts, AfterlifeWithALineage) {
  MapSelection lineage;
  // An empty map is not the same as no map: the lineage rules are switched on, and I1 belongs to
  // the lineage only by being its root.
  lineage.lineage = std::map<std::string, std::string>{};
  lineage.lineage_root = "I1";
  MapSelection keep = lineage;
  keep.afterlife = true;
  const Event residence = map_event(EventKind::Residence, "1905", "Zwickau");
  EXPECT_TRUE(drawn_with(fact_vault(), residence, lineage).empty()) << "cut at death";
  ASSERT_EQ(drawn_with(fact_vault(), residence, keep).size(), 1u);
  EXPECT_TRUE(drawn_with(fact_vault(), residence, keep)[0].afterlife);
  // The cut at death spares a burial, even with afterlife off.
  EXPECT_EQ(drawn_with(fact_vault(), map_event(EventKind::Burial, "1905", "Zwickau"), lineage).size(), 1u);
}

TEST(MapDrawnFacts, OrderAndNotes) {
  MapVault v = fact_vault();
  v.died("I1", "1900", "Leipzig");
  Person& p = v.tree.persons["I1"];
  // The three events are added in the reverse of the expected order, and all carry the bare year
  // 1900. The order drawn therefore cannot come from the order of insertion.
  p.events.push_back(map_event(EventKind::Exhumation, "1900", "Leipzig"));
  p.events.push_back(map_event(EventKind::Burial, "1900", "Leipzig"));
  p.events.push_back(map_event(EventKind::Marriage, "1900", "Zwickau"));
  // Birth and death are not kept in this list, so index 1 is the burial and index 2 the marriage.
  // In the drawn list, which starts with birth and death, the same two stand at 3 and 2.
  p.events[1].texts_mut().note = "   ";
  p.events[2].texts_mut().note = "a  b\n c";
  const MapGeometry g = v.build();
  std::vector<EventKind> kinds;
  for (const DrawEvent& e : g.draws[0].events) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::Birth, EventKind::Death, EventKind::Marriage,
                                           EventKind::Burial, EventKind::Exhumation}));
  // A note of blanks alone counts as no note, and inside a note each run of spaces and line breaks
  // becomes one space.
  EXPECT_EQ(g.draws[0].events[3].note, std::nullopt);
  EXPECT_EQ(g.draws[0].events[2].note, "a b c");
}

// Root I1 married to I2; I3 their child in the lineage.
MapVault lineage_vault() {
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  v.person("I1", "1850", "Zwickau");
  v.person("I2", "1852", "Zwickau");
  v.person("I3", "1875", "Zwickau");
  // All three get the same kinds of events in the same years, so any difference in what is drawn
  // comes from their role in the lineage.
  for (const char* id : {"I1", "I2", "I3"}) {
    v.event(id, EventKind::Baptism, "1876", "Zwickau");
    v.event(id, EventKind::Marriage, "1877", "Zwickau");
    v.event(id, EventKind::Death, "1930", "Zwickau");
  }
  v.family("F1", "I1", "I2", {"I3"});
  return v;
}

MapSelection lineage_of_root() {
  MapSelection s;
  // Each key is a person and its value the next one towards the root. The root has no entry of its
  // own, so it has to be named separately.
  s.lineage = std::map<std::string, std::string>{{"I3", "I1"}};
  s.lineage_root = "I1";
  return s;
}

std::vector<EventKind> kinds_of(const MapGeometry& g, const std::string& id) {
  std::vector<EventKind> out;
  // Looked up by id, since the order of the draws need not be the order in which persons were
  // added to the vault.
  for (const DrawEvent& e : g.draws[g.draw_idx.at(id)].events) out.push_back(e.kind);
  return out;
}

TEST(MapDrawnFacts, LineageRules) {
  const MapGeometry g = lineage_vault().build(lineage_of_root());
  EXPECT_EQ(kinds_of(g, "I1"), (std::vector<EventKind>{EventKind::Birth, EventKind::Baptism, EventKind::Marriage,
                                                       EventKind::Death}))
      << "the root's facts all pass";
  EXPECT_EQ(kinds_of(g, "I2"), (std::vector<EventKind>{EventKind::Birth, EventKind::Marriage, EventKind::Death}))
      << "a spouse: no baptism, the marriage";
  EXPECT_EQ(kinds_of(g, "I3"), (std::vector<EventKind>{EventKind::Birth, EventKind::Death}))
      << "a descendant: birth and death";
  EXPECT_EQ(g.roles[g.draw_idx.at("I1")], MapRole::focus());
  EXPECT_EQ(g.roles[g.draw_idx.at("I2")], MapRole::partner(0, std::nullopt));
  EXPECT_EQ(g.roles[g.draw_idx.at("I3")], MapRole::descendant(1, 0));
  EXPECT_EQ(g.branch_roots, std::vector<std::string>{"I3"});
  ASSERT_EQ(g.child_hosts.size(), 1u);
  EXPECT_EQ(g.child_hosts[0].child, "I3");
  // The lineage names only I1 above I3. The second parent comes from family F1, and both are given
  // as indices into draws, not as ids.
  EXPECT_EQ(g.child_hosts[0].parents, (std::vector<std::size_t>{g.draw_idx.at("I1"), g.draw_idx.at("I2")}));
}

TEST(MapGeometryBuild, MarriagesAndUnionFacts) {
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  v.person("I1", "1850", "Zwickau");
  v.person("I2", "1852", "Zwickau");
  v.person("I3", "1853", "Zwickau");
  Family& f1 = v.family("F1", "I1", "I2");
  // The first marriage listed stands for the union. As it has no date, F1 gives no marriage,
  // although the one after it is dated 1875.
  f1.events.push_back(map_event(EventKind::Marriage, std::nullopt, "Zwickau"));
  f1.events.push_back(map_event(EventKind::Marriage, "1875", "Zwickau"));
  Family& f2 = v.family("F2", "I1", "I3");
  f2.events.push_back(map_event(EventKind::Marriage, "1880-06", "Zwickau"));
  Event divorce = map_event(EventKind::Divorce, "1890", "Zwickau");
  // I9 is not a person of this vault, yet the id is still passed on in shared_with.
  divorce.participants = {"I9"};
  f2.events.push_back(divorce);
  Family& f3 = v.family("F3", "I3", std::nullopt);
  f3.events.push_back(map_event(EventKind::Marriage, "1899", "Zwickau"));

  const MapGeometry plain = v.build();
  ASSERT_EQ(plain.marriages.size(), 1u) << "an undated first marriage and a one-partner union give none";
  EXPECT_EQ(plain.marriages[0].p2, "I3");
  EXPECT_EQ(plain.marriages[0].month, 6);
  EXPECT_TRUE(plain.marriages[0].place_xy);
  auto divorces = [](const MapGeometry& g, const std::string& id) {
    // One list for each divorce drawn, so a divorce shared with nobody would still differ from no
    // divorce at all.
    std::vector<std::vector<std::string>> out;
    for (const DrawEvent& e : g.draws[g.draw_idx.at(id)].events)
      if (e.kind == EventKind::Divorce) out.push_back(e.shared_with);
    return out;
  };
  EXPECT_EQ(divorces(plain, "I1"), (std::vector<std::vector<std::string>>{{"I9"}}));
  EXPECT_EQ(divorces(plain, "I3"), (std::vector<std::vector<std::string>>{{"I9"}}));
  EXPECT_EQ(kinds_of(plain, "I1"), (std::vector<EventKind>{EventKind::Birth, EventKind::Divorce}))
      << "no marriage is a union fact without a lineage";

  MapSelection lineage;
  // I3 is in the lineage by its key, and no root is set. I1 appears nowhere in it, so the divorce
  // moves wholly to I3, and I1 is now named among those who share it.
  lineage.lineage = std::map<std::string, std::string>{{"I3", "I0"}};
  lineage.full_descendant_routes = true;
  const MapGeometry with = v.build(lineage);
  EXPECT_TRUE(divorces(with, "I1").empty()) << "the second partner is in the lineage, the first is not";
  EXPECT_EQ(divorces(with, "I3"), (std::vector<std::vector<std::string>>{{"I1", "I9"}}));
}

TEST(MapGeometryBuild, SpansPresenceAndResearch) {
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  v.person("I1");
  v.died("I1", "1900", "Zwickau");
  v.person("I2", "1880", "Zwickau").research = true;
  // These settings are global and read during the build. I1 has no birth date, so the presumed
  // birth is 1900 - 80 = 1820.
  set_presence_settings(80, corvane::PresenceMode::All);
  const MapGeometry g = v.build();
  // Set to 60 right after the build and before the first ASSERT, so that a failure cannot leave 80
  // in force for other tests.
  set_presence_settings(60, corvane::PresenceMode::All);
  ASSERT_EQ(g.draws.size(), 1u) << "research persons are never drawn";
  EXPECT_EQ(g.draws[0].eff_birth, 1820);
  EXPECT_EQ(g.draws[0].eff_death, 1900);
  // The years run over drawn events only: neither the presumed birth in 1820 nor the research
  // person's birth in 1880 widens them.
  EXPECT_EQ(std::pair(g.min_year, g.max_year), std::pair(1900, 1900));

  MapSelection span;
  // A chosen span replaces the years of the events, so it starts at 1850 though nothing is drawn
  // before 1900. The second argument of build caps both ends: 2100 becomes 2000, and for 2050 to
  // 2100 both do.
  span.year_span = std::pair{1850, 2100};
  const MapGeometry cut = v.build(span, 2000);
  EXPECT_EQ(std::pair(cut.min_year, cut.max_year), std::pair(1850, 2000));
  span.year_span = std::pair{2050, 2100};
  const MapGeometry late = v.build(span, 2000);
  EXPECT_EQ(std::pair(late.min_year, late.max_year), std::pair(2000, 2000));

  const MapGeometry empty = MapVault{}.build();
  EXPECT_TRUE(empty.draws.empty() && empty.occupancy.empty() && empty.hist_spans.empty());
  EXPECT_EQ(std::pair(empty.min_year, empty.max_year), std::pair(0, 0));
  MapSelection nobody;
  // A set that is present but empty selects nobody, unlike one left unset, which puts no limit on
  // the persons.
  nobody.only = std::set<std::string>{};
  EXPECT_TRUE(v.build(nobody).draws.empty());
}

TEST(MapGeometryBuild, OccupancyCellsAndRanks) {
  MapVault v;
  v.place("L1", "Zwickau", 50.7, 12.5);
  v.person("I2", "1850", "Zwickau");
  v.person("I1", "1851", "Zwickau");
  v.event("I1", EventKind::Census, "1880", "Zwickau");
  const MapGeometry g = v.build();
  ASSERT_EQ(g.occupancy.size(), 1u);
  const auto& cell = g.occupancy.begin()->second;
  // Each entry is a draw index and an event index: I1's birth and census, then I2's birth. I2 was
  // added first and born earlier, yet comes second. The birth's rank of 2 is its position in this
  // cell.
  EXPECT_EQ(cell, (std::vector<OccupancyEntry>{{0, 0}, {0, 1}, {1, 0}}));
  EXPECT_EQ(g.draws[0].person_id, "I1");
  EXPECT_EQ(g.draws[1].events[0].cell_rank, 2u);
  // Cells are a sixteenth wide: 0.0624 * 16 = 0.9984, which still falls in cell 0.
  EXPECT_EQ(occupancy_cell_of(0.0624f, 0), occupancy_cell_of(0.0f, 0)) << "less than a sixteenth apart";
  // Converting NaN or a float too large for the integer type is undefined in C++, so NaN must give
  // 0 and 1e30 the largest value.
  EXPECT_EQ(occupancy_cell_of(std::numeric_limits<float>::quiet_NaN(), 1e30f),
            (OccupancyCell{0, std::numeric_limits<std::int64_t>::max()}));
}

TEST(MapLineageHelpers, DepthsBranchesAndKeys) {
  const LineageMap chain{{"A", "B"}, {"B", "C"}};
  // Depth counts the steps up the chain: A to B to C is 2. C is no key, so it has no depth, even
  // where it is the root.
  EXPECT_EQ(lineage_depth(chain, "A"), 2);
  EXPECT_EQ(lineage_depth(chain, "B"), 1);
  EXPECT_EQ(lineage_depth(chain, "C"), std::nullopt);
  MapSelection rooted;
  rooted.lineage = chain;
  rooted.lineage_root = "C";
  MapSelection unrooted;
  unrooted.lineage = chain;
  // The first part of the key is the depth plus one, with 0 for the root and -1 for someone
  // outside the lineage. C is therefore 0 or -1 depending on whether a root is named.
  EXPECT_EQ(lineage_order_key(rooted, chain, "A").first, 3);
  EXPECT_EQ(lineage_order_key(rooted, chain, "B").first, 2);
  EXPECT_EQ(lineage_order_key(rooted, chain, "C").first, 0);
  EXPECT_EQ(lineage_order_key(unrooted, chain, "C").first, -1);
  // Bad data can make two persons each other's ancestor. The walk must still end: the depth stops
  // at 255, the key is then 256, and the search for a branch gives none.
  const LineageMap cycle{{"A", "B"}, {"B", "A"}};
  EXPECT_EQ(lineage_depth(cycle, "A"), 255);
  EXPECT_EQ(lineage_order_key(unrooted, cycle, "A").first, 256);
  EXPECT_EQ(lineage_branch({}, cycle, "A"), std::nullopt);
  const std::unordered_map<std::string, std::uint8_t> branches{{"A", 4}, {"B", 7}};
  EXPECT_EQ(lineage_branch(branches, chain, "A"), 4) << "its own branch first";
  EXPECT_EQ(label_with_date("Anna", "  "), "Anna");
  EXPECT_TRUE(in_lineage(rooted, "C"));
  EXPECT_FALSE(in_lineage(unrooted, "C"));
}

// Plain years and days are read at sight: every reading and label must be
// the one the full date reading gives, the near misses included.
TEST(MapDateReading, PlainDatesReadAsTheFullReadingDoes) {
  // Neither 1850 nor 1851 is a leap year, so both 29 Februaries are impossible days in a
  // well-formed pattern. The others miss by a digit, a separator, a blank or a qualifier.
  const std::vector<std::string> dates{
      "1850",       "1850-03-14", "1850-12-28", "1850-01-01", "1850-02-29", "1851-02-29", "1850-04-31",
      "1850-13-01", "1850-00-10", "1850-03-00", "0850",       "0850-03-14", "850",        "18500",
      "1850-3-14",  "1850/03/14", " 1850",      "1850-03-14 ", "ABT 1850",  "BEF 1850-03-14",
      "14 MAR 1850", "MAR 1850",  "BET 1850 AND 1860", "1850-03",  "",           "1850-03-1x", "9999-12-28"};
  for (const std::string& date : dates) {
    SCOPED_TRACE(date);
    const DateMonthReading fast = map_date_month_reading(date);
    // The full reading is the measure, not fixed values, so a change to its rules must be matched
    // in the quick one.
    const DateMonthReading full = date_month_reading(date);
    EXPECT_EQ(fast.month, full.month);
    EXPECT_EQ(fast.month_day, full.month_day);
    EXPECT_EQ(fast.unqualified_month_day, full.unqualified_month_day);
    const std::string shown = display_imprecise_date(date);
    // A date that displays as nothing must leave the bare name, without empty brackets.
    EXPECT_EQ(label_with_date("Anna", date), shown.empty() ? std::string("Anna") : "Anna (" + shown + ")");
  }
}

}  // namespace
}  // namespace corvane::ui
