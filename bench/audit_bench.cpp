// The quality audit, part of corvane-load-bench so that its time reads
// beside BM_LoadVault/50000, the load that precedes any audit. It uses the
// same 50,000-person synthetic vault (the folder under the temporary
// directory is shared, and generated here when missing) with its place
// index, both loaded once outside the timing.
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "quality/audit.hpp"
#include "synthetic_vault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;


void BM_QualityAudit(benchmark::State& state) {
  const FamilyTree& tree = bench::bench_tree(bench::kBenchPersons);
  static const Gazetteer places = load_place_index(bench::bench_vault(bench::kBenchPersons));
  std::size_t findings = 0;
  for (auto _ : state) {
    auto issues = run_quality_audit(tree, places);
    findings = issues.size();
    benchmark::DoNotOptimize(issues);
  }
  state.counters["findings"] = static_cast<double>(findings);
}

BENCHMARK(BM_QualityAudit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
