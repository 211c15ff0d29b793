// The relief's share of a frame, in the same run as the map canvas's pins
// frame (BM_CanvasPinsFrame of map_bench.cpp). Goals, on 2 cores (taskset
// -c 0,1):
// - BM_ReliefRequestZoom5, the request step after a message at zoom 5 on a
//   1280 x 800 map whose visible tiles are all decoded (the steady state):
//   <= 0.05 x the pins frame;
// - BM_ReliefBaseRebuild, the relief base recorded afresh at zoom 4 on a
//   1920 x 1080 canvas with 64 decoded 256-pixel tiles: <= 4 x the toolkit's
//   text-rows frame; BM_ReliefBaseRebuildPainted also paints it into a kept
//   1920 x 1080 target (its wall time holds the painter's thread).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <any>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "gui/views/map/render/layers.hpp"
#include "gui/views/map/relief.hpp"
#include "places/relief.hpp"
#include "files.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"

namespace {

namespace fs = std::filesystem;
namespace ui = corvane::ui;

// An installed pack under a scratch data folder: levels of 2048 x 1024,
// 4096 x 2048 and 16384 x 8192 pixels in tiles of 256 (level 2's tiles are
// 31.25 world units), each tile a placeholder file: the benchmarks never
// read one, they fill the tables themselves.
std::shared_ptr<const corvane::InstalledRelief> relief_bench_pack() {
  static const std::shared_ptr<const corvane::InstalledRelief> pack = [] {
    const fs::path root = fs::temp_directory_path() / fmt::format("corvane-relief-bench-{}", ::getpid());
    // The scratch pack (9 MB) goes with the process.
    static const fs::path* const scratch = new fs::path(root);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(*scratch, ignored);
    });
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    const fs::path folder = corvane::relief_dir();
    const std::uint32_t sizes[3][2] = {{2048, 1024}, {4096, 2048}, {16384, 8192}};
    std::string manifest = "format = 1\nlevels = [";
    for (std::size_t level = 0; level < 3; ++level) {
      manifest += fmt::format("{}[{}, {}]", level ? ", " : "", sizes[level][0], sizes[level][1]);
      for (std::uint32_t y = 0; y < sizes[level][1] / 256; ++y)
        for (std::uint32_t x = 0; x < sizes[level][0] / 256; ++x) {
          const fs::path tile = corvane::relief_tile_path(folder, level, x, y);
          fs::create_directories(tile.parent_path());
          (void)corvane::write_file_atomically(tile, "png", true);
        }
    }
    manifest += "]\ntile = 256\nsource = \"bench\"\nmade = \"bench\"\n";
    (void)corvane::write_file_atomically(folder / "manifest.toml", manifest, true);
    corvane::clear_relief_cache();
    auto relief = corvane::cached_installed_relief();
    if (!relief) std::abort();
    return relief;
  }();
  return pack;
}

tk::ImageHandle relief_bench_tile() {
  std::vector<std::uint8_t> pixels(256 * 256 * 4);
  for (std::size_t i = 0; i < 256 * 256; ++i) {
    pixels[i * 4] = 74, pixels[i * 4 + 1] = 59, pixels[i * 4 + 2] = 41;
    pixels[i * 4 + 3] = static_cast<std::uint8_t>((i * 7 + i / 256 * 13) & 0xff);
  }
  return tk::ImageHandle::from_rgba(256, 256, std::move(pixels));
}

// A map centred on the Alps.
ui::MapScene relief_bench_scene(float zoom, std::shared_ptr<ui::MapRenderCache> cache) {
  ui::MapScene scene;
  auto layout = std::make_shared<ui::MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  scene.layout = layout;
  scene.render_cache = std::move(cache);
  scene.zoom = zoom;
  scene.pan = {(1000 - 1061) * zoom, (500 - 239) * zoom};
  scene.look.relief = true;
  return scene;
}

void BM_ReliefRequestZoom5(benchmark::State& state) {
  const auto relief = relief_bench_pack();
  ui::ReliefTileCache tables;
  const float zoom = 5;
  const ui::MapScene scene = relief_bench_scene(zoom, nullptr);
  const corvane::WorldBounds view =
      ui::camera_world_bounds(scene.pan.x, scene.pan.y, zoom, 1280, 800, 2000, 1000);
  // Every visible tile decoded, as after the first answers.
  const ui::ReliefDecodeRequest first = ui::plan_relief_request(tables, *relief, view, zoom, {});
  ui::ReliefTiles answer = ui::relief_tiles_without_images(tables, first);
  const tk::ImageHandle image = relief_bench_tile();
  for (auto& tile : answer.tiles) tile.second = image;
  ui::merge_relief_tiles(tables, answer, {});
  for (auto _ : state) {
    const corvane::WorldBounds bounds =
        ui::camera_world_bounds(scene.pan.x, scene.pan.y, zoom, 1280, 800, 2000, 1000);
    ui::ReliefDecodeRequest request =
        ui::plan_relief_request(tables, *corvane::cached_installed_relief(), bounds, zoom, {});
    benchmark::DoNotOptimize(request);
  }
  state.counters["tiles"] = static_cast<double>(tables.wanted.size());
}
BENCHMARK(BM_ReliefRequestZoom5)->Unit(benchmark::kMicrosecond);

double process_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void relief_base_rebuild(benchmark::State& state, bool paint) {
  const auto relief = relief_bench_pack();
  auto cache = std::make_shared<ui::MapRenderCache>();
  const float zoom = 4;
  const tk::Size size{1920, 1080};
  const ui::MapScene scene = relief_bench_scene(zoom, cache);
  const corvane::WorldBounds view =
      ui::camera_world_bounds(scene.pan.x, scene.pan.y, zoom, size.width, size.height, 2000, 1000);
  const corvane::VisibleReliefTiles visible = corvane::visible_relief_tiles(relief->manifest, view, zoom);
  const tk::ImageHandle image = relief_bench_tile();
  for (std::size_t i = 0; i < visible.tiles.size() && i < 64; ++i) cache->relief.decoded[visible.tiles[i]] = {image, 0};
  const auto program = ui::map_layers_canvas_program(ui::MapLayersCanvas{scene});
  const tk::Theme theme = tk::Theme::light();
  if (paint) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::init_platform(true);
  }
  // Painted into one kept target, as the window paints its backing store
  // (and as the text-rows frame is measured).
  std::optional<tk::Surface> surface;
  if (paint) surface.emplace(size);
  const double cpu_before = process_cpu_ms();
  for (auto _ : state) {
    cache->relief_base_state.reset();  // as when the view moved
    const auto drawn = program->draw(std::any{}, theme, tk::Rect(0, 0, size.width, size.height), {});
    if (paint) {
      tk::DrawList list;
      list.push(tk::op::DrawGeometry{drawn.front(), {}, tk::Rect(0, 0, size.width, size.height)});
      surface->paint(list, tk::Color{1, 1, 1, 1});
    }
    benchmark::DoNotOptimize(drawn);
  }
  // The CPU time of every thread of the process per rebuild: on 2 busy
  // cores the wall time follows it, and it swings less with the load.
  state.counters["cpu_all_ms"] = (process_cpu_ms() - cpu_before) / static_cast<double>(state.iterations());
  state.counters["tiles"] = static_cast<double>(cache->relief_base_state ? cache->relief_base_state->tiles.size() : 0);
}

void BM_ReliefBaseRebuild(benchmark::State& state) { relief_base_rebuild(state, false); }
BENCHMARK(BM_ReliefBaseRebuild)->Unit(benchmark::kMillisecond);

void BM_ReliefBaseRebuildPainted(benchmark::State& state) { relief_base_rebuild(state, true); }
BENCHMARK(BM_ReliefBaseRebuildPainted)->Unit(benchmark::kMillisecond);

}  // namespace
