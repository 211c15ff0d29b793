// Opening a vault for the window against reading its notes alone.
//
//   corvane-ui-open-bench [--threads=N] [google benchmark flags]
//
// The job also sets up git, starts the watcher, builds the place index and
// reads the vocabulary and gap rules; its cost over the bare read is what
// this measures. The bench vault is copied once, so the git set-up never
// touches the vault the other benches share.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include "gui/startup.hpp"
#include "load/vault_load.hpp"
#include "vault/file_times.hpp"
#include "vault/git.hpp"
#include "vault/git_walk.hpp"
#include "vault/validation.hpp"
#include "synthetic_vault.hpp"
#include "benchmark_main.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

const fs::path& open_vault(std::size_t persons) {
  static const fs::path copy = [&] {
    const fs::path from = bench::bench_vault(persons);
    fs::path to = from;
    to += "-window";
    if (!fs::exists(to)) fs::copy(from, to, fs::copy_options::recursive);
    // The first opening sets up git; later ones find it done, as at every
    // start but the first.
    if (!ui::open_vault_job(to)) std::abort();
    return to;
  }();
  return copy;
}

void BM_ReadFamilyTree(benchmark::State& state) {
  const fs::path& vault = open_vault(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto tree = read_family_tree(vault);
    if (!tree) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(tree);
  }
}

void BM_OpenVaultJob(benchmark::State& state) {
  const fs::path& vault = open_vault(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto loaded = ui::open_vault_job(vault);
    if (!loaded) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(loaded);
  }
}

// The steps beside the read, one at a time.
void BM_OpenStep(benchmark::State& state) {
  const fs::path& vault = open_vault(10000);
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(ensure_git_repo(vault)); break;
      case 1: benchmark::DoNotOptimize(start_vault_watcher(vault)); break;
      case 2: benchmark::DoNotOptimize(load_place_index(vault)); break;
      case 3: benchmark::DoNotOptimize(load_gap_rules(vault)); break;
      case 4: benchmark::DoNotOptimize(vault_file_times(vault)); break;
      case 5: benchmark::DoNotOptimize(vault_needs_migration(vault)); break;
      case 6: benchmark::DoNotOptimize(list_vault_note_files(vault)); break;
    }
  }
  static const char* const names[] = {"git set-up",           "watcher",          "place index", "gap rules",
                                      "file times (own walk)", "migration (own walk)", "note list"};
  state.SetLabel(names[state.range(0)]);
}

BENCHMARK(BM_OpenStep)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
// The read as the job makes it, with the answers it gives on the way.
void BM_ReadFamilyTreeWithAnswers(benchmark::State& state) {
  const fs::path& vault = open_vault(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    VaultReadAnswers answers;
    auto tree = read_family_tree(vault, answers);
    if (!tree) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(tree);
  }
}

BENCHMARK(BM_ReadFamilyTreeWithAnswers)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFamilyTree)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenVaultJob)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return corvane::bench::run_benchmarks(argc, argv);
}
