// GEDCOM export against its floor: reading the written file back into a
// fresh buffer and counting its lines.
//
//   corvane-export-bench [google benchmark flags]
//
// The tree is the synthetic vault generator's, made in memory (the shape of
// the load bench's vaults). Measured on 2 cores (taskset -c 0,1) of a busy
// machine (load 44 on 15 cores), mean of 3: BM_WriteGedcom/50000 602 ms
// wall for 14.0 MiB, BM_ReadWrittenFileCountLines/50000 62 ms: 9.7 times
// the floor. Again on 2 cores at load 17, mean of 3 (CPU): 141 ms against
// 16.3 ms, 8.7 times. A fifth of the writing is the person lookups of families'
// partners, children and associations (exported_person). The bundle runs without a vault folder: the
// GEDCOM text deflated into a zip, no media.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include "exporter/exporters.hpp"
#include "exporter/gedcom_writer.hpp"
#include "exporter/gedz_bundle.hpp"
#include "files.hpp"
#include "platform/file_ops.hpp"
#include "synthetic_vault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

const FamilyTree& tree_of(std::size_t persons) {
  static std::map<std::size_t, FamilyTree> trees;
  auto it = trees.find(persons);
  if (it != trees.end()) return it->second;
  bench::SyntheticVaultShape shape;
  shape.persons = persons;
  shape.seed = 42;
  shape.sources = persons / 100 + 10;
  shape.places = persons / 50 + 20;
  return trees.emplace(persons, bench::synthetic_family_tree(shape)).first->second;
}

const fs::path& scratch() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / fmt::format("corvane-export-bench-{}", ::getpid());
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

void BM_WriteGedcom(benchmark::State& state) {
  const FamilyTree& tree = tree_of(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = write_gedcom(tree, {});
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
}

// The gedcom row: the text written to its file through the atomic write.
void BM_GedcomRowToFile(benchmark::State& state) {
  const FamilyTree& tree = tree_of(static_cast<std::size_t>(state.range(0)));
  const fs::path out = scratch() / "row.ged";
  for (auto _ : state) {
    auto written = exporter_for_output_file(out).write(tree, {}, out);
    if (!written) state.SkipWithError(written.error().message.c_str());
  }
}

void BM_GedzBundleWithoutMedia(benchmark::State& state) {
  const FamilyTree& tree = tree_of(static_cast<std::size_t>(state.range(0)));
  const fs::path out = scratch() / "bundle.gedz";
  for (auto _ : state) {
    auto written = export_gedz_bundle(tree, {}, out);
    if (!written) state.SkipWithError(written.error().message.c_str());
  }
  state.counters["MiB"] = static_cast<double>(fs::file_size(out)) / (1 << 20);
}

// The floor: the written document read into a freshly allocated buffer,
// its lines counted.
void BM_ReadWrittenFileCountLines(benchmark::State& state) {
  const FamilyTree& tree = tree_of(static_cast<std::size_t>(state.range(0)));
  const fs::path file = scratch() / "floor.ged";
  if (auto written = write_file_atomically(file, write_gedcom(tree, {}), true); !written)
    state.SkipWithError(written.error().message.c_str());
  std::size_t lines = 0;
  for (auto _ : state) {
    auto bytes = platform::read_file_bytes(file, std::uint64_t{1} << 32);
    if (!bytes) {
      state.SkipWithError(bytes.error().message.c_str());
      break;
    }
    lines = static_cast<std::size_t>(std::count(bytes->begin(), bytes->end(), '\n'));
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
}

BENCHMARK(BM_WriteGedcom)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GedcomRowToFile)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GedzBundleWithoutMedia)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWrittenFileCountLines)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(scratch(), ec);
  return 0;
}
