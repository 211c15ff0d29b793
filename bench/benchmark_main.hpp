#pragma once
// The main of the Google Benchmark programs: "--threads=N" (default 2, the
// smallest machine we support) caps the parallel pool, everything else goes
// to the benchmark library.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

namespace corvane::bench {

inline int run_benchmarks(int argc, char** argv) {
  std::size_t threads = 2;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i > 0 && arg.starts_with("--threads=")) {
      arg.remove_prefix(10);
      std::from_chars(arg.data(), arg.data() + arg.size(), threads);
      threads = std::max<std::size_t>(threads, 1);
    } else {
      rest.push_back(argv[i]);
    }
  }
  oneapi::tbb::global_control limit(oneapi::tbb::global_control::max_allowed_parallelism, threads);
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace corvane::bench
