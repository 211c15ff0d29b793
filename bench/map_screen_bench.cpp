// The map screen's own part on the 50,000-person synthetic vault: the
// header counts, the legend, the scene of the body and the widget tree,
// the canvases' drawing left out. Goal, on 2 cores (taskset -c 0,1):
// BM_MapScreenOwnPart <= 0.2 x BM_CanvasPinsFrame of the same run.
#include <benchmark/benchmark.h>

#include <memory>

#include "gui/views/map/canvas.hpp"
#include "gui/views/map/geometry.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/screen.hpp"

namespace corvane::bench {
const ui::MapGeometry& whole_map_geometry();
}  // namespace corvane::bench

namespace {

namespace ui = corvane::ui;

void BM_MapScreenOwnPart(benchmark::State& state) {
  const ui::MapGeometry& g = corvane::bench::whole_map_geometry();
  ui::MapLayoutRequest r;
  r.year = g.min_year + (g.max_year - g.min_year) / 2;
  r.month = 12;
  ui::MapScreen screen;
  screen.layout = std::make_shared<const ui::MapLayout>(ui::compute_map_layout(g, r));
  screen.render_cache = std::make_shared<ui::MapRenderCache>();
  screen.filters.year = r.year;
  screen.filters.month = 12;
  ui::MapScreenInputs in;
  in.screen = &screen;
  in.product_name = "Corvane Family";
  in.earth_radius_km = 6371;
  for (auto _ : state) {
    in.now = std::chrono::steady_clock::now();
    tk::Element view = ui::map_screen_view(in);
    benchmark::DoNotOptimize(view);
  }
  state.counters["events"] = static_cast<double>(screen.layout->events.size());
}
BENCHMARK(BM_MapScreenOwnPart)->Unit(benchmark::kMillisecond);

}  // namespace
