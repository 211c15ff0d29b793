// The base layer, the overlay store and its write job, and the map SVG
// export. Goals, on 2 cores (taskset -c 0,1), against BM_CanvasPinsFrame
// (the toolkit's reference frame, registered here too for the same run):
// - BM_PaintBaseLayerAfterPan/1, /4, /8 (the built-in world, 25 synthetic
//   era packs, a 5,000-element overlay) <= 1 x BM_CanvasPinsFrame;
// - BM_PlaceLabelsMiss/1, /4, /8 (the same world, every frame a new key:
//   the labels placed afresh) <= 0.5 x BM_CanvasPinsFrame;
// - BM_PlaceLabelsHit/1, /4, /8 (the same view again, the placement
//   served from the cache) <= 0.05 x BM_CanvasPinsFrame;
// - BM_BuildOverlayStore (5,000 elements) <= 0.5 x BM_CanvasPinsFrame;
// - BM_OverlayWriteJob (5,000 elements) <= 2 x BM_CanvasPinsFrame;
// - BM_MapSvgExport (the 50,000-person synthetic vault) <= 0.5 x BM_ReadFamilyTree.
// And without a goal of their own, what the first map of a process pays
// for the built-in world: BM_DecodeBuiltinTable/0 to /3 (rivers, urban
// areas, lakes, feature names from their embedded bytes) and
// BM_BuildWorldBasemap (the world projected from the decoded tables).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "../toolkit/bench/canvas_frames.hpp"
#include "benchmark_main.hpp"
#include "assets.hpp"
#include "files.hpp"
#include "places/world_tables.hpp"
#include "gui/views/map/basemap/labels.hpp"
#include "gui/views/map/basemap/map_labels.hpp"
#include "gui/views/map/basemap/overlay_file.hpp"
#include "gui/views/map/basemap/paint.hpp"
#include "gui/views/map/svg/map_svg_export.hpp"
#include "gui/views/tree/layout.hpp"
#include "load/vault_load.hpp"
#include "synthetic_vault.hpp"

namespace {

using namespace corvane;
using namespace corvane::ui;

MapOverlay bench_overlay(int n) {
  MapOverlay list;
  for (int i = 0; i < n; ++i) {
    const double lat = -60 + (i * 37 % 1200) * 0.1, lon = -170 + (i * 53 % 3400) * 0.1;
    switch (i % 4) {
      case 0: list.push_back({OverlayFeature::Poi{static_cast<PoiSymbol>(i % 20), lat, lon, "poi"}}); break;
      case 1: list.push_back({OverlayFeature::River{"r", {{lat, lon}, {lat + 0.5, lon + 0.4}, {lat + 1, lon + 0.2}}}}); break;
      case 2: list.push_back({OverlayFeature::Country{"C", {{{lat, lon}, {lat, lon + 1}, {lat - 1, lon + 1}, {lat - 1, lon}}}}}); break;
      default: list.push_back({OverlayFeature::Land{{{{lat, lon}, {lat, lon + 0.5}, {lat - 0.5, lon}}}}}); break;
    }
  }
  return list;
}

const WorldBasemap& bench_basemap() {
  static const WorldBasemap map = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    start_offscreen_tree_platform();  // city names and labels are measured and drawn
    WorldBasemap m = world_basemap();
    EraStore eras;
    const ShapeSet& countries = m.countries;
    for (int e = 0; e < 25; ++e) {
      EraMap era;
      era.name = "era";
      era.from = 1000 + 40 * e;
      era.to = era.from + 39;
      era.borders = countries;  // packs of the modern world's detail
      eras.push_back(std::move(era));
    }
    m.eras = std::make_shared<const EraStore>(std::move(eras));
    m.overlay = std::make_shared<const OverlayStore>(build_overlay_store(bench_overlay(5000)));
    return m;
  }();
  return map;
}

void BM_PaintBaseLayerAfterPan(benchmark::State& state) {
  const WorldBasemap& m = bench_basemap();
  const float zoom = static_cast<float>(state.range(0));
  BaseLayerKey k;
  k.size = {1280, 800};
  k.zoom = zoom;
  k.eras = m.eras;
  k.overlay = m.overlay;
  k.era = 1, k.from = 1400, k.to = 1439;
  const tk::Point centre = project_point(50, 15);
  float pan = 0;
  for (auto _ : state) {
    pan += 7;  // every frame a new view
    k.offset = {640 - centre.x * zoom + std::fmod(pan, 300.0f), 400 - centre.y * zoom};
    tk::canvas::Frame f(k.size);
    paint_base_layer(f, m, k);
    benchmark::DoNotOptimize(f.into_geometry());
  }
}
void BM_CanvasPinsFrame(benchmark::State& state) {
  bench_basemap();  // the same platform as the frames it is compared with
  tk_bench::canvas_pins_frame(state, false);
}
BENCHMARK(BM_CanvasPinsFrame)->Unit(benchmark::kMillisecond);

void BM_DecodeBuiltinTable(benchmark::State& state) {
  const std::string_view assets[] = {kRiversAsset, kUrbanAreasAsset, kLakesAsset, kFeatureLabelsAsset};
  const std::string_view asset = assets[state.range(0)];
  const auto bytes = assets::embedded_asset(asset);
  if (!bytes) return state.SkipWithError("no such table");
  std::size_t rows = 0;
  for (auto _ : state) {
    switch (state.range(0)) {
      case 2: rows = decode_lake_table(*bytes).size(); break;
      case 3: rows = decode_feature_label_table(*bytes).size(); break;
      default: rows = decode_ring_table(*bytes).size(); break;
    }
    benchmark::DoNotOptimize(rows);
  }
  state.SetLabel(std::string(asset));
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DecodeBuiltinTable)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_BuildWorldBasemap(benchmark::State& state) {
  (void)world_basemap();  // the tables decoded once, as in a running program
  for (auto _ : state) benchmark::DoNotOptimize(build_world_basemap());
}
BENCHMARK(BM_BuildWorldBasemap)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PaintBaseLayerAfterPan)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The key of a frame of the base layer at 1280 x 800 centred on Europe.
BaseLayerKey bench_names_key(const WorldBasemap& m, float zoom) {
  BaseLayerKey k;
  k.size = {1280, 800};
  k.zoom = zoom;
  k.eras = m.eras;
  k.overlay = m.overlay;
  const tk::Point centre = project_point(50, 15);
  k.offset = {640 - centre.x * zoom, 400 - centre.y * zoom};
  return k;
}

// The base layer's name passes: the modern country and feature names, then
// the overlay's own labels, each through the placement cache.
void draw_bench_names(tk::canvas::Frame& f, const WorldBasemap& m, PlacementCache& cache, const BaseLayerKey& k,
                      const LabelList& countries, const LabelList& features) {
  const WorldView v = key_world_view(k);
  draw_map_labels(f, cache, *countries, *features, k.zoom, v, 1.0f, 1.0f);
  draw_map_labels(f, cache, m.overlay->labels, {}, k.zoom, v, 1.0f, 1.0f);
}

void BM_PlaceLabelsMiss(benchmark::State& state) {
  const WorldBasemap& m = bench_basemap();
  const BaseLayerKey k = bench_names_key(m, static_cast<float>(state.range(0)));
  const LabelList countries = localized_country_labels(*m.name_cache, k.language);
  const LabelList features = localized_feature_labels(*m.local_name_cache, m.local_names, k.language);
  for (auto _ : state) {
    PlacementCache cache;  // nothing placed yet for this key
    tk::canvas::Frame f(k.size);
    draw_bench_names(f, m, cache, k, countries, features);
    benchmark::DoNotOptimize(f.into_geometry());
  }
  PlacementCache counted;
  state.counters["labels"] = static_cast<double>(countries->size() + features->size() + m.overlay->labels.size());
  state.counters["placed"] = static_cast<double>(place_map_labels(counted, *countries, *features, k.zoom).size() +
                                                 place_map_labels(counted, m.overlay->labels, {}, k.zoom).size());
}
BENCHMARK(BM_PlaceLabelsMiss)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_PlaceLabelsHit(benchmark::State& state) {
  const WorldBasemap& m = bench_basemap();
  const BaseLayerKey k = bench_names_key(m, static_cast<float>(state.range(0)));
  const LabelList countries = localized_country_labels(*m.name_cache, k.language);
  const LabelList features = localized_feature_labels(*m.local_name_cache, m.local_names, k.language);
  PlacementCache cache;
  {
    tk::canvas::Frame warm(k.size);
    draw_bench_names(warm, m, cache, k, countries, features);
  }
  for (auto _ : state) {
    tk::canvas::Frame f(k.size);
    draw_bench_names(f, m, cache, k, countries, features);
    benchmark::DoNotOptimize(f.into_geometry());
  }
}
BENCHMARK(BM_PlaceLabelsHit)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_BuildOverlayStore(benchmark::State& state) {
  const MapOverlay list = bench_overlay(5000);
  for (auto _ : state) benchmark::DoNotOptimize(build_overlay_store(list));
}
BENCHMARK(BM_BuildOverlayStore)->Unit(benchmark::kMillisecond);

// The job as the editor runs it, the flush included. 2 cores, load 14 to
// 16, alternating binaries: CPU 42.1 / 38.8 ms (the text built as a tree
// of nodes, the file's record hashed byte by byte) -> 12.3 / 10.9 ms, wall
// 94 / 102 -> 56 / 91 ms (the flush, under other sessions' disk traffic;
// 21 ms in a quieter minute), BM_CanvasPinsFrame 3.6 / 4.6 ms wall: the
// CPU 2.4 to 3.4 times the frame. Then (load 17 to 28, medians of 5):
// unchanged elements' texts copied, the file compared with the bytes
// written instead of hashed, the text made in the storage of the one
// before: CPU 9.84 -> 4.7 ms (pins 1.25 to 2.0 ms), wall 22.7 -> 16.4 to
// 20.9 ms (pins 5.5 to 17.5 ms). The wall is the atomic write's waits:
// the temporary file's flush 6 to 9 ms, the rename over the old file
// about 3 ms, the folder's flush under 1 ms.
//
// Each write follows an edit, as in the editor: the lists go round a name
// changed in the middle, an element removed, the element put back.
void BM_OverlayWriteJob(benchmark::State& state) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "corvane-overlay-bench";
  std::filesystem::create_directories(root);
  const MapOverlay list = bench_overlay(5000);
  MapOverlay renamed = list;
  std::get<OverlayFeature::Poi>(renamed[2500].shape).name = "renamed";
  MapOverlay removed = list;
  removed.erase(removed.begin() + 1001);
  const std::shared_ptr<const MapOverlay> round[] = {std::make_shared<const MapOverlay>(list),
                                                     std::make_shared<const MapOverlay>(std::move(renamed)),
                                                     std::make_shared<const MapOverlay>(std::move(removed))};
  install_overlay_record(root, overlay_file_record_now(root));
  std::size_t n = 0;
  for (auto _ : state) {
    const OverlayWriteEnd end = overlay_write_shared_job(root, round[n++ % 3]);
    if (end.kind != OverlayWriteEnd::Kind::Written) state.SkipWithError("write refused");
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_OverlayWriteJob)->Unit(benchmark::kMillisecond);

void BM_ReadFamilyTreeForExport(benchmark::State& state) {
  const std::filesystem::path vault = bench::bench_vault(bench::kBenchPersons);
  for (auto _ : state) {
    auto loaded = read_family_tree(vault);
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_ReadFamilyTreeForExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MapSvgExport(benchmark::State& state) {
  const std::filesystem::path vault = bench::bench_vault(bench::kBenchPersons);
  MapSvgExportInputs in;
  in.family = std::make_shared<const FamilyTree>(bench::bench_tree(bench::kBenchPersons));  // a copy, shared as the window shares it
  in.places = std::make_shared<const Gazetteer>(load_place_index(vault));
  start_offscreen_tree_platform();
  in.basemap = map_view_basemap();
  in.request.year = 1900;
  in.request.month = 6;
  in.reference_year = 2026;
  in.destination = std::filesystem::temp_directory_path() / "corvane-map-bench.svg";
  for (auto _ : state) {
    const ExportOutcome out = run_map_svg_export(in);
    if (!out.result) state.SkipWithError("export failed");
  }
  std::filesystem::remove(in.destination);
}
BENCHMARK(BM_MapSvgExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return corvane::bench::run_benchmarks(argc, argv); }
