// The place-derived state of the window against reading the same vault:
// 50,000 persons and 5,000 place notes, the references varied into the forms
// a vault holds (linked, bare, qualified, odd spelling, shared names,
// unknown). The rebuild aims at 0.2 times the read.
//
//   corvane-place-state-bench [--threads=N] [google benchmark flags]
//
// The pool is limited to --threads workers (default 2). The vault is written
// under the temporary folder and kept between runs (delete it to
// regenerate); the settings are read from an empty folder.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <oneapi/tbb/global_control.h>

#include "gui/state/place_state.hpp"
#include "gui/state/term_index.hpp"
#include "i18n/locale.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "places/pack.hpp"
#include "places/relief.hpp"
#include "synthetic_vault.hpp"
#include "benchmark_main.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

constexpr std::size_t kPlaces = 5000;

const fs::path& vault() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / fmt::format("corvane-bench-place-state-{}-{}", bench::kBenchPersons, kPlaces);
    if (!fs::exists(f / "Places")) {
      fs::remove_all(f);
      bench::SyntheticVaultShape shape;
      shape.persons = bench::kBenchPersons;
      shape.seed = 42;
      shape.places = kPlaces;
      std::string error = bench::write_synthetic_vault(f, shape);
      if (!error.empty()) fmt::print(stderr, "generating {}: {}\n", f.string(), error);
    }
    return f;
  }();
  return folder;
}

struct Loaded {
  FamilyTree tree;
  Gazetteer places;
};

const Loaded& loaded() {
  static const Loaded l = [] {
    auto read = read_family_tree(vault());
    if (!read) {
      fmt::print(stderr, "reading {} failed\n", vault().string());
      std::exit(1);
    }
    Loaded out{std::move(*read), load_place_index(vault())};
    out.places.root.clear();  // nothing here writes to the vault
    bench::vary_place_texts(out.tree, kPlaces, 7, false);
    return out;
  }();
  return l;
}

void BM_ReadFamilyTree(benchmark::State& state) {
  vault();
  for (auto _ : state) {
    auto tree = read_family_tree(vault());
    benchmark::DoNotOptimize(tree);
  }
}

// What App::rebuild_place_state does: the state, then the installed pack and
// relief.
void BM_RebuildPlaceState(benchmark::State& state) {
  const Loaded& l = loaded();
  ui::PlaceDerivedState place_state;
  ui::VaultTermIndex terms;
  for (auto _ : state) {
    ui::compute_place_state(l.tree, l.places, place_state, terms);
    if (auto pack = installed_place_pack()) place_state.place_pack_summary = std::pair{pack->places, pack->aliases};
    place_state.relief_installed = cached_installed_relief() != nullptr;
    benchmark::DoNotOptimize(place_state);
  }
  state.counters["uses"] = static_cast<double>(place_state.place_uses.size());
  state.counters["ambiguous"] = static_cast<double>(place_state.ambiguous_place_uses.size());
}

BENCHMARK(BM_ReadFamilyTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RebuildPlaceState)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const fs::path config = fs::temp_directory_path() / ("corvane-place-state-bench-" + std::to_string(::getpid()));
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (config / "data").c_str(), 1);
  set_locale("en");
  return corvane::bench::run_benchmarks(argc, argv);
}
