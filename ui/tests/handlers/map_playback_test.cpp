// The map film through the App with a fake clock: play and pause, the
// tick's hold cards and its end, the seek, the film-length job and the
// upkeep after every message, on the main tab's map playing a small life
// story.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/vault_ops/demo.hpp"
#include "gui/views/map/geometry.hpp"
#include "gui/views/map/playback/start.hpp"
#include "model/family_walks.hpp"
#include "gui/handlers/map_playback.hpp"
#include "gui/sound/sound_output.hpp"
#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/playback/fit.hpp"
#include "gui/views/map/tempo/cinema_frames.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "views/map/film_fixture.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Any vault opens the window; the film plays a geometry of its own.
void write_map_playback_vault(testing::ScratchHome& home) {
  const std::filesystem::path vault = home.root() / "Film family";
  corvane::testing::spit(vault / "Persons" / "I1.md",
                         "---\ntype: person\nid: I1\ngiven: Ada\nsurname: Lark\nborn: 1850-03-01\n---\n");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"film\"\nname = \"Film\"\npath = \"{}\"\n",
                                  vault.string()));
}

struct MapPlaybackFilm : ::testing::Test {
  testing::Driver d{write_map_playback_vault};
  std::shared_ptr<const MapGeometry> geometry;

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::ShowMap{});
    ASSERT_NE(map(), nullptr);
    // The tab plays the life story of a (Alton 1850, Brill 1870, Cley 1880).
    geometry = std::make_shared<const MapGeometry>(film_testing::film_story_geometry());
    MapScreen& s = *map();
    s.geometry_job.result = geometry;
    s.life_story = true;
    s.person = "a";
    s.filters.lineage_root = "a";
    s.view.progress_bar = false;
    s.view.film_length = film::Unlimited{};
    s.view.express = false;
    s.view.legacy = legacy::Off{};
    s.view.opening_card = true;
    s.view.end_card = EndCard::AtTheEnd;
    s.filters.year = geometry->max_year;
    s.filters.month = 12;
    s.layout = std::make_shared<const MapLayout>(
        layout_at_year_end(*geometry, film_layout_request(s), geometry->max_year));
  }
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  MapFilm& film() { return *map()->film; }
  MapPlayback& playback() { return film().playback; }
  std::int32_t month() { return film_current_month(*map()); }
  std::int32_t start() { return film_start_month(*map()->layout, false); }
};

TEST_F(MapPlaybackFilm, PlayAtTheEndRestartsWithTheOpeningCardAndAPauseFreezesIt) {
  d.send(m::MapPlayPause{});
  ASSERT_TRUE(map()->film);
  EXPECT_TRUE(playback().playing);
  EXPECT_TRUE(map()->playback_running);
  EXPECT_EQ(month(), start());
  ASSERT_TRUE(playback().hold_card);
  EXPECT_EQ(playback().hold_card->kind, HoldCardKind::Opening);
  const std::uint64_t counter = d.app().map_playback_generation;

  // Ticks under the card move nothing.
  d.advance(milliseconds(500));
  d.send(m::MapTick{});
  EXPECT_EQ(month(), start());
  EXPECT_FALSE(playback().stepped);

  // Paused 1 s into the card, resumed 10 s later: 1.5 s of card are left.
  d.advance(milliseconds(500));
  d.send(m::MapPlayPause{});
  EXPECT_FALSE(playback().playing);
  d.advance(seconds(10));
  d.send(m::MapPlayPause{});
  EXPECT_TRUE(playback().playing);
  EXPECT_EQ(d.app().map_playback_generation, counter + 1);
  EXPECT_EQ(month(), start());  // the middle of the card is no restart
  d.advance(milliseconds(1400));
  d.send(m::MapTick{});
  ASSERT_TRUE(playback().hold_card);
  EXPECT_EQ(month(), start());
  d.advance(milliseconds(200));
  d.send(m::MapTick{});
  EXPECT_FALSE(playback().hold_card);
  EXPECT_TRUE(playback().stepped);
  EXPECT_GE(month(), start());
}

TEST_F(MapPlaybackFilm, OutsideALifeStoryNoCardAndNoSeekBeforeTheEnd) {
  map()->life_story = false;
  map()->filters.year = 1860;
  map()->filters.month = 1;
  d.send(m::MapPlayPause{});
  EXPECT_TRUE(playback().playing);
  EXPECT_FALSE(playback().hold_card);
  EXPECT_EQ(month(), month_number(1860, 1));
}

TEST_F(MapPlaybackFilm, ALegResumesWhereItStood) {
  d.send(m::MapPlayPause{});
  RouteRun& run = RouteRun::get_or_start(playback().run, d.app().clock->now());
  run.legs.push_back(RouteLeg{});
  d.advance(milliseconds(700));
  const FilmTime before = film_time(*playback().run, d.app().clock->now());
  d.send(m::MapPlayPause{});
  d.advance(seconds(9));
  EXPECT_EQ(film_time(*playback().run, d.app().clock->now()), before);
  d.send(m::MapPlayPause{});
  ASSERT_TRUE(playback().run);
  EXPECT_FALSE(playback().run->paused_at);
  EXPECT_EQ(film_time(*playback().run, d.app().clock->now()), before);
  d.advance(milliseconds(300));
  EXPECT_EQ(film_time(*playback().run, d.app().clock->now()), before + milliseconds(300));
}

TEST_F(MapPlaybackFilm, TheEndHoldStopsTheFilmAndAPauseInItIsNoRestart) {
  d.send(m::MapPlayPause{});
  // The film stands at its end with the end hold running.
  map()->filters.year = geometry->max_year;
  map()->filters.month = 12;
  const Instant now = d.app().clock->now();
  playback().hold_card = HoldCard{now, HoldCardKind::End, std::nullopt};
  playback().film_fit = FilmFit{0.5f, 1, 1, 2};
  // A paused run stays when the film stops.
  RouteRun& run = RouteRun::get_or_start(playback().run, now);
  run.paused_at = now;
  d.advance(seconds(1));
  d.send(m::MapPlayPause{});  // pause in the hold
  d.advance(seconds(5));
  d.send(m::MapPlayPause{});  // no restart: still at the end, the hold goes on
  playback().run->paused_at = d.app().clock->now();  // the run alone stays paused
  EXPECT_EQ(month(), month_number(geometry->max_year, 12));
  ASSERT_TRUE(playback().hold_card);
  EXPECT_EQ(playback().hold_card->kind, HoldCardKind::End);
  d.advance(milliseconds(1900));
  d.send(m::MapTick{});
  EXPECT_TRUE(playback().playing);
  d.advance(milliseconds(200));
  d.send(m::MapTick{});
  EXPECT_FALSE(playback().playing);
  EXPECT_FALSE(map()->playback_running);
  EXPECT_FALSE(playback().hold_card);
  EXPECT_EQ(playback().film_fit, FilmFit{});
  EXPECT_FALSE(playback().clock_started);
  EXPECT_TRUE(playback().run);
}

TEST_F(MapPlaybackFilm, AnUnlimitedFilmPlaysToItsEndAndHoldsTheEndCard) {
  d.send(m::MapPlayPause{});
  d.advance(milliseconds(2600));
  std::int32_t previous = month();
  bool moved = false;
  auto end_card = [&] { return playback().hold_card && playback().hold_card->kind == HoldCardKind::End; };
  for (int i = 0; i < 4000 && playback().playing && !end_card(); ++i) {
    d.advance(milliseconds(120));
    d.send(m::MapTick{});
    EXPECT_GE(month(), previous);
    moved = moved || month() > previous;
    previous = month();
  }
  EXPECT_TRUE(moved);
  ASSERT_TRUE(playback().hold_card);
  EXPECT_EQ(playback().hold_card->kind, HoldCardKind::End);
  EXPECT_EQ(map()->filters.year, geometry->max_year);
  d.advance(milliseconds(3100));
  d.send(m::MapTick{});
  EXPECT_FALSE(playback().playing);
}

TEST_F(MapPlaybackFilm, SeekClampsALifeStoryToItsStartAndTheUpkeepSeeksBack) {
  // The slider's value is a month index: June 1700.
  d.send(m::MapYearChanged{1700 * 12 + 5});
  EXPECT_EQ(month(), start());
  // A date put before the start by hand is sought back after the message.
  map()->filters.year = 1800;
  d.send(m::MapSetSpeed{12});
  EXPECT_EQ(month(), start());
  EXPECT_EQ(playback().film.speed, 12);
  // Outside a life story the seek lands where asked.
  map()->life_story = false;
  d.send(m::MapYearChanged{1700 * 12 + 5});
  EXPECT_EQ(map()->filters.year, 1700);
  EXPECT_EQ(map()->filters.month, 6);
}

TEST_F(MapPlaybackFilm, TheLengthJobGivesAPlayingFilmItsBudget) {
  map()->view.progress_bar = true;
  map()->view.opening_card = false;
  d.send(m::MapPlayPause{});
  // The first upkeep asked for the length; the job ran inline and answered.
  ASSERT_TRUE(playback().film_budget);
  EXPECT_GT(*playback().film_budget, FilmTime{0});
  EXPECT_FALSE(playback().length_job_pending);
  EXPECT_FALSE(playback().length_job_wanted);
  EXPECT_TRUE(playback().clock_started);
  EXPECT_EQ(playback().film_length, playback().film_budget);

  // A failed run leaves the film asking for no plan again.
  const JobToken token = film().length_job.begin(d.app().workspace()->data_revision);
  playback().length_job_pending = true;
  d.send(m::StoryPlanFailed{token});
  EXPECT_FALSE(playback().length_job_pending);
  EXPECT_TRUE(playback().length_job_failed);
  playback().film_budget.reset();
  d.send(m::MapTick{});
  EXPECT_FALSE(playback().length_job_wanted);
  EXPECT_FALSE(playback().film_budget);
}

TEST_F(MapPlaybackFilm, AnAnswerForAnotherRunIsDropped) {
  map()->view.progress_bar = true;
  map()->view.opening_card = false;
  d.send(m::MapPlayPause{});
  const FilmTime budget = *playback().film_budget;
  d.send(m::StoryPlanReady{JobToken{film().length_job.key, 999, 0}, seconds(1)});
  EXPECT_EQ(playback().film_budget, budget);
}

// A film of fixed seconds plans in the background: until the plan comes
// its months stand and its clocks stay stopped, whatever the ticks; the
// film clock starts with the whole length when the plan comes, or when
// the opening card ends after that.
TEST_F(MapPlaybackFilm, AFilmOfSecondsStartsWhenItsPlanArrives) {
  struct Case {
    bool opening_card;
    milliseconds plan_after;   // when the held plan run answers
    milliseconds clock_after;  // when the film clock starts
  };
  for (const Case c : {Case{false, milliseconds(5000), milliseconds(5000)},
                       Case{true, milliseconds(1000), milliseconds(2560)},
                       Case{true, milliseconds(4000), milliseconds(4000)}}) {
    SCOPED_TRACE(c.plan_after.count());
    MapScreen& s = *map();
    if (s.film && s.film->playback.playing) d.send(m::MapPlayPause{});
    s.view.film_length = film::Seconds{20};
    s.view.opening_card = c.opening_card;
    s.filters.year = geometry->max_year;  // played at the end: a restart
    s.filters.month = 12;
    d.tasks().hold_jobs = true;
    d.send(m::MapPlayPause{});
    const Instant pressed = d.app().clock->now();
    ASSERT_TRUE(playback().playing);
    EXPECT_TRUE(playback().plan_pending);
    EXPECT_FALSE(playback().film_plan);
    EXPECT_EQ(month(), start());
    auto since = [&] { return std::chrono::duration_cast<milliseconds>(d.app().clock->now() - pressed); };
    while (since() + milliseconds(120) <= c.plan_after) {
      d.advance(milliseconds(120));
      d.send(m::MapTick{});
    }
    d.advance(c.plan_after - since());
    // Nothing moved while the plan was out.
    EXPECT_EQ(month(), start());
    EXPECT_FALSE(playback().stepped);
    EXPECT_FALSE(playback().clock_started);
    EXPECT_FALSE(playback().film_deadline);
    EXPECT_EQ(film_elapsed(playback(), d.app().clock->now()), FilmTime{0});

    d.release_jobs();
    d.tasks().hold_jobs = false;
    ASSERT_TRUE(playback().film_plan);
    EXPECT_FALSE(film_waits_for_plan(playback()));
    while (!playback().film_deadline && since() < seconds(4)) {
      d.advance(milliseconds(120));
      d.send(m::MapTick{});
    }
    ASSERT_TRUE(playback().film_deadline);
    EXPECT_EQ(*playback().film_deadline, pressed + c.clock_after + seconds(20));
    EXPECT_EQ(playback().clock_started, pressed + c.clock_after);
  }
}

// A plan made for another selection than the one shown when it comes is
// dropped: the film asks again and starts on the new plan.
TEST_F(MapPlaybackFilm, AStalePlanIsDroppedAndAskedForAgain) {
  map()->view.film_length = film::Seconds{20};
  map()->view.opening_card = false;
  d.tasks().hold_jobs = true;
  d.send(m::MapPlayPause{});
  ASSERT_EQ(d.tasks().held_jobs.size(), 1u);
  auto other = std::make_shared<MapSelection>();
  other->surname = "Brill";
  map()->selection = other;
  d.advance(seconds(1));
  d.release_jobs();
  EXPECT_FALSE(playback().film_plan);
  EXPECT_FALSE(playback().clock_started);
  // The pass after the answer planned again, for the selection shown; that
  // plan is taken.
  EXPECT_TRUE(film_waits_for_plan(playback()));
  ASSERT_EQ(d.tasks().held_jobs.size(), 1u);
  d.send(m::MapTick{});
  EXPECT_FALSE(playback().clock_started);
  d.advance(seconds(1));
  d.release_jobs();
  ASSERT_TRUE(playback().film_plan);
  EXPECT_EQ(playback().film_deadline, d.app().clock->now() + seconds(20));
  // A late answer of a run the film no longer waits for changes nothing.
  const std::shared_ptr<const StoryPlan> kept = playback().film_plan;
  d.send(m::FilmPlanReady{JobToken{film().plan_job.key, 999, 0}, std::make_shared<const StoryPlan>()});
  EXPECT_EQ(playback().film_plan, kept);
}

TEST_F(MapPlaybackFilm, OnlyTheFirstStageReframesTheExpressCamera) {
  MapScreen& s = *map();
  s.view.express = true;
  s.view.film_length = film::Seconds{20};
  s.view.follow_target = FollowTarget::Whole;
  s.filters.year = 1850;
  s.filters.month = 3;
  d.send(m::MapSetSpeed{1});  // makes the tab's film record
  ASSERT_TRUE(s.film);
  const Stage stage{{0, 0, 1280, 800}, {1280, 800}, {2000, 1000}};
  d.send(m::MapStage{std::make_shared<const Stage>(stage)});
  const tk::Vector framed = s.pan;
  const float zoom = s.zoom;
  EXPECT_GT(zoom, 1.0f);  // the story's first part fills the frame
  // Moved by hand, then the same stage again: only the clamp applies.
  s.pan = {framed.x + 5, framed.y + 5};
  d.send(m::MapStage{std::make_shared<const Stage>(stage)});
  EXPECT_FLOAT_EQ(s.pan.x, framed.x + 5);
  EXPECT_FLOAT_EQ(s.zoom, zoom);
}

TEST_F(MapPlaybackFilm, TheLineageSpanOfTheFocusPerson) {
  // The window's own tree holds I1 only.
  map()->filters.lineage_root = "I1";
  const LineageSpanAnswer a = map_focus_lineage_span(d.app(), false, false, 3);
  ASSERT_TRUE(a.available);
  ASSERT_TRUE(a.span);
  EXPECT_EQ(a.span->first, 1850);
  EXPECT_EQ(a.span->second, 1850);
  map()->filters.lineage_root.reset();
  const LineageSpanAnswer none = map_focus_lineage_span(d.app(), false, false, 3);
  EXPECT_TRUE(none.available);
  EXPECT_FALSE(none.span);
  map()->filters.lineage_root = "nobody";
  EXPECT_FALSE(map_focus_lineage_span(d.app(), false, false, 3).span);
}

TEST(MapFilmFit, TheSimpleCaseScalesRollThenDwell) {
  // One stop ahead of roll 4 s, dwell 6 s (then 9 s), approach 2 s, beat 2 s,
  // with 11.88 s left (12 s with the simple case's tick).
  struct Case {
    int dwell_s;
    FilmFit want;
  };
  for (const Case c : {Case{6, FilmFit{0.5f, 1, 1, 1}}, Case{9, FilmFit{0, 8.0f / 9.0f, 1, 1}}}) {
    auto plan = std::make_shared<StoryPlan>();
    StoryStep step;
    step.month = 10;
    step.times = StoryTimes{seconds(4), seconds(c.dwell_s), seconds(2), FilmTime{0}, seconds(2), 1};
    plan->steps = {step};
    plan->step_months = {10};
    plan->step_frames = {{10}};
    plan->step_timings = {{StopTiming{"#10", FilmTime{0}, FilmTime{0}, FilmTime{0}}}};
    plan->step_flights = {FilmTime{0}};
    plan->step_zoom_outs = {FilmTime{0}};
    MapPlayback p;
    p.film_plan = plan;
    const Instant now = Instant{} + std::chrono::hours(5);
    p.film_deadline = now + milliseconds(11880);
    const FilmFit fit = fit_film_to_deadline(p, now, 0, false, 0);
    EXPECT_FLOAT_EQ(fit.roll_scale, c.want.roll_scale) << c.dwell_s;
    EXPECT_FLOAT_EQ(fit.dwell_scale, c.want.dwell_scale) << c.dwell_s;
    EXPECT_FLOAT_EQ(fit.approach_scale, 1);
    EXPECT_EQ(fit.stride, 1u);
    EXPECT_EQ(p.film_fit, fit);
    // Without a deadline the fit is reset.
    p.film_deadline.reset();
    EXPECT_EQ(fit_film_to_deadline(p, now, 0, false, 0), FilmFit{});
  }
}

TEST(MapFilmFit, TheLegacyCardIsDueOnceAtTheLastStop) {
  const MapGeometry g = film_testing::film_story_geometry();
  MapLayoutRequest r;
  r.life_story = true;
  r.year = g.max_year;
  r.month = 12;
  const MapLayout layout = compute_map_layout(g, r);
  const std::optional<std::int32_t> k = last_stop_below_bound(layout);
  ASSERT_TRUE(k);
  const std::int32_t last = month_number(g.max_year + 1, 12);
  const std::optional<LegacyHold> hold = LegacyHold::of(5, true);
  EXPECT_EQ(legacy_card_due(hold, layout, *k, last, false, false, false), 1);
  EXPECT_EQ(legacy_card_due(hold, layout, *k, last, false, false, true), 2);
  EXPECT_EQ(legacy_card_due(hold, layout, *k, last, true, false, true), 0);
  EXPECT_EQ(legacy_card_due(hold, layout, *k - 1, last, false, false, true), 0);
  EXPECT_EQ(legacy_card_due(LegacyHold::of(5, false), layout, *k, last, false, false, true), 0);
  EXPECT_EQ(legacy_card_due(std::nullopt, layout, *k, last, false, false, true), 0);
}

TEST(MapFilmFit, FinishFilmPerEndCard) {
  for (const EndCard card : {EndCard::Off, EndCard::AtTheEnd, EndCard::AfterTheDrawing}) {
    MapFilm film;
    film.playback.playing = true;
    film.playback.film_fit = FilmFit{0, 0, 0, 3};
    const Instant now = Instant{} + std::chrono::hours(1);
    const bool stopped = finish_film(film, now, card);
    EXPECT_EQ(stopped, card == EndCard::Off);
    EXPECT_EQ(film.playback.playing, !stopped);
    if (!stopped) {
      ASSERT_TRUE(film.playback.hold_card);
      EXPECT_EQ(film.playback.hold_card->kind, HoldCardKind::End);
      // The second call, with the hold running, stops the film.
      EXPECT_TRUE(finish_film(film, now, card));
    }
    EXPECT_FALSE(film.playback.playing);
    EXPECT_FALSE(film.playback.hold_card);
    EXPECT_EQ(film.playback.film_fit, FilmFit{});
  }
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// The cues the film sends to the sound output, in order.
class FilmCueRecorder final : public SoundOutput {
 public:
  explicit FilmCueRecorder(std::vector<SoundCue>& played) : played_(played) {}
  void play(const SoundCue& cue, CueSource, float) override { played_.push_back(cue); }
  void set_music(const MusicRequest&) override {}
  void prepare() override {}

 private:
  std::vector<SoundCue>& played_;
};

// The demo vault's life story of its person with the most descendants,
// as an express film of 15 s with its opening card, the cinema on: driven
// by ticks and display frames, the end card shows 2.5 s + 15 s after the
// play; the cues start with the title's and end with the end card's.
TEST(MapPlaybackDemo, AnExpressFilmEndsOnTime) {
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings("update_check = false\n"); });
  d.start();
  auto sample = find_sample_importer(*d.app().profile);
  ASSERT_TRUE(sample);
  auto folder = demo_vault_location();
  ASSERT_TRUE(folder);
  d.run(start_demo_vault_job(std::move(*sample), *folder, *folder));
  ASSERT_TRUE(d.app().vault_open());
  const FamilyTree& tree = *d.app().workspace()->tree;
  std::string root;
  std::size_t most = 0;
  for (const auto& [id, person] : tree.persons) {
    const std::size_t n = reachable_relatives(tree, id, false, false).size();
    if (n > most || (n == most && id < root)) {
      most = n;
      root = id;
    }
  }
  ASSERT_GT(most, 1u);
  d.send(m::ShowMap{});
  MapScreen& map = *d.app().workspace()->main_tab.as<MapScreen>();
  MapSelection sel;
  std::map<std::string, std::string> lineage;
  for (const RelativeEntry& e : reachable_relatives(tree, root, false, true))
    if (e.linked_to && e.id != root) lineage.emplace(e.id, *e.linked_to);
  sel.lineage = std::move(lineage);
  sel.lineage_root = root;
  MapGeometryInput input;
  input.tree = &tree;
  input.places = d.app().workspace()->place_index.get();
  auto geometry = std::make_shared<const MapGeometry>(build_map_geometry(input, sel));
  map.geometry_job.result = geometry;
  map.life_story = true;
  map.person = root;
  map.filters.lineage_root = root;
  map.view.express = true;
  map.view.film_length = film::Seconds{15};
  map.view.legacy = legacy::Off{};
  map.view.opening_card = true;
  map.view.end_card = EndCard::AtTheEnd;
  map.view.follow_target = FollowTarget::Whole;
  *map.last_bounds = tk::Size{1280, 800};
  map.filters.year = geometry->max_year;
  map.filters.month = 12;
  map.layout = std::make_shared<const MapLayout>(layout_at_year_end(*geometry, film_layout_request(map), geometry->max_year));

  std::vector<SoundCue> cues;
  d.app().life_story_sound = true;
  d.app().life_story_sound_person = root;
  d.app().sound = SoundConfig{};
  d.app().sound.volume = 0.5f;
  d.app().sound_output = std::make_unique<FilmCueRecorder>(cues);

  const Instant played = d.app().clock->now();
  d.send(m::MapPlayPause{});
  ASSERT_TRUE(map.film && map.film->playback.playing);
  int frame = 0;
  while (d.app().clock->now() - played < seconds(40)) {
    d.advance(milliseconds(20));
    d.send(m::MapAnimFrame{d.app().clock->now()});
    if (++frame % 6 == 0) d.send(m::MapTick{});
    const auto& card = map.film->playback.hold_card;
    if (card && card->kind == HoldCardKind::End) break;
  }
  ASSERT_TRUE(map.film->playback.hold_card);
  ASSERT_EQ(map.film->playback.hold_card->kind, HoldCardKind::End);
  const double shown = std::chrono::duration<double>(map.film->playback.hold_card->start - played).count();
  EXPECT_NEAR(shown, 17.5, 0.5);
  ASSERT_GE(cues.size(), 3u);
  EXPECT_EQ(cues.front(), SoundCue{cue::Title{}});
  EXPECT_EQ(cues.back(), SoundCue{cue::End{}});
  // Between them the story's own cues: its departures and arrivals.
  EXPECT_EQ(std::ranges::count(cues, SoundCue{cue::Title{}}), 1);
  EXPECT_TRUE(std::ranges::any_of(cues, [](const SoundCue& c) { return std::holds_alternative<cue::Line>(c); }));
}

}  // namespace
}  // namespace corvane::ui
