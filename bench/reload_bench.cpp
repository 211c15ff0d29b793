// The full reload of a vault: what the GUI thread pays to install a
// finished read (TreeReloaded through the dispatcher: the tree replaced,
// fresh revisions, the open tabs refreshed) against the background read
// itself.
//
//   taskset -c 0,1 corvane-ui-reload-bench [--threads=N] [google benchmark flags]
//
// The replaced tree is freed on a worker in the program; here that happens
// outside the timed part. The derived lists that follow a new data
// revision are not part of the installation.
#include <algorithm>
#include <filesystem>
#include <utility>

#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include "gui/app/app.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/jobs/vault_load.hpp"
#include "bench_timing.hpp"
#include "gui/vault_ops/reload.hpp"
#include "load/vault_load.hpp"
#include "synthetic_vault.hpp"
#include "vault/write_registry.hpp"
#include "benchmark_main.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

ui::QuietMark next_mark(const fs::path& vault) {
  return {vault, vault_write_generation(vault), ui::next_reload_read_number()};
}

// The background read of the reload job, freeing its tree untimed.
void BM_ReloadRead(benchmark::State& state) {
  const fs::path vault = bench::bench_vault(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    ui::ReloadResult result = ui::vault_reload_job(next_mark(vault));
    if (!result) {
      state.SkipWithError(result.error().error.c_str());
      return;
    }
    state.PauseTiming();
    { auto gone = std::move(result); }
    state.ResumeTiming();
  }
}

// TreeReloaded through App::update on a ready vault of that size.
void BM_TreeReloadedArm(benchmark::State& state) {
  const auto persons = static_cast<std::size_t>(state.range(0));
  const fs::path vault = bench::bench_vault(persons);
  const FamilyTree& loaded = bench::bench_tree(persons);
  ui::App app;
  {
    ui::VaultWorkspace ws;
    ws.vault_root = vault;
    ws.tree = std::make_shared<const FamilyTree>(loaded);
    ws.data_revision = ui::next_revision();
    ws.selected_person = ws.tree->persons.begin()->first;
    app.phase = ui::Ready{std::move(ws)};
  }
  app.update(ui::m::StatusTick{});  // the edit form's first scroll
  for (auto _ : state) {
    state.PauseTiming();
    ui::QuietMark mark = next_mark(vault);
    app.reload_in_flight = mark;
    ui::Message message =
        ui::m::TreeReloaded{ui::ReloadRead{ui::TakeOnce<ui::ReloadedTree>(ui::ReloadedTree{loaded}), std::move(mark)}};
    state.ResumeTiming();
    tk::Task freeing = app.update(std::move(message));
    state.PauseTiming();
    if (app.reload_in_flight || app.workspace()->tree->persons.size() != loaded.persons.size()) {
      state.SkipWithError("the read was not installed");
      return;
    }
    { tk::Task gone = std::move(freeing); }
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ReloadRead)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeReloadedArm)->Arg(50'000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return corvane::bench::run_benchmarks(argc, argv);
}
