// The settings page over the 50,000-person synthetic vault, beside the
// toolkit's text-rows frame (run on two cores with taskset). Goals:
// - BM_SettingsPageFrame/<0: General, 1: Shortcuts, 2: Archive with the
//   founder search "a"> (the whole window's view with the page open, laid
//   out, drawn and painted at 1280 x 800) <= 1 x BM_TextRowsFrame;
// - BM_ChurchFeastsSave/<0: flushed, 1: without the flush> (one
//   ToggleChurchFeasts change of config.toml: lock, read, change, write):
//   the price of the flush, stated.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "benchmark_main.hpp"
#include "config/settings_file.hpp"
#include "config/settings_writer.hpp"
#include "files.hpp"
#include "gui/app/app.hpp"
#include "gui/app/settings_msg.hpp"
#include "gui/app/ui_msg.hpp"
#include "product_profile.hpp"
#include "synthetic_vault.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"
#include "ui_bench_launch.hpp"

namespace {

using namespace corvane;
namespace fs = std::filesystem;

void settings_bench_home() {
  static const bool ready = [] {
    const fs::path root = fs::temp_directory_path() / "corvane-settings-page-bench";
    fs::remove_all(root);
    bench::scratch_home(root);
    bench::offscreen_window_platform();
    return true;
  }();
  (void)ready;
}

// The App with the vault's tree in place and its derived lists built, as
// the home screen shows it.
std::unique_ptr<ui::App> settings_bench_app() {
  settings_bench_home();
  auto app = std::make_unique<ui::App>();
  app->clock = std::make_shared<ui::FakeClock>();
  app->profile = desktop::product_profile();
  ui::VaultWorkspace ws;
  ws.vault_root = bench::bench_vault(bench::kBenchPersons);
  ws.tree = std::shared_ptr<const FamilyTree>(&bench::bench_tree(bench::kBenchPersons), [](const FamilyTree*) {});
  ws.data_revision = ui::next_revision();
  app->phase = ui::Ready{std::move(ws)};
  (void)app->update(ui::m::FounderSearch{""});  // the derived lists, once
  return app;
}

void BM_SettingsPageFrame(benchmark::State& state) {
  std::unique_ptr<ui::App> app = settings_bench_app();
  const int which = static_cast<int>(state.range(0));
  const ui::SettingsSection section = which == 0   ? ui::SettingsSection::General
                                      : which == 1 ? ui::SettingsSection::Shortcuts
                                                   : ui::SettingsSection::Archive;
  (void)app->update(ui::settings_message(ui::SettingsMsg::Open{section}));
  if (which == 2) (void)app->update(ui::m::FounderSearch{"a"});
  const tk::Size window{1280, 800};
  tk::UserInterface user(window);
  tk::Surface surface(window);
  const tk::Theme theme = app->theme();
  for (auto _ : state) {
    user.rebuild(app->view());
    tk::DrawList list;
    user.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}
BENCHMARK(BM_SettingsPageFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ChurchFeastsSave(benchmark::State& state) {
  settings_bench_home();
  const bool flushed = state.range(0) == 0;
  bool on = false;
  for (auto _ : state) {
    on = !on;
    if (flushed) {
      if (!update_app_config([&](AppConfig& c) { c.app.insert_or_assign("show_church_feasts", TomlValue(on)); }))
        state.SkipWithError("save failed");
    } else {
      // The same change written as it was before saves flushed.
      std::lock_guard guard(settings_lock());
      AppConfig config = load_app_config();
      config.app.insert_or_assign("show_church_feasts", TomlValue(on));
      auto text = serialize_app_config(config);
      if (!text || !write_file_atomically(app_config_path(), *text, true)) state.SkipWithError("save failed");
    }
  }
}
BENCHMARK(BM_ChurchFeastsSave)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static char filter[] = "--benchmark_filter=BM_TextRowsFrame|BM_SettingsPageFrame.*|BM_ChurchFeastsSave.*";
  bool filtered = false;
  for (char* a : args) filtered = filtered || std::string_view(a).starts_with("--benchmark_filter");
  if (!filtered) args.push_back(filter);
  return corvane::bench::run_benchmarks(static_cast<int>(args.size()), args.data());
}
