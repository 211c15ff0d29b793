// Starting and pausing the film with a fake clock.
#include <gtest/gtest.h>

#include <chrono>

#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/playback/start.hpp"
#include "film_fixture.hpp"

namespace corvane::ui {
namespace {

using std::chrono::seconds;

TEST(MapFilmStart, ExpressRestartAndRebase) {
  FakeClock clock;
  MapPlayback p;
  p.film.express = true;
  p.film.film_length = film::Seconds{15};
  p.playing = true;
  // A paused time left is replaced by the whole budget on a restart.
  p.film_time_left = seconds(3);
  set_map_playback_running(p, clock.now(), true, true, std::nullopt, std::nullopt, 0);
  EXPECT_EQ(p.film_budget, seconds(15));
  EXPECT_EQ(p.film_deadline, clock.now() + seconds(15));
  // Pausing only freezes the clocks.
  clock.advance(seconds(4));
  set_map_playback_running(p, clock.now(), false, false, std::nullopt, std::nullopt, 0);
  EXPECT_EQ(p.film_time_left, seconds(11));
  EXPECT_EQ(p.film_budget, seconds(15));
  clock.advance(seconds(10));
  EXPECT_EQ(film_elapsed(p, clock.now()), seconds(4));

  // No clock yet and an express map: rebased at the current month.
  MapPlayback q;
  q.film = p.film;
  q.playing = true;
  FilmTimeMap map;
  map.from = 0;
  map.to = 10;
  map.length = seconds(10);
  set_map_playback_running(q, clock.now(), true, false, std::nullopt, map, 6);
  EXPECT_EQ(q.film_deadline, clock.now() + seconds(9));  // 15 s less the 6 s played
  EXPECT_EQ(film_elapsed(q, clock.now()), seconds(6));
}

TEST(MapFilmStart, SecondsFilmWaitsForItsPlan) {
  FakeClock clock;
  MapPlayback p;
  p.film.film_length = film::Seconds{20};
  p.playing = true;
  // Without a layout: no plan, and the clocks are left alone.
  set_map_playback_running(p, clock.now(), true, true, std::nullopt, std::nullopt, 0);
  EXPECT_FALSE(p.film_plan);
  EXPECT_FALSE(p.clock_started);

  auto g = std::make_shared<const MapGeometry>(film_testing::film_short_geometry());
  MapLayoutRequest options;
  options.life_story = true;
  options.year = 1850;
  options.month = 1;
  MapLayoutRequest end = options;
  end.year = g->max_year;
  end.month = 12;
  const MapLayout layout = compute_map_layout(*g, end);
  const std::optional<StoryPlanInput> input =
      map_playback_plan_input(p.film, options, std::string("a"), g, &layout, MapCamera{}, FilmFit{}, false);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->switches.speed, 1);
  set_map_playback_running(p, clock.now(), true, true, input, std::nullopt, 0);
  // The plan is asked for; the clocks wait for it.
  EXPECT_FALSE(p.film_plan);
  EXPECT_TRUE(p.plan_wanted);
  EXPECT_FALSE(p.clock_started);
  EXPECT_FALSE(p.film_deadline);
  EXPECT_EQ(p.film_time_left, seconds(20));
  // Resumed while it is out: still waiting, asked for once.
  p.plan_wanted = false;
  p.plan_pending = true;
  set_map_playback_running(p, clock.now(), true, false, input, std::nullopt, 0);
  EXPECT_FALSE(p.plan_wanted);
  EXPECT_FALSE(p.clock_started);
  clock.advance(seconds(3));
  auto plan = std::make_shared<const StoryPlan>(compute_film_plan(*input));
  EXPECT_FALSE(plan->steps.empty());
  take_film_plan(p, clock.now(), plan);
  EXPECT_EQ(p.film_plan, plan);
  EXPECT_FALSE(film_waits_for_plan(p));
  EXPECT_EQ(p.film_deadline, clock.now() + seconds(20));
  EXPECT_EQ(p.clock_started, clock.now());

  // Unlimited: no plan, no film clock.
  p.film.film_length = film::Unlimited{};
  set_map_playback_running(p, clock.now(), true, false, input, std::nullopt, 0);
  EXPECT_FALSE(p.film_plan);
  EXPECT_FALSE(p.film_deadline);
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// An express 15 s film with a 5 s legacy part and its card, started with a
// fake clock: its time map ends at the budget, after which the film shows
// the last story stop; a pause leaves the elapsed time alone.
TEST(MapFilmStart, ExpressFilmEndsItsMapAtTheBudget) {
  const MapGeometry g = film_testing::film_story_geometry();
  MapLayoutRequest end;
  end.life_story = true;
  end.year = g.max_year;
  end.month = 12;
  const MapLayout story = compute_map_layout(g, end);

  FakeClock clock;
  MapPlayback p;
  p.film.express = true;
  p.film.film_length = film::Seconds{15};
  p.film.legacy_length = legacy::Seconds{5};
  p.film.legacy_card = true;
  p.film.generation_counts = {1};
  p.playing = true;
  std::optional<FramingSchedule> cache;
  const FramingSchedule* schedule = express_framing_schedule(cache, g.max_year, &g, end, {1, 1});
  ASSERT_TRUE(schedule);
  const std::optional<FilmTimeMap> map = build_express_time_map(
      p, *schedule->story_layout, schedule->whole, 1, 1280, 800, 3, false, [](const LaidOutEvent&) { return FilmTime{std::chrono::milliseconds(800)}; });
  ASSERT_TRUE(map);
  const FilmTime budget = express_budget(15, LegacyHold::of(5, true));
  EXPECT_EQ(budget, std::chrono::milliseconds(15000 - 1700 - 42 * 120));
  EXPECT_EQ(map->start + map->length, budget);
  const std::int32_t target = map->to;
  EXPECT_EQ(month_at_time(*map, budget), target);
  EXPECT_EQ(month_at_time(*map, budget + seconds(30)), target);
  EXPECT_LT(month_at_time(*map, budget / 2), target);

  set_map_playback_running(p, clock.now(), true, true, std::nullopt, map, month_number(1850, 3));
  clock.advance(seconds(3));
  EXPECT_EQ(film_elapsed(p, clock.now()), seconds(3));
  set_map_playback_running(p, clock.now(), false, false, std::nullopt, map, 0);
  clock.advance(seconds(10));
  EXPECT_EQ(film_elapsed(p, clock.now()), seconds(3));
  set_map_playback_running(p, clock.now(), true, false, std::nullopt, map, 0);
  EXPECT_EQ(film_elapsed(p, clock.now()), seconds(3));
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

TEST(MapFilmStart, FramingScheduleCache) {
  const MapGeometry g = film_testing::film_short_geometry();
  MapLayoutRequest r;
  r.life_story = true;
  std::optional<FramingSchedule> cache;
  const FramingSchedule* s = express_framing_schedule(cache, g.max_year, &g, r, {1, 2});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->focus_key, "a");
  const auto frames = s->keyframes;
  // Another month only: the same schedule, even without a geometry.
  r.year = 1860;
  EXPECT_EQ(express_framing_schedule(cache, g.max_year, nullptr, r, {1, 2})->keyframes, frames);
  // A hidden bucket or a new geometry: rebuilt.
  r.hidden_groups = {4};
  EXPECT_NE(express_framing_schedule(cache, g.max_year, &g, r, {1, 2})->keyframes, frames);
  EXPECT_FALSE(express_framing_schedule(cache, g.max_year, nullptr, r, {1, 3}));
  // Through the film's prepared layout: the same schedule; a record made
  // for another request is passed over.
  const auto shared = std::make_shared<const MapGeometry>(film_testing::film_short_geometry());
  MapLayoutRequest shown = r;
  shown.hidden_groups.clear();
  for (const MapLayoutRequest& q : {r, shown}) {
    std::optional<FramingSchedule> alone, through, past;
    const FramingSchedule* a = express_framing_schedule(alone, shared->max_year, shared.get(), q, {1, 4});
    ASSERT_TRUE(a);
    const auto prepared = prepare_map_layout(shared, q);
    const FramingSchedule* b = express_framing_schedule(through, shared->max_year, shared.get(), q, {1, 4}, prepared.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(*b->keyframes, *a->keyframes);
    EXPECT_EQ(*b->story_layout, *a->story_layout);
    MapLayoutRequest other = q;
    other.journey_generations = 1;
    const auto wrong = prepare_map_layout(shared, other);
    const FramingSchedule* c = express_framing_schedule(past, shared->max_year, shared.get(), q, {1, 4}, wrong.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(*c->story_layout, *a->story_layout);
  }
}

}  // namespace
}  // namespace corvane::ui
