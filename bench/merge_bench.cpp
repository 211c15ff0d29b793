// The import merge, part of corvane-load-bench so that its time reads beside
// BM_LoadVault/50000: a 10,000-person synthetic tree merged into the
// 50,000-person synthetic vault (the shared folder under the temporary
// directory, generated here when missing). Arg 0: the tree of seed 2, whose
// family lines carry other surnames than the vault's, so every person is
// added; arg 1: the tree of the vault's own seed, which is the vault's first
// 10,000 persons, so every person matches and is merged. The vault's tree keeps its folder,
// so the merge reserves its ids in that vault's counters.toml as it would in
// the program; the copies made for each run are not timed.
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "duplicates/import_merge.hpp"
#include "load/vault_load.hpp"
#include "synthetic_vault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

constexpr std::size_t kImported = 10000;

const FamilyTree& vault_tree() {
  const FamilyTree& tree = bench::bench_tree(bench::kBenchPersons);
  return tree;
}

FamilyTree imported_tree_of(std::uint64_t seed) {
  bench::SyntheticVaultShape shape;
  shape.persons = kImported;
  shape.seed = seed;
  shape.sources = kImported / 100 + 10;
  shape.places = kImported / 50 + 20;
  return bench::synthetic_family_tree(shape);
}

const FamilyTree& imported_tree(bool own_seed) {
  static const FamilyTree other = imported_tree_of(2);
  static const FamilyTree own = imported_tree_of(42);
  return own_seed ? own : other;
}

void BM_MergeImportedTree(benchmark::State& state) {
  ImportMergeReport report;
  for (auto _ : state) {
    state.PauseTiming();
    FamilyTree tree = vault_tree();
    FamilyTree imported = imported_tree(state.range(0) != 0);
    state.ResumeTiming();
    report = merge_imported_tree(tree, std::move(imported));
    benchmark::DoNotOptimize(report);
    state.PauseTiming();
    { FamilyTree gone = std::move(tree); }
    state.ResumeTiming();
  }
  state.counters["added"] = static_cast<double>(report.added);
  state.counters["merged"] = static_cast<double>(report.merged);
  state.counters["families_added"] = static_cast<double>(report.families_added);
}

BENCHMARK(BM_MergeImportedTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
