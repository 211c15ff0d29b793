// The view kit's search matching, run on every redraw while the user types:
//
//   taskset -c 0,1 corvane-ui-kit-bench [google benchmark flags]
//
// BM_FilterRows/<q> filters 50,000 people rows of the synthetic tree;
// BM_PlainScan/<q> is the floor it is held to: the same folded words looked
// up with a plain byte-substring find over the same search texts. The goal is
// FilterRows <= 2 x PlainScan for each query.
// BM_RankPlaceLabels/<q> ranks 5,000 place-like labels; the goal is <= 0.5 x
// the toolkit's BM_TextRowsFrame (corvane-toolkit-bench), one redraw.
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "gui/kit/search.hpp"
#include "gui/state/derived.hpp"
#include "i18n/locale.hpp"
#include "i18n/search_key.hpp"
#include "synthetic_vault.hpp"

namespace {

using namespace corvane;

const char* const kRowQueries[] = {"a", "kow", "jan kow", "zzz"};
const char* const kLabelQueries[] = {"a", "now", "nowy sacz", "Kraków 7", "zzz"};

const std::vector<ui::PersonListRow>& rows_50k() {
  static const std::vector<ui::PersonListRow> rows = [] {
    set_locale("en");
    bench::SyntheticVaultShape shape;
    shape.persons = 50'000;
    shape.seed = 42;
    shape.places = 500;
    return ui::people_list_rows(bench::synthetic_family_tree(shape).persons);
  }();
  return rows;
}

const std::vector<std::string>& place_labels_5k() {
  static const std::vector<std::string> labels = [] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < 5'000; ++i) {
      const std::string name = bench::synthetic_place_name(i);
      switch (i % 4) {
        case 0: out.push_back(name); break;
        case 1: out.push_back(fmt::format("{}, Powiat {}, Polska", name, i % 50)); break;
        case 2: out.push_back(fmt::format("Parafia {}", name)); break;
        default: out.push_back(fmt::format("{} ({})", name, 1800 + i % 120)); break;
      }
    }
    return out;
  }();
  return labels;
}

void BM_FilterRows(benchmark::State& state, const char* query) {
  const auto& rows = rows_50k();
  std::size_t found = 0;
  for (auto _ : state) {
    auto hits = ui::filter_rows_by_search(rows, query);
    found = hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["matches"] = static_cast<double>(found);
}

void BM_PlainScan(benchmark::State& state, const char* query) {
  const auto& rows = rows_50k();
  const SearchKey key(query);  // folded once, outside the timing
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<const ui::PersonListRow*> hits;
    for (const ui::PersonListRow& row : rows) {
      bool all = true;
      for (const std::string& w : key.words) {
        if (std::string_view(row.search_text).find(w) == std::string_view::npos) {
          all = false;
          break;
        }
      }
      if (all) hits.push_back(&row);
    }
    found = hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["matches"] = static_cast<double>(found);
}

void BM_RankPlaceLabels(benchmark::State& state, const char* query) {
  const auto& labels = place_labels_5k();
  std::size_t found = 0;
  for (auto _ : state) {
    auto ranked = ui::rank_search_matches(query, labels);
    found = ranked.size();
    benchmark::DoNotOptimize(ranked.data());
  }
  state.counters["kept"] = static_cast<double>(found);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const char* q : kRowQueries) {
    benchmark::RegisterBenchmark(fmt::format("BM_FilterRows/{}", q), BM_FilterRows, q)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(fmt::format("BM_PlainScan/{}", q), BM_PlainScan, q)->Unit(benchmark::kMicrosecond);
  }
  for (const char* q : kLabelQueries) {
    benchmark::RegisterBenchmark(fmt::format("BM_RankPlaceLabels/{}", q), BM_RankPlaceLabels, q)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
