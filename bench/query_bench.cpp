// The query presets over the 50,000-person synthetic vault of the load
// benchmark, with an evidence_gaps.toml of twenty region rules added to it
// (none matches a synthetic place, so every uncited fact with a place walks
// the whole list). Each of the fourteen people presets, and everyone by
// surname grouped by birth decade, is run and turned into CSV text; the
// counter "of_load" is the time of one run over the time of one vault load
// measured here, so BM_LoadVault/50000 and these read side by side. The
// target is 0.25 of the load on two workers (--threads=2, the default).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "dates/stored_form.hpp"
#include "gap_rules/gap_rules.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "query/csv.hpp"
#include "query/eval_run.hpp"
#include "query/presets.hpp"
#include "synthetic_vault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;


struct QueryVault {
  FamilyTree tree;
  Gazetteer places;
  GapRules rules;
  double load_seconds = 0;
};

const QueryVault& query_vault() {
  static const QueryVault v = [] {
    const fs::path folder = bench::bench_vault(bench::kBenchPersons);
    if (!fs::exists(folder / kGapRulesFileName)) {
      GapRules rules;
      for (int i = 1; i <= 20; ++i) {
        GapRule rule;
        rule.scope = GapScope{GapScopeKind::Region, fmt::format("Region {}", i)};
        rule.kinds = {i % 2 ? GapEventKind::Death : GapEventKind::Birth};
        rule.from = 1700 + i * 10;
        rule.to = 2700;
        rule.explanation = NoEvidence{std::nullopt, SearchOutcome::Destroyed};
        rules.rules.push_back(std::move(rule));
      }
      if (auto written = write_gap_rules(folder, rules); !written)
        fmt::print(stderr, "writing the gap rules: {}\n", written.error().message);
    }
    QueryVault out;
    // One load, timed, as the yardstick; the best of three.
    for (int i = 0; i < 3; ++i) {
      auto start = std::chrono::steady_clock::now();
      auto tree = read_family_tree(folder);
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!tree) {
        fmt::print(stderr, "{}\n", tree.error().display());
        std::exit(1);
      }
      if (i == 0 || seconds < out.load_seconds) out.load_seconds = seconds;
      out.tree = std::move(*tree);
    }
    out.places = load_place_index(folder);
    out.rules = load_gap_rules(folder);
    return out;
  }();
  return v;
}

void run_query(benchmark::State& state, const SavedQuery& query) {
  const QueryVault& v = query_vault();
  const DateYearFunction year = [](std::string_view t) { return date_year(t); };
  std::size_t rows = 0;
  std::size_t bytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    QueryResult result = run_saved_query(v.tree, v.places, v.rules.rules, query, year);
    std::string csv = query_result_csv(result);
    rows = result.total;
    bytes = csv.size();
    benchmark::DoNotOptimize(csv);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["csv_kb"] = static_cast<double>(bytes) / 1024.0;
  state.counters["load_ms"] = v.load_seconds * 1000.0;
  // One run's time over one load's.
  if (state.iterations() > 0)
    state.counters["of_load"] = seconds / static_cast<double>(state.iterations()) / v.load_seconds;
}

const bool registered = [] {
  for (const auto& preset : QUERY_PRESETS) {
    SavedQuery q = preset.build();
    if (q.entity != QueryEntityKind::People) continue;
    benchmark::RegisterBenchmark(fmt::format("BM_QueryPreset/{}", preset.id).c_str(),
                                 [q](benchmark::State& s) { run_query(s, q); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  SavedQuery by_decade = find_query_preset("people_by_surname")->build();
  by_decade.group = QueryGrouping::BirthDecade;
  benchmark::RegisterBenchmark("BM_QueryPreset/people_by_birth_decade",
                               [by_decade](benchmark::State& s) { run_query(s, by_decade); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}();

}  // namespace
