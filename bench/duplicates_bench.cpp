// The duplicate-person scan against the vault load it follows.
//
//   corvane-duplicates-bench [--threads=N] [google benchmark flags]
//
// Uses the same 50,000-person synthetic vault as corvane-load-bench (the
// folder under the temporary directory is shared and generated when
// missing). The load's data-parallel pool gets --threads workers (default
// 2); the scan itself is one thread.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <oneapi/tbb/global_control.h>

#include "duplicates/duplicate_scan.hpp"
#include "load/vault_load.hpp"
#include "synthetic_vault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

constexpr std::size_t kPersons = 50000;

const fs::path& vault() {
  static const fs::path folder = [] {
    fs::path folder = fs::temp_directory_path() / fmt::format("corvane-bench-vault-{}", kPersons);
    if (!fs::exists(folder / "Persons")) {
      bench::SyntheticVaultShape shape;
      shape.persons = kPersons;
      shape.seed = 42;
      shape.sources = kPersons / 100 + 10;
      shape.places = kPersons / 50 + 20;
      fs::remove_all(folder);
      std::string error = bench::write_synthetic_vault(folder, shape);
      if (!error.empty()) fmt::print(stderr, "generating {}: {}\n", folder.string(), error);
    }
    return folder;
  }();
  return folder;
}

const FamilyTree& loaded_tree(bool without_births) {
  static const FamilyTree as_generated = [] {
    auto tree = read_family_tree(vault());
    if (!tree) {
      fmt::print(stderr, "{}\n", tree.error().display());
      std::exit(1);
    }
    return std::move(*tree);
  }();
  static const FamilyTree no_births = [] {
    FamilyTree copy = as_generated;
    for (auto& [id, person] : copy.persons) person.birth.reset();
    return copy;
  }();
  return without_births ? no_births : as_generated;
}

void BM_LoadVault(benchmark::State& state) {
  for (auto _ : state) {
    auto tree = read_family_tree(vault());
    if (!tree) {
      state.SkipWithError(tree.error().display().c_str());
      return;
    }
    benchmark::DoNotOptimize(tree->persons.size());
    // Freeing the tree is not part of the load.
    state.PauseTiming();
    { FamilyTree gone = std::move(*tree); }
    state.ResumeTiming();
  }
}

// Arg 0: the vault as generated; 1: the same persons without birth dates.
void BM_ScanDuplicates(benchmark::State& state) {
  const FamilyTree& tree = loaded_tree(state.range(0) != 0);
  std::size_t pairs = 0;
  for (auto _ : state) {
    auto found = scan_duplicate_persons(tree);
    pairs = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["pairs"] = static_cast<double>(pairs);
}

BENCHMARK(BM_LoadVault)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanDuplicates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::size_t threads = 2;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--threads=", 10) == 0)
      threads = static_cast<std::size_t>(std::max(1, std::atoi(argv[i] + 10)));
    else
      rest.push_back(argv[i]);
  }
  oneapi::tbb::global_control limit(oneapi::tbb::global_control::max_allowed_parallelism, threads);
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
