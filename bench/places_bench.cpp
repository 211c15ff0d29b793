// The places layer against its floors.
//
//   corvane-places-bench [google benchmark flags]
//
// F, the floor of the walks: place_name_key of every reference's text plus
// one hash lookup. collect_place_uses aims at 4 F; collect_person_place_refs
// with materialize_place_notes, every reference unlinked, at 5 F.
// load_place_index over 5,000 place notes and a places.json aims at 3 times
// reading their bytes. The synthetic data is built in memory, the vault
// under the temporary folder (kept between runs; delete it to regenerate).
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "model/place_name_key.hpp"
#include "notes/walk.hpp"
#include "places/gazetteer.hpp"
#include "places/person_place_refs.hpp"
#include "places/place_choices.hpp"
#include "platform/file_ops.hpp"
#include "synthetic_vault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

// The count goes into the vault folder's name as well as its contents, so a new value gets a fresh
// folder instead of reusing the old one.
constexpr std::size_t kPlaces = 5000;

const fs::path& places_vault() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / fmt::format("corvane-bench-places-{}", kPlaces);
    // places.json marks a finished vault: a folder without it is removed and generated again. A
    // change to the other generator arguments does not alter the name, so the kept folder must
    // then be deleted by hand.
    if (!fs::exists(f / "places.json")) {
      fs::remove_all(f);
      std::string error = bench::write_synthetic_places(f, kPlaces, 2000);
      if (!error.empty()) fmt::print(stderr, "generating {}: {}\n", f.string(), error);
    }
    return f;
  }();
  return folder;
}

const Gazetteer& gazetteer() {
  static const Gazetteer g = [] {
    Gazetteer loaded = load_place_index(places_vault());
    loaded.root.clear();  // the benchmarks never touch counters.toml
    return loaded;
  }();
  return g;
}

// The first call builds both trees whichever flag it gets, so callers fetch the tree before their
// timed loop. The seeds are the same, so the two differ only in the unlink flag.
const FamilyTree& tree(bool unlinked) {
  auto make = [](bool unlink) {
    bench::SyntheticVaultShape shape;
    shape.persons = bench::kBenchPersons;
    shape.seed = 42;
    shape.places = kPlaces;
    FamilyTree t = bench::synthetic_family_tree(shape);
    bench::vary_place_texts(t, kPlaces, 7, unlink);
    return t;
  };
  static const FamilyTree linked_tree = make(false);
  static const FamilyTree unlinked_tree = make(true);
  return unlinked ? unlinked_tree : linked_tree;
}

// The hits are summed and handed to DoNotOptimize so that the compiler cannot drop the lookups
// being timed.
void floor_walk(benchmark::State& state, const FamilyTree& t) {
  const Gazetteer& g = gazetteer();
  std::size_t refs = 0;
  for (auto _ : state) {
    std::size_t hits = 0;
    // Reset in each pass, so the counter gives the references of one walk: three passes over 10
    // references report 10, not 30.
    refs = 0;
    for_each_place_reference(t, [&](PlaceOwnerKind, const std::string&, const PlaceRef& ref) {
      ++refs;
      hits += g.name_index.contains(place_name_key(ref.text));
    });
    benchmark::DoNotOptimize(hits);
  }
  state.counters["refs"] = static_cast<double>(refs);
}

// Argument 0 is the floor for BM_CollectPlaceUses, 1 the floor for the two benchmarks on the
// unlinked tree.
void BM_PlaceKeyFloor(benchmark::State& state) { floor_walk(state, tree(state.range(0) != 0)); }

void BM_CollectPlaceUses(benchmark::State& state) {
  const FamilyTree& t = tree(false);
  const Gazetteer& g = gazetteer();
  for (auto _ : state) {
    auto uses = collect_place_uses(t, g);
    benchmark::DoNotOptimize(uses);
  }
}

void BM_CollectPersonPlaceRefs(benchmark::State& state) {
  const FamilyTree& t = tree(true);
  const Gazetteer& g = gazetteer();
  for (auto _ : state) {
    auto plan = collect_person_place_refs(t, g);
    benchmark::DoNotOptimize(plan);
  }
}

// The shared tree and index are built before the loop; each pass then works on its own copies,
// made while the clock is stopped, so every pass starts from the same unlinked references.
void BM_PlanAndMaterialize(benchmark::State& state) {
  (void)tree(true);
  (void)gazetteer();
  std::size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FamilyTree t = tree(true);
    Gazetteer g = gazetteer();
    state.ResumeTiming();
    auto plan = collect_person_place_refs(t, g);
    auto ids = materialize_place_notes(std::move(plan), t, g);
    made = ids.size();
    benchmark::DoNotOptimize(ids);
    state.PauseTiming();
    {
      // Moved into this inner scope, the copies are freed before the clock resumes; left in t and
      // g they would be freed at the end of the pass, inside the timing.
      FamilyTree drop_tree = std::move(t);
      Gazetteer drop_g = std::move(g);
    }
    state.ResumeTiming();
  }
  state.counters["new_places"] = static_cast<double>(made);
}

void BM_ReadPlaceBytes(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Holds one pass's total, since it is multiplied by the iterations below: 2 MB over 10 passes
    // counts as 20 MB.
    bytes = 0;
    if (auto json = platform::read_file_bytes(places_vault() / "places.json")) bytes += json->size();
    std::vector<fs::path> files;
    (void)collect_markdown_files(places_vault() / "Places", files, WalkMode::TopLevelLenient);
    for (const auto& f : files)
      if (auto b = platform::read_file_bytes(f)) bytes += b->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_LoadPlaceIndex(benchmark::State& state) {
  for (auto _ : state) {
    Gazetteer g = load_place_index(places_vault());
    benchmark::DoNotOptimize(g);
  }
}

BENCHMARK(BM_PlaceKeyFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectPlaceUses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectPersonPlaceRefs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanAndMaterialize)->Unit(benchmark::kMillisecond);
// Wall time, because CPU time would leave out waiting for the disk.
BENCHMARK(BM_ReadPlaceBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPlaceIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Also the main for place_tables_bench.cpp, which belongs to the same program and defines none.
BENCHMARK_MAIN();
