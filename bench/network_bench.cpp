// The network and the timeline on the 50,000-person synthetic vault, beside
// the toolkit's text-rows frame (BM_TextRowsFrame, shell_bench_frames.cpp)
// and the vault's load (BM_ReadFamilyTree). Goals, on 2 cores (taskset -c 0,1):
// - BM_ShowNetworkFrame (ShowNetwork to a painted frame) <= 0.3 x load,
//   /1 (every switch on) <= 0.5 x load;
// - BM_NetworkStep/50000 <= 0.05 x load, and /50000 <= 20 x /5000;
// - BM_NetworkAdoptFrame/1 (a tick adopting a step, whole family) <= 4 x
//   BM_TextRowsFrame; BM_NetworkInFlightFrame (a tick with a step still
//   running) <= 1 x; BM_NetworkDepth4Frame (GraphDepth 4 around "@I50000@") <= 1 x;
// - BM_ComputeTimelineLayout <= 0.2 x load; BM_TimelineToggleFrame <= 0.3 x
//   load; BM_TimelinePanFrame <= 1 x BM_TextRowsFrame.
//
// The settle at scale is timed on the CLI: `corvane-vault-tool network-layout
// <vault>` (load, whole-family network, 282 steps) on vaults written by
// `corvane-vault-tool generate <folder> N 42`, on 2 cores (taskset -c 4,5),
// the old and new binaries alternating, 5 runs each, medians (min-max), with
// the output byte-identical in every run:
//   10,000 persons   4.07 s (3.30-4.49)   -> 1.65 s (1.53-2.02)   x0.41
//   50,000 persons  20.2 s (19.7-21.1)    -> 8.68 s (8.45-8.84)   x0.43
//   200,000 persons 115 s (106-130)       -> 37.8 s (31.6-40.4)   x0.33
// Growth from 50,000 to 200,000: n^1.26 before, n^1.06 after (n log n there:
// n^1.09). The tree is laid out in the order its walk reads it, the nodes
// are worked out in that order eight at a time, and a settle keeps its
// threads and buffers. (A loaded machine: an earlier, quieter run of the old
// binary took 15.6 s at 50,000.)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchmark_main.hpp"
#include "config/panel_layout.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/state/back_references.hpp"
#include "gui/views/network/graph.hpp"
#include "gui/views/network/simulation.hpp"
#include "gui/views/timeline/layout.hpp"
#include "load/vault_load.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/direct_paint.hpp"
#include "tk/user_interface.hpp"

namespace {

using namespace corvane;

constexpr tk::Size kNetworkWindow{1280, 800};

void network_bench_platform() {
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::init_platform(true);
    return true;
  }();
  (void)ready;
}

const FamilyTree& network_bench_graph() {
  static const FamilyTree graph = bench::synthetic_family_tree({.persons = bench::kBenchPersons});
  return graph;
}

ui::App network_bench_app() {
  network_bench_platform();
  ui::App app;
  ui::VaultWorkspace ws;
  ws.vault_root = "/bench/vault";
  ws.tree = std::make_shared<const FamilyTree>(network_bench_graph());
  ws.data_revision = ui::next_revision();
  ws.panel_layout = default_panel_layout();
  app.phase = ui::Ready{std::move(ws)};
  app.rebuild_derived_lists();
  app.derived_lists_revision = app.workspace()->data_revision;
  return app;
}

struct NetworkFrame {
  tk::UserInterface ui{kNetworkWindow};
  tk::Surface surface{kNetworkWindow};
  tk::Theme theme = tk::Theme::light();
  void paint(const ui::App& app) {
    ui.rebuild(app.view());
    tk::DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
};

void BM_ReadFamilyTree(benchmark::State& state) {
  const std::filesystem::path vault = bench::bench_vault(bench::kBenchPersons);
  for (auto _ : state) {
    auto loaded = read_family_tree(vault);
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_ReadFamilyTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShowNetworkFrame(benchmark::State& state) {
  ui::App app = network_bench_app();
  NetworkFrame frame;
  const bool all = state.range(0) != 0;
  for (auto _ : state) {
    app.update(ui::m::ShowNetwork{});
    if (all) {
      state.PauseTiming();
      app.update(ui::m::GraphTogglePlaces{true});
      app.update(ui::m::GraphToggleFamilyNodes{true});
      app.update(ui::m::GraphToggleMarriages{true});
      state.ResumeTiming();
      app.update(ui::m::GraphToggleRelations{true});
    }
    frame.paint(app);
  }
  state.counters["nodes"] =
      static_cast<double>(app.workspace()->main_tab.as<ui::GraphScreen>()->graph.nodes.size());
}
BENCHMARK(BM_ShowNetworkFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One step of the whole family's simulation, of n persons.
void BM_NetworkStep(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  static const FamilyTree small = bench::synthetic_family_tree({.persons = 5000});
  const FamilyTree& t = n == 5000 ? small : network_bench_graph();
  ui::NetworkLayout layout = ui::network_layout(ui::build_network_graph(t, std::nullopt, {}));
  for (int i = 0; i < 20; ++i) ui::network_sim_step(layout.sim, 1);  // off the start circle
  for (auto _ : state) {
    state.PauseTiming();
    ui::NetworkSim sim = layout.sim;
    state.ResumeTiming();
    ui::network_sim_step(sim, 1);
    benchmark::DoNotOptimize(sim);
  }
  state.counters["nodes"] = static_cast<double>(layout.sim.positions.size());
}
BENCHMARK(BM_NetworkStep)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// /1 as the window draws it; /0 with every line left to Qt's own stroker
// (the painter's hairlines off), for comparison.
void BM_NetworkAdoptFrame(benchmark::State& state) {
  const bool own_lines = state.range(0) != 0;
  const bool was = tk::set_direct_paint(own_lines);
  ui::App app = network_bench_app();
  app.update(ui::m::ShowNetwork{});
  ui::GraphScreen& g = *app.workspace()->main_tab.as<ui::GraphScreen>();
  NetworkFrame frame;
  frame.paint(app);
  ui::NetworkSim stepped = g.sim;
  ui::network_sim_step(stepped, 1);
  const auto shared = std::make_shared<const ui::NetworkSim>(stepped);
  const std::uint64_t lines_before = tk::painted_own_thin_lines(), discs_before = tk::painted_own_sprites();
  for (auto _ : state) {
    state.PauseTiming();
    g.stepped = shared;
    g.step_in_flight = true;  // so the tick starts no job here
    state.ResumeTiming();
    app.update(ui::m::GraphTick{});
    frame.paint(app);
  }
  tk::set_direct_paint(was);
  const double frames = static_cast<double>(state.iterations());
  state.counters["lines"] = static_cast<double>(tk::painted_own_thin_lines() - lines_before) / frames;
  state.counters["discs"] = static_cast<double>(tk::painted_own_sprites() - discs_before) / frames;
}
BENCHMARK(BM_NetworkAdoptFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_NetworkInFlightFrame(benchmark::State& state) {
  ui::App app = network_bench_app();
  app.update(ui::m::ShowNetwork{});
  ui::GraphScreen& g = *app.workspace()->main_tab.as<ui::GraphScreen>();
  g.step_in_flight = true;
  NetworkFrame frame;
  frame.paint(app);
  for (auto _ : state) {
    app.update(ui::m::GraphTick{});
    frame.paint(app);
  }
}
BENCHMARK(BM_NetworkInFlightFrame)->Unit(benchmark::kMillisecond);

void BM_NetworkDepth4Frame(benchmark::State& state) {
  ui::App app = network_bench_app();
  app.update(ui::m::ShowPersonGraph{"@I50000@"});
  NetworkFrame frame;
  frame.paint(app);
  for (auto _ : state) {
    app.update(ui::m::GraphDepth{4});
    frame.paint(app);
  }
  state.counters["nodes"] =
      static_cast<double>(app.workspace()->main_tab.as<ui::GraphScreen>()->graph.nodes.size());
}
BENCHMARK(BM_NetworkDepth4Frame)->Unit(benchmark::kMillisecond);

void BM_ComputeTimelineLayout(benchmark::State& state) {
  const FamilyTree& t = network_bench_graph();
  const ui::SharedEventIndex linked = ui::shared_event_index(t);
  std::size_t lanes = 0;
  for (auto _ : state) {
    ui::TimelineLayout layout = ui::compute_timeline_layout(t, std::nullopt, {}, {}, linked);
    lanes = layout.lanes.size();
    benchmark::DoNotOptimize(layout);
  }
  state.counters["lanes"] = static_cast<double>(lanes);
}
BENCHMARK(BM_ComputeTimelineLayout)->Unit(benchmark::kMillisecond);

void BM_TimelineToggleFrame(benchmark::State& state) {
  ui::App app = network_bench_app();
  app.update(ui::m::ShowTimeline{});
  NetworkFrame frame;
  frame.paint(app);
  for (auto _ : state) {
    app.update(ui::m::TimelineToggleBucket{ui::EventBucket::Other});
    frame.paint(app);
  }
}
BENCHMARK(BM_TimelineToggleFrame)->Unit(benchmark::kMillisecond);

void BM_TimelinePanFrame(benchmark::State& state) {
  ui::App app = network_bench_app();
  app.update(ui::m::ShowTimeline{});
  NetworkFrame frame;
  frame.paint(app);
  float y = 0;
  for (auto _ : state) {
    y -= 22;
    app.update(ui::m::CanvasPan{tk::Vector{0, y}});
    frame.paint(app);
  }
}
BENCHMARK(BM_TimelinePanFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static char filter[] =
      "--benchmark_filter=BM_TextRowsFrame|BM_ReadFamilyTree|BM_ShowNetwork.*|BM_Network.*|BM_.*Timeline.*";
  bool filtered = false;
  for (char* a : args) filtered = filtered || std::string_view(a).starts_with("--benchmark_filter");
  if (!filtered) args.push_back(filter);
  return corvane::bench::run_benchmarks(static_cast<int>(args.size()), args.data());
}
