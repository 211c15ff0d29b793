// The duplicate-person scan, part of corvane-load-bench so that its time
// reads beside BM_LoadVault/50000, the load that precedes any scan.
// It uses the same 50,000-person synthetic vault (the folder under the
// temporary directory is shared, and generated here when missing) and runs
// on one thread.
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "duplicates/duplicate_scan.hpp"
#include "load/vault_load.hpp"
#include "synthetic_vault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;


const FamilyTree& loaded_tree(bool hard_variant) {
  const FamilyTree& as_generated = bench::bench_tree(bench::kBenchPersons);
  // The hardest case for the blocking: no birth dates remain, and every
  // given name gains a second word of its own, so whole first-name blocks
  // share keys while no pair can qualify.
  static const FamilyTree unique_given_no_births = [&] {
    FamilyTree copy = as_generated;
    for (auto& [id, person] : copy.persons) {
      person.birth.reset();
      std::string word = id;
      std::erase(word, '@');
      person.name.given = person.name.given.value_or("") + " " + word;
    }
    return copy;
  }();
  return hard_variant ? unique_given_no_births : as_generated;
}

// Arg 0: the vault as generated; 1: the same persons without birth dates,
// each given name with a second word unique to the person.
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

BENCHMARK(BM_ScanDuplicates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
