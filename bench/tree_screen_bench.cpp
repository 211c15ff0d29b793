// Whole-window frames of the tree screen on the 50,000-person synthetic
// vault: one message through App::update, the view built, laid out, drawn
// and painted at 1280 x 800. Goals against BM_TextRowsFrame of the same
// run, on 2 cores (taskset -c 0,1):
// - BM_TreeDepthFrame (TreeSetDepth 11 -> 12, hourglass of "@I50000@",
//   marker Descendants) <= 4 x;
// - BM_TreePanFrame/1 and /0.3 (a CanvasPan on the descendants view at
//   depth 12 of the person with the most descendants not above 3,000) <= 2 x;
// - BM_TreeCursorFrame (a cursor move over the cached canvas) <= 1 x;
// - BM_TreeSurnameFrame (one typed surname character) <= 3 x.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "config/panel_layout.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/state/tabs.hpp"
#include "gui/views/tree/layout.hpp"
#include "gui/views/tree/model.hpp"
#include "gui/views/tree/screen.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"

namespace {

using namespace corvane;

constexpr tk::Size kTreeWindow{1280, 800};

void tree_frames_platform() {
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::init_platform(true);
    return true;
  }();
  (void)ready;
}

const FamilyTree& tree_frames_graph() {
  static const FamilyTree graph = bench::synthetic_family_tree({.persons = bench::kBenchPersons});
  return graph;
}

// The person with the most descendants not above the drawing limit.
std::string tree_frames_busiest() {
  static const std::string id = [] {
    const ui::TreeGraphIndex index = ui::TreeGraphIndex::build(tree_frames_graph());
    ui::DescendantCounter counter(index);
    std::string best;
    std::uint64_t most = 0;
    for (const auto& [pid, person] : tree_frames_graph().persons) {
      const std::uint64_t n = counter.count(pid);
      if (n <= ui::kTreeMaxDescendants && (n > most || (n == most && pid < best))) {
        most = n;
        best = pid;
      }
    }
    return best;
  }();
  return id;
}

// An open vault whose main tab is a tree tab built as the opener builds it.
ui::App tree_frames_app(const std::string& focus, ui::TreeOptions options) {
  tree_frames_platform();
  ui::App app;
  ui::VaultWorkspace ws;
  ws.vault_root = "/bench/vault";
  ws.tree = std::make_shared<const FamilyTree>(tree_frames_graph());
  ws.data_revision = ui::next_revision();
  ws.panel_layout = default_panel_layout();
  app.phase = ui::Ready{std::move(ws)};
  app.rebuild_derived_lists();
  app.derived_lists_revision = app.workspace()->data_revision;
  ui::TreeScreen screen = ui::new_tree_screen(app, focus);
  options.chosen_families = screen.options.chosen_families;
  screen.options = std::move(options);
  ui::rebuild_tree_screen(screen, *app.workspace()->tree, app.workspace()->data_revision);
  app.workspace()->main_tab = ui::ViewTab{std::move(screen)};
  return app;
}

struct TreeFrame {
  tk::UserInterface ui{kTreeWindow};
  tk::Surface surface{kTreeWindow};
  tk::Theme theme = tk::Theme::light();
  void paint(const ui::App& app) {
    ui.rebuild(app.view());
    tk::DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
};

void BM_TreeDepthFrame(benchmark::State& state) {
  ui::TreeOptions o;
  o.depth = 11;
  o.marker = TreeMarker::Descendants;
  ui::App app = tree_frames_app("@I50000@", o);
  TreeFrame frame;
  frame.paint(app);
  std::size_t cards = 0;
  for (auto _ : state) {
    state.PauseTiming();
    app.update(ui::m::TreeSetDepth{11});
    frame.paint(app);
    state.ResumeTiming();
    app.update(ui::m::TreeSetDepth{12});
    frame.paint(app);
    cards = app.workspace()->main_tab.as<ui::TreeScreen>()->model.cards.size();
  }
  state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_TreeDepthFrame)->Unit(benchmark::kMillisecond);

void BM_TreePanFrame(benchmark::State& state) {
  ui::TreeOptions o;
  o.depth = 12;
  o.view = ui::TreeView::Descendants;
  ui::App app = tree_frames_app(tree_frames_busiest(), o);
  const float zoom = static_cast<float>(state.range(0)) / 10.0f;
  app.update(ui::m::Zoom{zoom, {0, 0}});
  TreeFrame frame;
  frame.paint(app);
  float x = 0;
  for (auto _ : state) {
    x += 3;
    app.update(ui::m::CanvasPan{tk::Vector{x, x / 2}});
    frame.paint(app);
  }
  state.counters["cards"] = static_cast<double>(app.workspace()->main_tab.as<ui::TreeScreen>()->model.cards.size());
}
BENCHMARK(BM_TreePanFrame)->Arg(10)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_TreeCursorFrame(benchmark::State& state) {
  ui::TreeOptions o;
  o.depth = 12;
  o.view = ui::TreeView::Descendants;
  ui::App app = tree_frames_app(tree_frames_busiest(), o);
  TreeFrame frame;
  frame.paint(app);
  float x = 300;
  for (auto _ : state) {
    x = x > 900 ? 300 : x + 7;
    benchmark::DoNotOptimize(frame.ui.dispatch(tk::event::CursorMoved{{x, 420}}));
    benchmark::DoNotOptimize(frame.ui.mouse_interaction());
    tk::DrawList list;
    frame.ui.draw(list, frame.theme);
    frame.surface.paint(list, frame.theme.palette().background);
  }
}
BENCHMARK(BM_TreeCursorFrame)->Unit(benchmark::kMillisecond);

void BM_TreeSurnameFrame(benchmark::State& state) {
  ui::App app = tree_frames_app("@I50000@", ui::TreeOptions{});
  TreeFrame frame;
  frame.paint(app);
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    app.update(ui::m::TreeFilterSurname{longer ? "Ko" : "K"});
    frame.paint(app);
  }
}
BENCHMARK(BM_TreeSurnameFrame)->Unit(benchmark::kMillisecond);

}  // namespace
