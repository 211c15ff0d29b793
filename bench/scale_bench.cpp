// How the privacy view, the quality audit and the duplicate scan grow with
// the vault: each timed on the benches' synthetic vaults of 10,000, 50,000
// and 200,000 persons, with the growth exponent between neighbouring sizes
// (log of the time ratio over log of the size ratio; 1 is linear).
//
//   corvane-scale-bench [--runs=N] [--threads=N] [--sizes=10000,50000,200000]
//                       [--only=view|audit|scan]
//
// The three are timed in alternating rounds (view, audit, scan, view, ...)
// and each figure is the median of --runs rounds (default 5) after one
// round that is not counted. The privacy view's reference form (the
// whole-tree copy its fast form must equal) is timed in the same rounds.
// Run it under taskset on as many cores as --threads (default 2). Every vault is generated under the temporary
// folder when missing, as the other benches do. --only times one of the
// three (for a profile); the others read 0.
//
// Figures on 2 cores (taskset -c 0,1) of a shared machine, load 16-31,
// medians of 5 rounds, ms (growth exponent from the size above). Before:
// the whole-copy view, the audit hashing ids into the tree's maps and the
// scan sorting by texts; after: this program's view, audit and scan.
//
//   persons | view before   view after   | audit before  audit after  | scan before   scan after
//     10000 |   69.0          31.0       |   78.6          23.3       |   35.0          21.3
//     50000 |  347.5 (1.00)  137.4 (1.14) |  430.2 (1.06)  199.3 (1.33) |  215.5 (1.13)  121.3 (1.08)
//    200000 | 1576.1 (1.09)  795.0 (1.27) | 2045.6 (1.12)  726.1 (0.93) |  896.0 (1.03)  462.2 (0.97)
//
// The first run had one warm-up round fewer (the 10,000 figures before
// include faulting in a fresh tree). At 10,000 persons the passes read a
// tree that largely fits the processor's last-level cache, at 50,000 it no
// longer does: that step stays above 1 on this machine for any pass over
// the records, the whole copy included (1.47 in the second run).
//
// On a quiet machine (load under 1, cores 4,5), four runs: the 10,000
// figures fall the most (the tree and its tables stay in the caches), so
// every exponent rises, the copy's with them:
//
//   run | copy 10k -> 200k      | view               | audit              | scan
//     1 |  31.2 -> 696.8 (1.04) | 15.0 -> 396.2 1.09 | 26.9 -> 651.1 1.06 | 21.4 -> 354.7 0.94
//     2 |  20.1 -> 662.1 (1.17) | 12.6 -> 369.2 1.13 | 16.1 -> 533.7 1.17 | 13.2 -> 303.6 1.05
//     3 |  17.8 -> 657.9 (1.21) |  9.9 -> 291.7 1.13 | 15.0 -> 508.7 1.18 | 12.0 -> 288.3 1.06
//     4 |  12.8 -> 626.9 (1.30) |  8.7 -> 282.5 1.16 | 10.7 -> 478.6 1.27 | 11.2 -> 279.6 1.07
//
// In runs 2 to 4 each of the three grows no faster than the copy; in run
// 1, with the copy at 1.04, the view grew 1.09 and the audit 1.06. Each
// pass visits every record a fixed number of times; what is left above 1
// is the caches' (at 200,000 persons about 500 MB of records, read in the
// maps' order).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <oneapi/tbb/global_control.h>

#include "bench_timing.hpp"
#include "duplicates/duplicate_scan.hpp"
#include "model/privacy.hpp"
#include "places/gazetteer.hpp"
#include "quality/audit.hpp"
#include "synthetic_vault.hpp"

namespace {

using namespace corvane;

std::string_view scale_bench_only(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view arg = argv[i]; arg.starts_with("--only=")) return arg.substr(7);
  return {};
}

std::vector<std::size_t> scale_bench_sizes(int argc, char** argv) {
  std::string_view list = "10000,50000,200000";
  for (int i = 1; i < argc; ++i)
    if (std::string_view arg = argv[i]; arg.starts_with("--sizes=")) list = arg.substr(8);
  std::vector<std::size_t> sizes;
  while (!list.empty()) {
    std::size_t comma = std::min(list.find(','), list.size());
    std::size_t value = 0;
    std::from_chars(list.data(), list.data() + comma, value);
    if (value > 0) sizes.push_back(value);
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return sizes;
}

struct ScaleRow {
  std::size_t persons = 0;
  double reference_view = 0, view = 0, audit = 0, scan = 0;
};

double growth(double t0, double t1, std::size_t n0, std::size_t n1) {
  return std::log(t1 / t0) / std::log(static_cast<double>(n1) / static_cast<double>(n0));
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t runs = std::max<std::size_t>(1, bench::flag(argc, argv, "--runs=", 5));
  const std::size_t threads = bench::flag(argc, argv, "--threads=", 2);
  oneapi::tbb::global_control pool(oneapi::tbb::global_control::max_allowed_parallelism, threads);
  const std::int32_t year = *privacy_reference_year(true);
  const std::string_view only = scale_bench_only(argc, argv);
  auto timed = [&](std::string_view what, std::vector<double>& times, auto&& work) {
    if (!only.empty() && only != what) {
      times.push_back(0);
      return;
    }
    auto start = bench::Clock::now();
    work();
    times.push_back(bench::ms_since(start));
  };

  std::vector<ScaleRow> rows;
  for (std::size_t persons : scale_bench_sizes(argc, argv)) {
    const std::filesystem::path vault = bench::bench_vault(persons);
    const bench::TimedLoad loaded = bench::timed_vault_loads(vault, 1);
    const SharedTree tree = loaded.tree;
    const Gazetteer places = load_place_index(vault);
    std::vector<double> reference_views, views, audits, scans;
    std::size_t findings = 0, pairs = 0;
    // One round first that is not counted: the first pass over a freshly
    // loaded tree also pays for faulting in its pages and the pool's start.
    for (std::size_t round = 0; round <= runs; ++round) {
      if (round == 1) reference_views.clear(), views.clear(), audits.clear(), scans.clear();
      timed("view", reference_views, [&] { SharedTree reference = build_privacy_view_by_full_copy(tree, year); });
      timed("view", views, [&] { SharedTree view = build_privacy_view(tree, year); });
      timed("audit", audits, [&] { findings = run_quality_audit(*tree, places).size(); });
      timed("scan", scans, [&] { pairs = scan_duplicate_persons(*tree).size(); });
    }
    rows.push_back({persons, bench::median(reference_views), bench::median(views), bench::median(audits),
                    bench::median(scans)});
    fmt::print("{:>7} persons: load {:.0f} ms, {} findings, {} pairs\n", persons, loaded.median_ms, findings, pairs);
  }

  fmt::print("\nmedians of {} rounds, {} threads (ms; growth exponent from the size above)\n", runs, threads);
  fmt::print("{:>8} | {:>16} | {:>16} | {:>16} | {:>16}\n", "persons", "view, full copy", "privacy view",
             "quality audit", "duplicate scan");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ScaleRow& r = rows[i];
    auto cell = [&](double ScaleRow::*field) {
      if (i == 0) return fmt::format("{:9.1f}       ", r.*field);
      return fmt::format("{:9.1f} ({:4.2f})", r.*field,
                         growth(rows[i - 1].*field, r.*field, rows[i - 1].persons, r.persons));
    };
    fmt::print("{:>8} | {:>16} | {:>16} | {:>16} | {:>16}\n", r.persons, cell(&ScaleRow::reference_view),
               cell(&ScaleRow::view), cell(&ScaleRow::audit), cell(&ScaleRow::scan));
  }
  if (rows.size() >= 2) {
    const ScaleRow& a = rows.front();
    const ScaleRow& b = rows.back();
    // The whole-tree copy reads and writes every record once: what a pass
    // linear in the vault grows by on this machine's caches.
    fmt::print("growth {} -> {}: view {:.2f}, audit {:.2f}, scan {:.2f} (at most 1.05; whole-tree copy {:.2f})\n",
               a.persons, b.persons, growth(a.view, b.view, a.persons, b.persons),
               growth(a.audit, b.audit, a.persons, b.persons), growth(a.scan, b.scan, a.persons, b.persons),
               growth(a.reference_view, b.reference_view, a.persons, b.persons));
  }
  return 0;
}
