// The map film's clocks with a fake clock: pause, resume, budgets and the
// film-length request.
#include <gtest/gtest.h>

#include <chrono>

#include "gui/views/map/playback/clocks.hpp"

namespace corvane::ui {
namespace {

using std::chrono::seconds;

TEST(MapFilmClocks, ExpressPauseAndResume) {
  FakeClock clock;
  MapPlayback p;
  p.film.express = true;
  p.film.film_length = film::Seconds{30};
  p.playing = true;
  p.film_time_left = seconds(30);
  update_film_clocks(p, clock.now());
  EXPECT_EQ(p.film_budget, seconds(30));
  ASSERT_TRUE(p.film_deadline);
  EXPECT_FALSE(p.film_time_left);
  clock.advance(seconds(10));
  pause_map_playback_clocks(p, clock.now());
  EXPECT_EQ(p.film_time_left, seconds(20));
  EXPECT_EQ(main_clock(p, clock.now()), seconds(10));
  clock.advance(seconds(60));  // a long pause changes nothing
  EXPECT_EQ(film_elapsed(p, clock.now()), seconds(10));
  EXPECT_EQ(main_clock(p, clock.now()), seconds(10));
  update_film_clocks(p, clock.now());
  EXPECT_EQ(film_elapsed(p, clock.now()), seconds(10));
  EXPECT_EQ(p.film_deadline, clock.now() + seconds(20));
  // Past the deadline: the whole length, never more.
  clock.advance(seconds(100));
  EXPECT_EQ(film_elapsed(p, clock.now()), seconds(30));
}

TEST(MapFilmClocks, ElapsedUnknownAndRebase) {
  FakeClock clock;
  MapPlayback p;
  p.film_time_left = seconds(5);
  EXPECT_FALSE(film_elapsed(p, clock.now()));  // unlimited
  p.film.film_length = film::Auto{};
  EXPECT_FALSE(film_elapsed(p, clock.now()));  // length not known yet
  p.film.auto_length = seconds(8);
  EXPECT_EQ(film_elapsed(p, clock.now()), seconds(3));

  FilmTimeMap map;
  map.from = 0;
  map.to = 10;
  map.length = seconds(10);
  EXPECT_EQ(rebase_film_clock(p, map, 4, seconds(6)), seconds(4));
  EXPECT_EQ(p.film_time_left, seconds(2));
  EXPECT_EQ(rebase_film_clock(p, map, 9, seconds(6)), seconds(9));
  EXPECT_EQ(p.film_time_left, FilmTime{0});  // at the end
}

TEST(MapFilmClocks, LengthJobRequestAndProgress) {
  FakeClock clock;
  MapPlayback p;
  p.life_story = true;
  p.playing = true;
  update_film_clocks(p, clock.now());
  EXPECT_TRUE(p.length_job_wanted);
  EXPECT_TRUE(p.clock_started);
  // Taken by the dispatch and pending: not asked again; nor after a failure.
  p.length_job_wanted = false;
  p.length_job_pending = true;
  update_film_clocks(p, clock.now());
  EXPECT_FALSE(p.length_job_wanted);
  p.length_job_pending = false;
  p.length_job_failed = true;
  update_film_clocks(p, clock.now());
  EXPECT_FALSE(p.length_job_wanted);

  // A budget of 10 s: the bar fills with the main clock and never falls.
  p.film_budget = seconds(10);
  p.progress_from = 0;
  reset_main_clock(p);
  p.clock_started = clock.now();
  clock.advance(seconds(5));
  EXPECT_FLOAT_EQ(map_progress_fraction(p, clock.now()), 0.5f);
  reset_main_clock(p);
  EXPECT_FLOAT_EQ(map_progress_fraction(p, clock.now()), 0.5f);

  reset_map_playback(p);
  EXPECT_FALSE(p.film_budget);
  EXPECT_FALSE(p.length_job_failed);
  EXPECT_EQ(p.film_fit, FilmFit{});
  EXPECT_EQ(main_clock(p, clock.now()), FilmTime{0});
}

TEST(MapFilmClocks, OpeningCardHoldsTheClocks) {
  FakeClock clock;
  MapPlayback p;
  p.playing = true;
  p.film_time_left = seconds(4);
  p.hold_card = HoldCard{clock.now(), HoldCardKind::Opening, std::nullopt};
  update_film_clocks(p, clock.now());
  EXPECT_FALSE(p.clock_started);
  EXPECT_FALSE(p.film_deadline);
  EXPECT_EQ(p.film_budget, seconds(4));
}

TEST(MapFilmClocks, LegacyHoldOfTheSettings) {
  MapFilmSettings f;
  f.legacy_length = legacy::Seconds{10};
  f.legacy_card = true;
  EXPECT_FALSE(film_legacy_hold(f, 3));  // no descendants
  f.generation_counts = {0, 0, 4};
  EXPECT_FALSE(film_legacy_hold(f, 2));  // none in the first two generations
  ASSERT_TRUE(film_legacy_hold(f, 3));
  EXPECT_EQ(film_legacy_hold(f, 3)->steps, 83u);
  EXPECT_EQ(film_legacy_hold(f, 3)->card_time, std::chrono::milliseconds(1700));
  f.whole_story = true;
  EXPECT_FALSE(film_legacy_hold(f, 3));
}

}  // namespace
}  // namespace corvane::ui
