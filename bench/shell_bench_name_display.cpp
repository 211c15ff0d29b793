// Switching the order of name parts on the 50,000-person synthetic vault
// with the home screen shown: the message through App::update, which saves
// the setting, rebuilds the open tabs and then the people rows and the other
// derived lists. Beside it the load of that vault from disk; the goal is
// at most 0.6 x the load on 2 cores:
//
//   taskset -c 0,1 corvane-shell-bench --benchmark_filter='NameDisplay|ReadVault'
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/jobs/starters.hpp"
#include "i18n/locale.hpp"
#include "load/vault_load.hpp"
#include "model/labels.hpp"
#include "product_profile.hpp"
#include "synthetic_vault.hpp"

namespace {

using namespace corvane;
namespace fs = std::filesystem;


// The setting is written each time: into a scratch settings folder, never
// the user's.
void scratch_settings_folder() {
  static const bool done = [] {
    const fs::path dir = fs::temp_directory_path() / ("corvane-name-display-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("corvane-name-display-bench-" + std::to_string(::getpid())), ec);
    });
    return true;
  }();
  (void)done;
}

std::unique_ptr<ui::App> home_screen_app() {
  scratch_settings_folder();
  set_locale("en");
  auto app = std::make_unique<ui::App>();
  app->profile = desktop::product_profile();
  // No background jobs: the message's own work alone is measured.
  app->job_starters = std::make_shared<const ui::JobStarters>();
  ui::VaultWorkspace ws;
  ws.vault_root = bench::bench_vault(bench::kBenchPersons);
  ws.tree = std::make_shared<const FamilyTree>(bench::bench_tree(bench::kBenchPersons));
  ws.data_revision = ui::next_revision();
  app->phase = ui::Ready{std::move(ws)};
  app->update(ui::m::AnimationTick{});  // the derived lists of the home screen, built once
  return app;
}

void BM_SetNameDisplay(benchmark::State& state) {
  auto app = home_screen_app();
  bool maiden = false;
  for (auto _ : state) {
    maiden = !maiden;
    benchmark::DoNotOptimize(
        app->update(ui::m::SetNameDisplay{maiden ? ui::NameDisplay::Maiden : ui::NameDisplay::Surname}));
  }
  set_name_order(0);
  state.counters["rows"] = static_cast<double>(app->workspace()->people_rows.size());
}
BENCHMARK(BM_SetNameDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadVault(benchmark::State& state) {
  const fs::path vault = bench::bench_vault(bench::kBenchPersons);
  for (auto _ : state) {
    auto tree = read_family_tree(vault);
    if (!tree) {
      state.SkipWithError(tree.error().display().c_str());
      return;
    }
    benchmark::DoNotOptimize(tree->persons.size());
    // Freeing the tree belongs to closing the vault, not to its load.
    state.PauseTiming();
    { FamilyTree gone = std::move(*tree); }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadVault)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
