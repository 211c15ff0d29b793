// The film's passive canvases of the map stack at 1920 x 1080 (paper,
// cards, watermark, distance pill, progress bar and fan; the relief base is
// measured with its own canvas), drawn and painted, beside the toolkit's
// text-rows frame (BM_TextRowsFrame) of the same run. Goals, on 2 cores:
// - BM_FilmStandingCardFrame <= 1 x BM_TextRowsFrame;
// - BM_FilmReadingCaptionFrame (words_lit changes every frame) <= 1.5 x;
// - BM_FilmPaperTexture (once per size) <= 5 x.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "gui/views/map/paper.hpp"
#include "gui/views/map/render/caption.hpp"
#include "gui/views/map/render/film_canvases.hpp"
#include "gui/views/map/render/pins_canvas.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"

namespace {

using namespace corvane;
using namespace corvane::ui;

constexpr tk::Size kFilmBenchSize{1920, 1080};

void film_bench_platform() {
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::init_platform(true);
    return true;
  }();
  (void)ready;
}

MapScene film_bench_scene() {
  MapScene scene;
  scene.render_cache = std::make_shared<MapRenderCache>();
  scene.look.paper = true;
  scene.odometer_km = 1234.5;
  scene.film_progress = 0.4f;
  scene.hint_counter = HintCounter{2, 5};
  scene.watermark = MapWatermark{tk::ImageHandle::from_rgba(63, 66, std::vector<std::uint8_t>(63 * 66 * 4, 200)),
                                 63.0f / 66};
  return scene;
}

// The six canvases of this module, drawn into one list as the stack does.
void film_bench_stack(const MapScene& scene, tk::DrawList& list) {
  const tk::Rect bounds(0, 0, kFilmBenchSize.width, kFilmBenchSize.height);
  const tk::Theme theme = tk::Theme::light();
  const std::shared_ptr<const tk::canvas::Program> programs[] = {
      map_paper_canvas_program(MapPaperCanvas{scene}),       map_cards_canvas_program(MapCardsCanvas{scene}),
      map_watermark_canvas_program(MapWatermarkCanvas{scene}), map_odometer_canvas_program(MapOdometerCanvas{scene}),
      map_progress_bar_canvas_program(MapProgressBarCanvas{scene}), map_pins_canvas_program(MapPinsCanvas{scene})};
  for (const auto& program : programs)
    for (const tk::Geometry& g : program->draw({}, theme, bounds, {})) list.push(tk::op::DrawGeometry{g, {}, bounds});
}

void BM_FilmStandingCardFrame(benchmark::State& state) {
  film_bench_platform();
  tk::Surface surface(kFilmBenchSize);
  MapScene scene = film_bench_scene();
  MapCardContent card;
  card.title = "Ola Nordmann";
  card.lines = {"1850 \u2013 1921", "A life in four countries"};
  scene.card = StoryCard{card, 1, HoldCardKind::Opening};
  for (auto _ : state) {
    tk::DrawList list;
    film_bench_stack(scene, list);
    surface.paint(list, tk::Color{1, 1, 1, 1});
  }
}
BENCHMARK(BM_FilmStandingCardFrame)->Unit(benchmark::kMillisecond);

// The caption block with one more word lit every frame, drawn by the
// caption painter the cards canvas calls, over the other canvases.
void BM_FilmReadingCaptionFrame(benchmark::State& state) {
  film_bench_platform();
  tk::Surface surface(kFilmBenchSize);
  const MapScene scene = film_bench_scene();
  CaptionText text;
  text.body = "Emigration \u2014 from Bergen across the sea to New York with two children";
  text.year_line = "1882 (32)";
  std::uint64_t lit = 0;
  for (auto _ : state) {
    tk::DrawList list;
    film_bench_stack(scene, list);
    tk::canvas::Frame frame(kFilmBenchSize);
    draw_caption_block(frame, text, 1, true, lit++ % 14, 0, 100, 1, kFilmBenchSize.width, kFilmBenchSize.height);
    list.push(tk::op::DrawGeometry{frame.into_geometry(), {}, tk::Rect(0, 0, 1920, 1080)});
    surface.paint(list, tk::Color{1, 1, 1, 1});
  }
}
BENCHMARK(BM_FilmReadingCaptionFrame)->Unit(benchmark::kMillisecond);

void BM_FilmPaperTexture(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(paper_texture_pixels(kFilmBenchSize.width, kFilmBenchSize.height));
}
BENCHMARK(BM_FilmPaperTexture)->Unit(benchmark::kMillisecond);

}  // namespace
