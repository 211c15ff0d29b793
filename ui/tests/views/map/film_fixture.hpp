#pragma once
// The small life stories the film tests plan on, and the film plan's
// invariants.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "gui/views/map/tempo.hpp"
#include "map_fixture.hpp"

namespace corvane::ui::film_testing {

// a: born 1850 at Alton, at Brill from 1870, at Cley from 1880, died 1900
// at Alton; partner b, born 1852 at Brill; child c born 1875 at Brill. The
// lineage of a.
inline MapGeometry film_story_geometry() {
  map_testing::MapVault v;
  v.place("pl-a", "Alton", 50, 0);
  v.place("pl-b", "Brill", 52, 8);
  v.place("pl-c", "Cley", 40, -20);
  v.person("a", "1850-03-01", "Alton");
  v.event("a", EventKind::Residence, "1870-07-01", "Brill");
  v.event("a", EventKind::Residence, "1880-07-01", "Cley");
  v.died("a", "1900-02-01", "Alton");
  v.person("b", "1852-01-01", "Brill");
  v.person("c", "1875-05-01", "Brill");
  v.family("f1", "a", "b", {"c"});
  MapSelection sel;
  sel.lineage = std::map<std::string, std::string>{{"c", "a"}, {"b", "a"}};
  sel.lineage_root = "a";
  return v.build(sel);
}

// a alone: born 1850 at Alton, at Brill from 1870.
inline MapGeometry film_short_geometry() {
  map_testing::MapVault v;
  v.place("pl-a", "Alton", 50, 0);
  v.place("pl-b", "Brill", 52, 8);
  v.person("a", "1850-03-01", "Alton");
  v.event("a", EventKind::Residence, "1870-07-01", "Brill");
  MapSelection sel;
  sel.lineage = std::map<std::string, std::string>{};
  sel.lineage_root = "a";
  return v.build(sel);
}

inline void expect_film_plan_invariants(const StoryPlan& p) {
  const std::size_t n = p.steps.size();
  EXPECT_EQ(p.step_months.size(), n);
  EXPECT_EQ(p.step_frames.size(), n);
  EXPECT_EQ(p.step_timings.size(), n);
  EXPECT_EQ(p.step_flights.size(), n);
  EXPECT_EQ(p.step_zoom_outs.size(), n);
  EXPECT_TRUE(std::is_sorted(p.step_months.begin(), p.step_months.end()));
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(p.steps[i].times.stops, 1u);
    EXPECT_EQ(p.step_months[i], p.steps[i].month);
    EXPECT_FALSE(p.step_timings[i].empty());
  }
  EXPECT_EQ(p.tail.stops, 0u);
  EXPECT_EQ(p.tail.dwell, FilmTime{0});
  EXPECT_EQ(p.tail.approach, FilmTime{0});
  EXPECT_EQ(p.tail.fade, FilmTime{0});
}

}  // namespace corvane::ui::film_testing
