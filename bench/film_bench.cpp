// The map film's planning on the life story of the 50,000-person synthetic
// vault's person with the most descendants (legacy 5 s with its card, 3
// generations), in the same run as the vault's load (BM_ReadFamilyTree of
// map_bench.cpp). Goals, on 2 cores (taskset -c 0,1), against the map
// canvas's pins frame (BM_CanvasPinsFrame) where it is built beside:
// - BM_ComputeFilmPlan <= 6 x the pins frame;
// - BM_LegacyJumpOneTick (the legacy segments and the scheduling of one
//   tick) <= 0.5 x the pins frame;
// - BM_FilmLengthJob <= 0.5 x BM_ReadFamilyTree;
// - BM_ExpressTimeMapCached, the express film's time map of 15 s with the
//   story's framing schedule already cached (as every tick after the
//   first builds it), <= 0.05 x, and BM_ExpressTimeMapUncached, the
//   schedule built afresh too (through the film's prepared layout, as the
//   tab builds it; BM_ExpressTimeMapUnprepared without), <= 0.5 x;
// - BM_RevealEveryLaidEvent, the reveal of every event of the layout at a
//   moment of the legacy jump's run, <= 0.05 x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "gui/views/map/cinema.hpp"
#include "gui/views/map/framing.hpp"
#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/playback/frames.hpp"
#include "gui/views/map/playback/start.hpp"
#include "gui/views/map/reveal.hpp"
#include "gui/views/map/segment.hpp"
#include "gui/views/map/tempo/cinema_frames.hpp"
#include "gui/views/map/tempo/schedule.hpp"

namespace corvane::bench {
const ui::MapGeometry& largest_lineage_geometry();
}  // namespace corvane::bench

namespace {

using corvane::bench::largest_lineage_geometry;
namespace ui = corvane::ui;

struct FilmBenchSetup {
  std::shared_ptr<const ui::MapGeometry> geometry;
  ui::MapLayout end_layout;
  ui::StoryPlanInput input;
};

void film_bench_dump_plan(const FilmBenchSetup& s, const char* path);

const FilmBenchSetup& film_bench_setup() {
  static const FilmBenchSetup setup = [] {
    FilmBenchSetup s;
    s.geometry = std::shared_ptr<const ui::MapGeometry>(&largest_lineage_geometry(), [](const ui::MapGeometry*) {});
    ui::MapLayoutRequest options;
    options.life_story = true;
    options.journey_generations = 3;
    s.end_layout = ui::layout_at_year_end(*s.geometry, options, s.geometry->max_year);
    ui::MapFilmSettings film;
    film.film_length = ui::film::Seconds{60};
    film.legacy_length = ui::legacy::Seconds{5};
    film.legacy_card = true;
    film.generation_counts.assign(3, 0);
    for (const ui::MapRole& role : s.geometry->roles)
      if (role.kind == ui::MapRole::Kind::Descendant && role.generation >= 1 && role.generation <= 3)
        ++film.generation_counts[role.generation - 1];
    std::tie(options.year, options.month) = ui::month_of_index(ui::film_start_month(s.end_layout, false));
    const ui::Framing framing = ui::framing_of_layout(s.end_layout);
    ui::MapCamera camera;
    camera.zoom = framing.zoom;
    camera.pan = {framing.pan_x, framing.pan_y};
    camera.stage = ui::Stage{tk::Rect(0, 0, 1280, 800), {1280, 800}, {2000, 1000}};
    s.input = *ui::map_playback_plan_input(film, options, s.geometry->selection.lineage_root, s.geometry,
                                           &s.end_layout, camera, ui::FilmFit{}, false);
    // The film's prepared layout, made at its first month and handed to
    // the plan job and the express schedule as the tab does.
    s.input.prepared = ui::prepare_map_layout(s.geometry, options);
    return s;
  }();
  static const bool dumped = [] {
    if (const char* path = std::getenv("CORVANE_FILM_BENCH_DUMP")) film_bench_dump_plan(setup, path);
    return true;
  }();
  (void)dumped;
  return setup;
}


// With CORVANE_FILM_BENCH_DUMP=FILE the bench first writes the bench film's
// plan (every field) and its express time map to FILE, so that two builds'
// plans can be compared byte by byte after a change to the engine.
ui::MapPlayback express_bench_playback();

void film_bench_dump_plan(const FilmBenchSetup& s, const char* path) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) return;
  auto ns = [](ui::FilmTime t) { return static_cast<long long>(t.count()); };
  auto times = [&](const char* what, const ui::StoryTimes& t) {
    std::fprintf(f, "%s roll %lld dwell %lld approach %lld fade %lld beat %lld stops %u\n", what, ns(t.roll),
                 ns(t.dwell), ns(t.approach), ns(t.fade), ns(t.beat), t.stops);
  };
  auto months = [&](const char* what, const std::vector<std::int32_t>& v) {
    std::fprintf(f, "%s", what);
    for (std::int32_t m : v) std::fprintf(f, " %d", m);
    std::fprintf(f, "\n");
  };
  std::size_t admitted = 0;
  for (const ui::PreparedLayout::DrawLife& l : s.input.prepared->life) admitted += l.admitted ? 1 : 0;
  std::fprintf(f, "# draws %zu admitted %zu, end layout: events %zu routes %zu\n", s.geometry->draws.size(), admitted,
               s.end_layout.events.size(), s.end_layout.routes.size());
  const ui::StoryPlan plan = ui::compute_film_plan(s.input);
  for (std::size_t i = 0; i < plan.steps.size(); ++i) {
    std::fprintf(f, "step %zu month %d\n", i, plan.steps[i].month);
    times(" times", plan.steps[i].times);
    if (i < plan.step_frames.size()) months(" frames", plan.step_frames[i]);
    if (i < plan.step_timings.size())
      for (const ui::StopTiming& t : plan.step_timings[i])
        std::fprintf(f, " timing %s %lld %lld %lld\n", t.key.c_str(), ns(t.arrival), ns(t.dwell), ns(t.fade));
    if (i < plan.step_flights.size()) std::fprintf(f, " flight %lld\n", ns(plan.step_flights[i]));
    if (i < plan.step_zoom_outs.size()) std::fprintf(f, " zoom_out %lld\n", ns(plan.step_zoom_outs[i]));
  }
  months("step_months", plan.step_months);
  months("tail_frames", plan.tail_frames);
  for (const ui::LegacyTick& t : plan.legacy_ticks) {
    std::fprintf(f, "legacy_tick %d", t.month);
    for (const ui::FadeWindow& w : t.windows) std::fprintf(f, " (%lld %lld)", ns(w.first), ns(w.second));
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "has_legacy_hold %d legacy_start_month %d\n", plan.has_legacy_hold ? 1 : 0,
               plan.legacy_start_month);
  times("tail", plan.tail);
  if (plan.legacy_hold_mark)
    std::fprintf(f, "legacy_hold_mark %d %lld\n", plan.legacy_hold_mark->first, ns(plan.legacy_hold_mark->second));
  const std::optional<ui::FilmTime> length = ui::film_length_job(s.input);
  std::fprintf(f, "length %lld\n", length ? ns(*length) : -1LL);
  // The express film's time map, through the prepared layout and without.
  for (const bool prepared : {true, false}) {
    std::optional<ui::FramingSchedule> cache;
    ui::MapPlayback p = express_bench_playback();
    const ui::FramingSchedule* schedule =
        ui::express_framing_schedule(cache, s.end_layout.max_year, s.geometry.get(), s.input.options, {1, 1},
                                     prepared ? s.input.prepared.get() : nullptr);
    if (!schedule) {
      std::fprintf(f, "no framing schedule\n");
      continue;
    }
    std::fprintf(f, "framing whole %.9g %.9g %.9g %.9g\n", schedule->whole.min_x, schedule->whole.min_y,
                 schedule->whole.max_x, schedule->whole.max_y);
    for (const ui::FramingKeyframe& k : *schedule->keyframes)
      std::fprintf(f, "keyframe %d %.9g %.9g %.9g %.9g\n", k.month, k.box.min_x, k.box.min_y, k.box.max_x,
                   k.box.max_y);
    const std::optional<ui::FilmTimeMap> map =
        ui::express_film_time_map(p, *schedule->story_layout, schedule->whole, s.input.camera.zoom, 1280, 800);
    if (!map) {
      std::fprintf(f, "no express map\n");
      continue;
    }
    std::fprintf(f, "express start %lld length %lld from %d to %d legacy %d deadline %lld cut %d\n",
                 ns(map->start), ns(map->length), map->from, map->to, map->legacy ? 1 : 0,
                 map->deadline ? ns(*map->deadline) : -1LL, p.captions_cut ? 1 : 0);
    if (map->anchors)
      for (const ui::TimeAnchor& a : *map->anchors) std::fprintf(f, "anchor %d %lld\n", a.month, ns(a.time));
  }
  std::fclose(f);
}

// The plan as the film's plan job computes it: with the film's prepared
// layout.
void BM_ComputeFilmPlan(benchmark::State& state) {
  const FilmBenchSetup& s = film_bench_setup();
  std::size_t steps = 0;
  for (auto _ : state) {
    const ui::StoryPlan plan = ui::compute_film_plan(s.input);
    steps = plan.steps.size();
    benchmark::DoNotOptimize(plan);
  }
  state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_ComputeFilmPlan)->Unit(benchmark::kMillisecond);

void BM_FilmLengthJob(benchmark::State& state) {
  const FilmBenchSetup& s = film_bench_setup();
  for (auto _ : state) benchmark::DoNotOptimize(ui::film_length_job(s.input));
}
BENCHMARK(BM_FilmLengthJob)->Unit(benchmark::kMillisecond);

// The tick that crosses the last story stop: its last stop, the first frame
// of the legacy part and the layouts at both, laid out beforehand as the
// tick holds them.
struct LegacyJump {
  std::int32_t last = 0;
  std::int32_t next = 0;
  ui::MapLayout before;
  ui::MapLayout after;
  ui::LegacySegmentContext ctx;
};

std::optional<LegacyJump> legacy_jump(const FilmBenchSetup& s) {
  const std::optional<std::int32_t> last = ui::last_stop_below_bound(s.end_layout);
  if (!last) return std::nullopt;
  const std::int32_t end = s.input.end_month;
  const std::int32_t start = ui::film_start_month(s.end_layout, false);
  const std::int32_t next = ui::next_frame_month(false, s.end_layout, *last, start, end, 1, 1.0f, 1, s.input.hold, true).month;
  return LegacyJump{*last, next, ui::layout_at_month(*s.geometry, s.input.options, true, *last),
                    ui::layout_at_month(*s.geometry, s.input.options, true, next),
                    ui::LegacySegmentContext{&s.end_layout, start, end, 1, ui::FilmFit{}, s.input.hold, std::nullopt, false}};
}

// The legacy segments and the scheduling of the jump's tick on a fresh run.
void run_legacy_jump(const FilmBenchSetup& s, const LegacyJump& j, ui::RouteRun& run, ui::Instant t0) {
  ui::build_legacy_segments(run, t0, j.before, j.after, j.next, s.input.switches, j.ctx);
  ui::StorySwitches sw = s.input.switches;
  sw.pacing = ui::PacingSlot::run_map();
  ui::schedule_route_run_for_range(run, t0, j.after, j.last, j.next, j.last, sw);
}

void BM_LegacyJumpOneTick(benchmark::State& state) {
  const FilmBenchSetup& s = film_bench_setup();
  const std::optional<LegacyJump> j = legacy_jump(s);
  if (!j) {
    state.SkipWithError("no story stop");
    return;
  }
  const ui::Instant t0 = ui::Instant{} + std::chrono::hours(1);
  std::size_t legs = 0;
  for (auto _ : state) {
    std::optional<ui::RouteRun> slot;
    ui::RouteRun& run = ui::RouteRun::get_or_start(slot, t0);
    run_legacy_jump(s, *j, run, t0);
    legs = run.legs.size();
    benchmark::DoNotOptimize(run);
  }
  state.counters["legs"] = static_cast<double>(legs);
}
BENCHMARK(BM_LegacyJumpOneTick)->Unit(benchmark::kMicrosecond);

// The express film of 15 s over the bench's story, measured for a
// 1280 x 800 map.
ui::MapPlayback express_bench_playback() {
  ui::MapPlayback p;
  p.film.film_length = ui::film::Seconds{15};
  p.film.express = true;
  p.film.legacy_length = ui::legacy::Seconds{5};
  p.film.legacy_card = true;
  return p;
}

// cached: the schedule kept from the iteration before; prepared: a miss
// lays the story out through the film's prepared layout.
void express_time_map_bench(benchmark::State& state, bool cached, bool prepared = true) {
  const FilmBenchSetup& s = film_bench_setup();
  std::optional<ui::FramingSchedule> cache;
  ui::MapPlayback p = express_bench_playback();
  std::size_t anchors = 0;
  for (auto _ : state) {
    if (!cached) cache.reset();
    const ui::FramingSchedule* schedule =
        ui::express_framing_schedule(cache, s.end_layout.max_year, s.geometry.get(), s.input.options, {1, 1},
                                     prepared ? s.input.prepared.get() : nullptr);
    const ui::MapLayout& story = schedule ? *schedule->story_layout : s.end_layout;
    const std::optional<ui::FramingBox> whole = schedule ? std::optional(schedule->whole) : std::nullopt;
    const std::optional<ui::FilmTimeMap> map =
        ui::express_film_time_map(p, story, whole, s.input.camera.zoom, 1280, 800);
    anchors = map && map->anchors ? map->anchors->size() : 0;
    benchmark::DoNotOptimize(map);
  }
  state.counters["anchors"] = static_cast<double>(anchors);
}
void BM_ExpressTimeMapCached(benchmark::State& state) { express_time_map_bench(state, true); }
BENCHMARK(BM_ExpressTimeMapCached)->Unit(benchmark::kMicrosecond);
void BM_ExpressTimeMapUncached(benchmark::State& state) { express_time_map_bench(state, false); }
BENCHMARK(BM_ExpressTimeMapUncached)->Unit(benchmark::kMillisecond);
// The same without the film's prepared layout (a tab that has not played).
void BM_ExpressTimeMapUnprepared(benchmark::State& state) { express_time_map_bench(state, false, false); }
BENCHMARK(BM_ExpressTimeMapUnprepared)->Unit(benchmark::kMillisecond);

// The reveal of every laid event of the first legacy frame at 1 s into the
// run the legacy jump builds.
void BM_RevealEveryLaidEvent(benchmark::State& state) {
  const FilmBenchSetup& s = film_bench_setup();
  const std::optional<LegacyJump> j = legacy_jump(s);
  if (!j) {
    state.SkipWithError("no story stop");
    return;
  }
  const ui::Instant t0 = ui::Instant{} + std::chrono::hours(1);
  std::optional<ui::RouteRun> slot;
  ui::RouteRun& run = ui::RouteRun::get_or_start(slot, t0);
  run_legacy_jump(s, *j, run, t0);
  const ui::MapLayout& after = j->after;
  const ui::FilmTime t = ui::film_time(run, t0 + std::chrono::seconds(1));
  double shown = 0;
  for (auto _ : state) {
    double sum = 0;
    for (const ui::LaidOutEvent& e : after.events) sum += ui::event_reveal_progress(run, e, t);
    shown = sum;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["events"] = static_cast<double>(after.events.size());
  state.counters["legs"] = static_cast<double>(run.legs.size());
  state.counters["revealed"] = shown;
}
BENCHMARK(BM_RevealEveryLaidEvent)->Unit(benchmark::kMicrosecond);

}  // namespace
