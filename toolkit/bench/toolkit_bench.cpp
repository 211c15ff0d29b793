// Frame cost of the toolkit: rebuild the view, lay it out, paint it at 1280×800.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "tk/canvas.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

using namespace tk;

namespace {
constexpr Size kWindow{1280, 800};

Element rows_view(int generation) {
  std::vector<Element> rows;
  rows.reserve(2000);
  for (int i = 0; i < 2000; ++i)
    rows.push_back(element(row({text("Person " + std::to_string(i)).width(fixed(300)),
                                text("b. " + std::to_string(1800 + i % 200) + " · gen " + std::to_string(generation % 2))})
                               .spacing(8)
                               .padding(Padding(2, 8))));
  return element(scrollable(column(std::move(rows)).width(fill())).id("rows"));
}

class Pins : public canvas::Program {
 public:
  Pins(const std::vector<Point>* pins, canvas::Cache* cache) : pins_(pins), cache_(cache) {}
  std::vector<Geometry> draw(const std::any&, const Theme& theme, Rect bounds, Cursor) const override {
    auto paint = [&](canvas::Frame& f) {
      for (const auto& pt : *pins_) {
        Path p = Path::make_circle(pt, 4);
        f.fill(p, theme.palette().primary);
        f.stroke(p, Stroke{}.with_color(theme.palette().text).with_width(1));
      }
    };
    if (cache_) return {cache_->draw(bounds.size(), paint)};
    canvas::Frame f(bounds.size());
    paint(f);
    return {f.into_geometry()};
  }

 private:
  const std::vector<Point>* pins_;
  canvas::Cache* cache_;
};

std::vector<Point> make_pins() {
  std::vector<Point> pins;
  for (int i = 0; i < 5000; ++i)
    pins.push_back({float(std::fmod(i * 97.31, 1270.0)) + 5, float(std::fmod(i * 53.17, 790.0)) + 5});
  return pins;
}

void BM_TextRowsFrame(benchmark::State& state) {
  UserInterface ui(kWindow);
  Surface surface(kWindow);
  Theme theme = Theme::light();
  int gen = 0;
  ui.rebuild(rows_view(gen));
  ui.scroll_to("rows", 20000);
  for (auto _ : state) {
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
  for (auto _ : state) ui.rebuild(rows_view(++gen));
}
BENCHMARK(BM_TextRowsRebuildAndLayoutOnly)->Unit(benchmark::kMillisecond);

void pins_frame(benchmark::State& state, bool cached) {
  auto pins = make_pins();
  canvas::Cache cache;
  UserInterface ui(kWindow);
  Surface surface(kWindow);
  Theme theme = Theme::light();
  for (auto _ : state) {
    ui.rebuild(element(canvas::Canvas(std::make_shared<Pins>(&pins, cached ? &cache : nullptr)).width(fill()).height(fill())));
    DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}
void BM_CanvasPinsFrame(benchmark::State& state) { pins_frame(state, false); }
void BM_CanvasPinsFrameCached(benchmark::State& state) { pins_frame(state, true); }
BENCHMARK(BM_CanvasPinsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasPinsFrameCached)->Unit(benchmark::kMillisecond);

// Clearing a 1280×800 surface, for reference.
void BM_EmptyFrame(benchmark::State& state) {
  DrawList list;
  Surface surface(kWindow);
  for (auto _ : state) surface.paint(list, Color::white);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  tk::init_platform(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
