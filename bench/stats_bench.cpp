// The screens' summary computations on the 50,000-person synthetic vault,
// part of corvane-load-bench so that each reads beside BM_LoadVault/50000:
// statistics (goal: at most 0.05x the load), research health (0.15x) and a
// year snapshot (0.05x). Run on two cores:
//   taskset -c 0,1 corvane-load-bench --benchmark_filter='LoadVault/50000|Stats|Health|YearSnapshot'
// Measured on a busy 8-core machine (real time): load 8879 ms; statistics
// 45.6 ms (0.005x), research health 416 ms (0.047x), year snapshot 60 ms
// (0.007x).
#include <benchmark/benchmark.h>

#include "gap_rules/gap_rules.hpp"
#include "model/snapshot.hpp"
#include "quality/health.hpp"
#include "stats/vault_stats.hpp"
#include "synthetic_vault.hpp"

namespace {

using namespace corvane;


void BM_VaultStats(benchmark::State& state) {
  const FamilyTree& tree = bench::bench_tree(bench::kBenchPersons);
  for (auto _ : state) {
    Stats stats = compute_vault_stats(tree);
    benchmark::DoNotOptimize(stats);
  }
}

// As the job runs it: the vault's gap rules (none here) and no place index.
void BM_ResearchHealth(benchmark::State& state) {
  const FamilyTree& tree = bench::bench_tree(bench::kBenchPersons);
  for (auto _ : state) {
    Health health = compute_research_health(tree, GapRuleContext{});
    benchmark::DoNotOptimize(health);
  }
}

// Arg: the year; the window's default presence settings (60 years, All).
void BM_YearSnapshot(benchmark::State& state) {
  const FamilyTree& tree = bench::bench_tree(bench::kBenchPersons);
  const auto year = static_cast<std::int32_t>(state.range(0));
  std::size_t alive = 0;
  for (auto _ : state) {
    YearSnapshot snapshot = compute_year_snapshot(tree, year, 60, PresenceMode::All);
    alive = snapshot.alive_count;
    benchmark::DoNotOptimize(snapshot);
  }
  state.counters["alive"] = static_cast<double>(alive);
}

BENCHMARK(BM_VaultStats)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResearchHealth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_YearSnapshot)->Arg(1850)->Arg(1900)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
