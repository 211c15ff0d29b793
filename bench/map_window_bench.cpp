// Whole-window frames of the map tab on the 50,000-person synthetic vault
// (update through App::update, view, layout, draw and paint at 1280 x 800),
// beside the toolkit's pins frame (BM_CanvasPinsFrame) of the same run.
// Goals, on 2 cores (taskset -c 0,1):
// - BM_MapFilmLegacyFrame, the life story of the person with the most
//   descendants through 30 seconds of its legacy part, one MapAnimFrame per
//   displayed frame at 60 frames a second (manual time, one iteration a
//   frame; the counters mean_ms, p95_ms, worst_ms, worst_at and
//   worst_later_ms, the worst after the first): mean <= 1 x, 95th
//   percentile <= 1.5 x, worst <= 3 x the pins frame;
// - BM_MapFilmLegacyTick, one MapTick of the same film: <= 0.5 x;
// - BM_MapWindowLayersFindPerson, the whole-family map at the median year
//   with the Layers tab and the empty find-person list open: <= 1.5 x;
// - BM_MapWindowLifeStoryCinema, the same life story at a moment of its
//   film, the Cinema tab open: <= 1 x;
// - BM_MapWindowFirstFrame, the whole-family map opened and its first frame
//   drawn and painted in a process that has not drawn a map yet, so the
//   built-in world's tables are decoded and projected inside it (run it
//   alone: --benchmark_filter=FirstFrame, one process a figure): <= 1.2 x
//   what it took while the rivers, lakes and urban areas were empty and 46
//   feature names were all. Measured with the 2,442 rivers, 457 lakes,
//   2,156 urban areas and 869 names, read by the tables' own scanner:
//   median 159 ms against 150 ms (1.06 x, 8 alternated runs each on 2
//   cores); read through the JSON reader's events, as before, it was
//   about 1.4 x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/combo_id.hpp"
#include "gui/app/message.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/map/geometry.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/legacy.hpp"
#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/screen.hpp"
#include "shell_bench_frames.hpp"
#include "synthetic_vault.hpp"
#include "tk/render.hpp"
#include "tk/task.hpp"
#include "tk/user_interface.hpp"

namespace corvane::bench {
const ui::MapGeometry& largest_lineage_geometry();
const ui::MapGeometry& whole_map_geometry();
}  // namespace corvane::bench

namespace {

namespace ui = corvane::ui;
namespace m = corvane::ui::m;
using corvane::bench::largest_lineage_geometry;
using corvane::bench::whole_map_geometry;

constexpr tk::Size kMapWindowSize{1280, 800};
constexpr std::chrono::microseconds kMapWindowFrameStep{16'667};
constexpr std::chrono::milliseconds kMapWindowTickStep{120};

// The map tab of an open synthetic vault on a clock that stands still until
// the bench moves it. Every message is followed by the background pass, as
// the window's runtime does; the jobs it starts run on this thread and their
// answers go through App::update too, the jobs' own time left out of
// `gui_time` (they run on a worker in the window).
struct MapWindowBench {
  ui::App app{corvane::bench::ready_shell_app(corvane::bench::bench_tree(corvane::bench::kBenchPersons))};
  std::shared_ptr<ui::FakeClock> clock = std::make_shared<ui::FakeClock>();
  std::chrono::steady_clock::duration job_time{};

  MapWindowBench() { app.clock = clock; }

  ui::MapScreen* map() { return app.workspace()->main_tab.as<ui::MapScreen>(); }

  void run(tk::Task task) {
    for (int round = 0; round < 16; ++round) {
      for (tk::task::Action& action : task.actions()) {
        auto* job = std::get_if<tk::task::Job>(&action);
        if (!job) continue;
        const auto t0 = std::chrono::steady_clock::now();
        tk::Message answer = job->run();
        job_time += std::chrono::steady_clock::now() - t0;
        if (const ui::Message* mine = ui::message_of(answer)) run(app.update(*mine));
      }
      task = app.start_background_work();
      if (task.actions().empty()) return;
    }
  }
  void send(ui::Message message) { run(app.update(std::move(message))); }

  // Sends the message with its background pass; the seconds spent on the
  // GUI thread.
  double gui_time(ui::Message message) {
    job_time = {};
    const auto t0 = std::chrono::steady_clock::now();
    send(std::move(message));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0 - job_time).count();
  }

  // Opens the map tab with the message and answers the geometry job it
  // starts with the bench's geometry (built from the same tree over the
  // synthetic vault's places, which the bench's workspace does not hold).
  bool open(ui::Message message, const ui::MapGeometry& geometry) {
    (void)app.update(std::move(message));
    { tk::Task dropped = app.start_background_work(); }
    ui::MapScreen* screen = map();
    if (!screen || !screen->geometry_job.running) return false;
    const ui::Shared<ui::MapGeometry> shared(&geometry, [](const ui::MapGeometry*) {});
    send(m::MapGeometryReady{screen->geometry_job.token, shared, ui::PortraitOutcome::not_requested()});
    screen = map();
    if (!screen || !screen->layout) return false;
    // What the canvas reports once laid out.
    send(m::MapStage{std::make_shared<const ui::Stage>(
        ui::Stage{tk::Rect(0, 0, kMapWindowSize.width, kMapWindowSize.height), kMapWindowSize, {2000, 1000}})});
    return true;
  }
};

std::unique_ptr<MapWindowBench> map_window_bench() {
  return std::make_unique<MapWindowBench>();
}

// The life story of the person with the most descendants, its legacy part
// 30 seconds long; the film is playing.
std::unique_ptr<MapWindowBench> life_story_bench(benchmark::State& state) {
  std::unique_ptr<MapWindowBench> b = map_window_bench();
  const ui::MapGeometry& g = largest_lineage_geometry();
  if (!b->open(m::ShowLifeStory{*g.selection.lineage_root}, g)) {
    state.SkipWithError("the life story's map did not open");
    return nullptr;
  }
  ui::MapScreen& map = *b->map();
  map.view.legacy = ui::legacy::Seconds{30};
  map.view.legacy_card = true;
  b->send(m::MapPlayPause{});
  return b;
}

// Seeks to the first month after the story's last stop: the legacy part.
bool seek_to_legacy(MapWindowBench& b) {
  const ui::MapScreen* map = b.map();
  if (!map || !map->layout) return false;
  const std::optional<std::int32_t> last = ui::last_stop_below_bound(*map->layout);
  if (!last) return false;
  b.send(m::MapYearChanged{*last + 1});
  for (int i = 0; i < 5; ++i) {
    b.clock->advance(kMapWindowTickStep);
    b.send(m::MapTick{});
  }
  return true;
}

struct MapWindowFrame {
  tk::UserInterface ui{kMapWindowSize};
  tk::Surface surface{kMapWindowSize};

  void show(const tk::Element& view, const tk::Theme& theme) {
    ui.rebuild(view);
    tk::DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
};

void map_window_percentiles(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  // Which frame (or tick) was the worst, counted from 0.
  state.counters["worst_at"] = static_cast<double>(std::max_element(ms.begin(), ms.end()) - ms.begin());
  // The first frame fills the canvases' caches; the worst of the others.
  if (ms.size() > 1) state.counters["worst_later_ms"] = *std::max_element(ms.begin() + 1, ms.end());
  std::sort(ms.begin(), ms.end());
  state.counters["mean_ms"] = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  state.counters["worst_ms"] = ms.back();
}

void BM_MapFilmLegacyFrame(benchmark::State& state) {
  std::unique_ptr<MapWindowBench> b = life_story_bench(state);
  if (!b) return;
  if (!seek_to_legacy(*b)) {
    state.SkipWithError("no legacy part");
    return;
  }
  MapWindowFrame frame;
  const tk::Theme theme = b->app.theme();
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(state.max_iterations));
  std::chrono::microseconds since_tick{0};
  for (auto _ : state) {
    b->clock->advance(kMapWindowFrameStep);
    since_tick += kMapWindowFrameStep;
    if (since_tick >= kMapWindowTickStep) {
      // The tick is measured on its own.
      since_tick -= kMapWindowTickStep;
      b->send(m::MapTick{});
    }
    double took = b->gui_time(m::MapAnimFrame{b->clock->now()});
    const auto t0 = std::chrono::steady_clock::now();
    frame.show(b->app.view(), theme);
    took += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(took);
    ms.push_back(took * 1000);
  }
  map_window_percentiles(state, ms);
  const ui::MapScreen* map = b->map();
  state.counters["events"] = map && map->layout ? static_cast<double>(map->layout->events.size()) : 0;
  state.counters["month"] = map ? static_cast<double>(ui::month_number(map->filters.year, map->filters.month)) : 0;
}
// 30 seconds of film at 60 frames a second.
BENCHMARK(BM_MapFilmLegacyFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1800);

void BM_MapFilmLegacyTick(benchmark::State& state) {
  std::unique_ptr<MapWindowBench> b = life_story_bench(state);
  if (!b) return;
  if (!seek_to_legacy(*b)) {
    state.SkipWithError("no legacy part");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    b->clock->advance(kMapWindowTickStep);
    const double took = b->gui_time(m::MapTick{});
    state.SetIterationTime(took);
    ms.push_back(took * 1000);
  }
  map_window_percentiles(state, ms);
}
// The ticks of the same 30 seconds.
BENCHMARK(BM_MapFilmLegacyTick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(250);

void BM_MapWindowLayersFindPerson(benchmark::State& state) {
  std::unique_ptr<MapWindowBench> b = map_window_bench();
  const ui::MapGeometry& g = whole_map_geometry();
  if (!b->open(m::ShowMap{}, g)) {
    state.SkipWithError("the map did not open");
    return;
  }
  const std::int32_t median = g.min_year + (g.max_year - g.min_year) / 2;
  b->send(m::MapYearChanged{ui::month_number(median, 12)});
  b->app.map_filters_tab = corvane::FiltersTab::Layers;
  b->app.open_combo = ui::combo_id(ui::ComboTag::MapLocate);
  const ui::MapScreen* map = b->map();
  corvane::bench::shell_window_frames(
      state, b->app, [](const ui::App& app) { return corvane::bench::window_with_panel(app, ui::PanelId::Filters); });
  state.counters["year"] = static_cast<double>(map->filters.year);
  state.counters["events"] = map->layout ? static_cast<double>(map->layout->events.size()) : 0;
  state.counters["listed"] = map->layout ? static_cast<double>(map->layout->locate_entries.size()) : 0;
}
BENCHMARK(BM_MapWindowLayersFindPerson)->Unit(benchmark::kMillisecond);

void BM_MapWindowLifeStoryCinema(benchmark::State& state) {
  std::unique_ptr<MapWindowBench> b = life_story_bench(state);
  if (!b) return;
  // Past the opening card, the run under way.
  for (int i = 0; i < 50; ++i) {
    b->clock->advance(kMapWindowTickStep);
    b->send(m::MapTick{});
  }
  b->app.map_filters_tab = corvane::FiltersTab::Cinema;
  MapWindowFrame frame;
  const tk::Theme theme = b->app.theme();
  const ui::Instant moment = b->clock->now();
  for (auto _ : state) {
    b->send(m::MapAnimFrame{moment});
    frame.show(corvane::bench::window_with_panel(b->app, ui::PanelId::Filters), theme);
  }
  const ui::MapScreen* map = b->map();
  state.counters["events"] = map->layout ? static_cast<double>(map->layout->events.size()) : 0;
  state.counters["month"] = static_cast<double>(ui::month_number(map->filters.year, map->filters.month));
}
BENCHMARK(BM_MapWindowLifeStoryCinema)->Unit(benchmark::kMillisecond);

void BM_MapWindowFirstFrame(benchmark::State& state) {
  std::unique_ptr<MapWindowBench> b = map_window_bench();
  const ui::MapGeometry& g = whole_map_geometry();
  const tk::Theme theme = b->app.theme();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!b->open(m::ShowMap{}, g)) {
      state.SkipWithError("the map did not open");
      return;
    }
    MapWindowFrame frame;
    frame.show(corvane::bench::window_with_panel(b->app, ui::PanelId::Filters), theme);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
// One iteration: only the first map of a process decodes the tables.
BENCHMARK(BM_MapWindowFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
