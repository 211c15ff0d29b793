// The seven reports against the vault load: on the 50,000-person synthetic
// vault, the privacy view plus all seven reports for the automatic root
// person should take at most a quarter of the vault's load time.
//
//   corvane-report-bench [--threads=N] [--persons=N] [--runs=N]
//
// The vault is generated once under the temporary folder (the same one the
// load bench uses; delete it to regenerate). The data-parallel pool is
// limited to --threads workers (default 2); run it under taskset with as
// many cores.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <oneapi/tbb/global_control.h>

#include "load/vault_load.hpp"
#include "model/labels.hpp"
#include "model/privacy.hpp"
#include "reports/report_entry.hpp"
#include "bench_timing.hpp"
#include "synthetic_vault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;
using bench::Clock;
using bench::flag;
using bench::median;
using bench::ms_since;

std::size_t page_count(std::string_view pdf) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = pdf.find("/Type /Page ", at)) != std::string_view::npos; ++at) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t threads = flag(argc, argv, "--threads=", 2);
  const std::size_t persons = flag(argc, argv, "--persons=", 50000);
  const std::size_t runs = std::max<std::size_t>(1, flag(argc, argv, "--runs=", 5));
  oneapi::tbb::global_control pool(oneapi::tbb::global_control::max_allowed_parallelism, threads);
  const fs::path vault = bench::bench_vault(persons);

  auto [tree, load_ms] = bench::timed_vault_loads(vault, runs);
  auto root = pick_root_person(*tree);
  if (!root) {
    fmt::print(stderr, "no root person\n");
    return 1;
  }
  const std::int32_t year = *privacy_reference_year(true);
  fmt::print("vault {} ({} persons, {} families), {} threads, median of {} runs\n", vault.string(),
             tree->persons.size(), tree->families.size(), threads, runs);
  fmt::print("load                {:9.1f} ms\n", load_ms);

  std::vector<double> views;
  SharedTree view;
  for (std::size_t i = 0; i < runs; ++i) {
    view.reset();  // freeing the last view is not what making one costs
    auto start = Clock::now();
    view = build_privacy_view(tree, year);
    views.push_back(ms_since(start));
  }
  double total = median(views);
  fmt::print("privacy view {}    {:9.1f} ms\n", year, total);
  fmt::print("root person {}\n", *root);
  for (const ReportKindEntry& row : report_kind_entries()) {
    std::vector<double> times;
    std::string bytes;
    for (std::size_t i = 0; i < runs; ++i) {
      auto start = Clock::now();
      auto rendered = row.render(*view, *root);
      times.push_back(ms_since(start));
      if (!rendered) {
        fmt::print(stderr, "{}: {}\n", row.id, rendered.error().message);
        return 1;
      }
      bytes = std::move(*rendered);
    }
    const double ms = median(times);
    total += ms;
    fmt::print("{:<19} {:9.1f} ms  {:5} pages  {:9} bytes\n", row.id, ms, page_count(bytes), bytes.size());
  }
  fmt::print("view + seven reports {:8.1f} ms = {:.3f} x load (at most 0.25)\n", total, total / load_ms);
  return 0;
}
