// Frame cost of the toolkit: rebuild the view, lay it out, paint it at 1280×800.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "tk/canvas.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/direct_paint.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"
#include "canvas_frames.hpp"

using namespace tk;

namespace {
using tk_bench::kWindow;
using tk_bench::canvas_pins_frame;
using tk_bench::canvas_lines_frame;

// Only the parity of `generation` reaches the text, so successive generations differ in the second
// column while the names stay the same, and generations 1 and 3 give equal rows.
Element rows_view(int generation) {
  std::vector<Element> rows;
  rows.reserve(2000);
  for (int i = 0; i < 2000; ++i)
    rows.push_back(element(row({text("Person " + std::to_string(i)).width(fixed(300)),
                                text("b. " + std::to_string(1800 + i % 200) + " · gen " + std::to_string(generation % 2))})
                               .spacing(8)
                               .padding(Padding(2, 8))));
  // The id is how BM_TextRowsFrame addresses this scrollable in scroll_to; the two strings must
  // match.
  return element(scrollable(column(std::move(rows)).width(fill())).id("rows"));
}

void BM_TextRowsFrame(benchmark::State& state) {
  UserInterface ui(kWindow);
  Surface surface(kWindow);
  Theme theme = Theme::light();
  int gen = 0;
  // Built once before the timing starts, so that the scrollable exists when scroll_to looks for
  // its id.
  ui.rebuild(rows_view(gen));
  ui.scroll_to("rows", 20000);
  for (auto _ : state) {
    // Incrementing first makes the first timed view generation 1, which differs from the
    // generation 0 built above.
    ui.rebuild(rows_view(++gen));
    DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}
BENCHMARK(BM_TextRowsFrame)->Unit(benchmark::kMillisecond);

void BM_TextRowsRebuildAndLayoutOnly(benchmark::State& state) {
  UserInterface ui(kWindow);
  int gen = 0;
  ui.rebuild(rows_view(gen));
  // Without a draw list or a surface, the time leaves out drawing and painting. The list is not
  // scrolled here, unlike in BM_TextRowsFrame.
  for (auto _ : state) ui.rebuild(rows_view(++gen));
}
BENCHMARK(BM_TextRowsRebuildAndLayoutOnly)->Unit(benchmark::kMillisecond);

void BM_CanvasPinsFrame(benchmark::State& state) { canvas_pins_frame(state, false); }
void BM_CanvasPinsFrameCached(benchmark::State& state) { canvas_pins_frame(state, true); }
void BM_CanvasLinesFrame(benchmark::State& state) { canvas_lines_frame(state); }
BENCHMARK(BM_CanvasPinsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasPinsFrameCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasLinesFrame)->Unit(benchmark::kMillisecond);

// A dense graph's edges: 1,600 chords across the window in one batch of
// hairlines, drawn by the painter itself (/1) or by Qt's stroker (/0).
void BM_ThinLinesFrame(benchmark::State& state) {
  const bool was = set_direct_paint(state.range(0) != 0);
  // The fixed seed gives both arguments the same chords, so their times compare like with like.
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> x(0, kWindow.width), y(0, kWindow.height);
  Path path;
  for (int i = 0; i < 1600; ++i) path.move_to({x(rng), y(rng)}).line_to({x(rng), y(rng)});
  canvas::Frame frame(kWindow);
  // The path is recorded once, ahead of the loop, which therefore times painting alone.
  frame.stroke(path, Stroke{}.with_color(Color::rgb8(150, 160, 178)));
  Surface surface(kWindow);
  for (auto _ : state) surface.paint(frame.list(), Color::rgb8(250, 249, 246));
  // Puts the earlier setting back, so that the benchmarks run afterwards are not affected by this
  // one's argument.
  set_direct_paint(was);
}
// Wall-clock time also covers work done on other threads, which the main thread's CPU time would
// miss.
BENCHMARK(BM_ThinLinesFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Clearing a 1280×800 surface, for reference.
void BM_EmptyFrame(benchmark::State& state) {
  // Stays empty, so each paint has only the background to lay down.
  DrawList list;
  Surface surface(kWindow);
  for (auto _ : state) surface.paint(list, Color::white);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Comes after setenv because Qt reads the variable when its application object is created. The
  // final 0 there keeps a value already set in the environment.
  tk::init_platform(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
