// The evidence scan, part of corvane-load-bench so that its time reads
// beside BM_LoadVault/50000. It uses the same 50,000-person synthetic vault
// (generated under the temporary folder when missing) with its place index
// and twenty-one gap rules: twenty on places of the vault, with kinds and
// years, and a region rule that no place matches, so that every uncited
// fact with a place resolves it and walks the whole list. One thread.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "gap_rules/evidence_scan.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "synthetic_vault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;


void BM_EvidenceScan(benchmark::State& state) {
  const FamilyTree& tree = bench::bench_tree(bench::kBenchPersons);
  static const Gazetteer places = load_place_index(bench::bench_vault(bench::kBenchPersons));
  static const std::vector<GapRule> rules = [] {
    std::vector<GapRule> out;
    for (int i = 1; i <= 20; ++i) {
      GapRule rule;
      rule.scope = GapScope{GapScopeKind::Place, fmt::format("L{}", i * 7)};
      rule.kinds = {i % 2 ? GapEventKind::Death : GapEventKind::Migration};
      rule.from = 1700 + i * 10;  // the synthetic years run into the 2400s
      rule.to = 2700;
      rule.explanation = NoEvidence{std::nullopt, SearchOutcome::Destroyed};
      out.push_back(std::move(rule));
    }
    out.push_back(GapRule{GapScope{GapScopeKind::Region, "Nowhere"}, {}, NoEvidence{}, std::nullopt, std::nullopt, {}});
    return out;
  }();
  std::size_t findings = 0;
  std::size_t explained = 0;
  for (auto _ : state) {
    auto found = find_evidence_conflicts(tree, GapRuleContext{rules, &places});
    findings = found.size();
    explained = 0;
    for (const auto& f : found) explained += f.kind == EvidenceConflictKind::Explained;
    benchmark::DoNotOptimize(found);
  }
  state.counters["findings"] = static_cast<double>(findings);
  state.counters["explained"] = static_cast<double>(explained);
}

BENCHMARK(BM_EvidenceScan)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
