// The map's geometry and layout on the 50,000-person synthetic vault, beside
// the vault's load, and the portrait beside its picture's decode. Goals, on
// 2 cores (taskset -c 0,1):
// - BM_BuildMapGeometry (the whole vault) <= 0.3 x BM_ReadFamilyTree;
// - BM_MapLayoutLastYear and BM_MapLayoutMidPeriod <= 0.04 x BM_ReadFamilyTree
//   (the synthetic family goes on past today, whose year the map ends in:
//   BM_MapLayoutEveryEvent lays out at the vault's last year, every event);
// - BM_MapLayoutLargestLineage (life story on) <= 0.04 x BM_ReadFamilyTree;
// - BM_BuildPortrait (4,000 x 3,000) <= 1 x BM_DecodePicture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "benchmark_main.hpp"
#include "gui/views/map/geometry.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/portrait.hpp"
#include "load/vault_load.hpp"
#include "model/family_walks.hpp"
#include "model/year_span.hpp"
#include "places/gazetteer.hpp"
#include "places/pack.hpp"
#include "synthetic_vault.hpp"
#include "tk/image_decode.hpp"

namespace {

using namespace corvane;
using namespace corvane::ui;

const Gazetteer& bench_places() {
  static const Gazetteer places = load_place_index(bench::bench_vault(bench::kBenchPersons));
  return places;
}

MapGeometry geometry_for(const MapSelection& selection) {
  MapGeometryInput input;
  input.tree = &bench::bench_tree(bench::kBenchPersons);
  input.places = &bench_places();
  input.admin_names = &builtin_admin_names();
  return build_map_geometry(input, selection);
}

const MapGeometry& whole_geometry() {
  static const MapGeometry g = geometry_for({});
  return g;
}

// The lineage of the person with the most descendants, as the life story
// takes it.
const MapGeometry& lineage_geometry() {
  static const MapGeometry g = [] {
    const FamilyTree& tree = bench::bench_tree(bench::kBenchPersons);
    std::string best;
    std::size_t most = 0;
    std::map<std::string, std::string> best_lineage;
    for (const auto& [id, person] : tree.persons) {
      if (!person.families_as_child.empty() || person.families_as_spouse.empty()) continue;
      std::vector<RelativeEntry> entries = reachable_relatives(tree, id, false, true);
      if (entries.size() > most || (entries.size() == most && id < best)) {
        most = entries.size();
        best = id;
        best_lineage.clear();
        for (const RelativeEntry& e : entries)
          if (e.linked_to && e.id != id) best_lineage.emplace(e.id, *e.linked_to);
      }
    }
    MapSelection s;
    s.lineage = std::move(best_lineage);
    s.lineage_root = best;
    return geometry_for(s);
  }();
  return g;
}

void BM_ReadFamilyTree(benchmark::State& state) {
  const std::filesystem::path vault = bench::bench_vault(bench::kBenchPersons);
  for (auto _ : state) {
    auto loaded = read_family_tree(vault);
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_ReadFamilyTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildMapGeometry(benchmark::State& state) {
  bench_places();
  bench::bench_tree(bench::kBenchPersons);
  std::size_t cells = 0;
  std::size_t draws = 0;
  std::size_t events = 0;
  for (auto _ : state) {
    MapGeometry g = geometry_for({});
    cells = g.occupancy.size();
    draws = g.draws.size();
    events = 0;
    for (const PersonDraw& d : g.draws) events += d.events.size();
    benchmark::DoNotOptimize(g);
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["draws"] = static_cast<double>(draws);
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_BuildMapGeometry)->Unit(benchmark::kMillisecond)->Iterations(3);

void run_layout(benchmark::State& state, const MapGeometry& g, std::int32_t year, bool life_story) {
  MapLayoutRequest r;
  r.year = year;
  r.month = 12;
  r.life_story = life_story;
  std::size_t shown = 0;
  for (auto _ : state) {
    MapLayout layout = compute_map_layout(g, r);
    shown = layout.events.size();
    benchmark::DoNotOptimize(layout);
  }
  state.counters["events"] = static_cast<double>(shown);
}

void BM_MapLayoutLastYear(benchmark::State& state) {
  const MapGeometry& g = whole_geometry();
  run_layout(state, g, g.max_year, false);
}
BENCHMARK(BM_MapLayoutLastYear)->Unit(benchmark::kMillisecond);

void BM_MapLayoutMidPeriod(benchmark::State& state) {
  const MapGeometry& g = whole_geometry();
  run_layout(state, g, g.min_year + (g.max_year - g.min_year) / 2, false);
}
BENCHMARK(BM_MapLayoutMidPeriod)->Unit(benchmark::kMillisecond);

void BM_MapLayoutEveryEvent(benchmark::State& state) {
  const MapGeometry& g = whole_geometry();
  run_layout(state, g, vault_year_span(bench::bench_tree(bench::kBenchPersons))->second, false);
}
BENCHMARK(BM_MapLayoutEveryEvent)->Unit(benchmark::kMillisecond);

void BM_MapLayoutLargestLineage(benchmark::State& state) {
  const MapGeometry& g = lineage_geometry();
  state.counters["members"] = static_cast<double>(g.selection.lineage->size());
  run_layout(state, g, g.min_year + (g.max_year - g.min_year) / 2, true);
}
BENCHMARK(BM_MapLayoutLargestLineage)->Unit(benchmark::kMillisecond);

// A 4,000 x 3,000 photograph-like picture: a gradient background and a
// round subject, written once as JPEG.
const std::filesystem::path& bench_picture() {
  static const std::filesystem::path path = [] {
    tk::DecodedRgba image{4000, 3000, std::vector<std::uint8_t>(std::size_t(4000) * 3000 * 4)};
    for (std::uint32_t y = 0; y < image.height; ++y)
      for (std::uint32_t x = 0; x < image.width; ++x) {
        std::uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 4];
        const double dx = x - 2000.0, dy = y - 1400.0;
        const bool subject = dx * dx + dy * dy < 900.0 * 900.0;
        p[0] = subject ? 90 : static_cast<std::uint8_t>(180 + x % 40);
        p[1] = subject ? 60 : static_cast<std::uint8_t>(190 + y % 30);
        p[2] = subject ? 40 : 220;
        p[3] = 255;
      }
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "corvane-map-bench-picture.jpg";
    tk::write_rgba_image(image, out, "jpg");
    return out;
  }();
  return path;
}

void BM_DecodePicture(benchmark::State& state) {
  const std::filesystem::path& path = bench_picture();
  for (auto _ : state) {
    auto decoded = tk::decode_image_rgba(path);
    if (!decoded) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond);

void BM_BuildPortrait(benchmark::State& state) {
  auto decoded = tk::decode_image_rgba(bench_picture());
  if (!decoded) {
    state.SkipWithError("decode failed");
    return;
  }
  const RgbaImage picture{decoded->width, decoded->height, std::move(decoded->pixels)};
  for (auto _ : state) {
    auto portrait = build_portrait(picture);
    benchmark::DoNotOptimize(portrait);
  }
}
BENCHMARK(BM_BuildPortrait)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return corvane::bench::run_benchmarks(argc, argv); }

namespace corvane::bench {
// The life-story geometry the film benchmarks plan on (film_bench.cpp).
const ui::MapGeometry& largest_lineage_geometry() { return lineage_geometry(); }
}  // namespace corvane::bench
