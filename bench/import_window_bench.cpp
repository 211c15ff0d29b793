// A replacing GEDCOM import from the window, from the confirmation to the
// first frame of the reopened home screen, beside the same import without
// a window (what `corvane-vault-tool import --replace` runs) followed by a
// bare read of the result.
//
//   taskset -c 0,1 corvane-import-window-bench [--persons=50000] [--runs=3] [--threads=2]
//
// The file is the writer's export of the benches' vault. Every run imports
// it into a fresh copy of that vault under git (the copy is not timed).
// Printed per run and as medians:
//
//   tool    replace_import + read_family_tree of the result
//   window  App::update(ImportConfirmed), every message it leads to through
//           App::update (the stages, DataImported, the reopening job's
//           VaultLoaded), the derived lists when the update left them, and
//           one frame: view, layout, drawing, paint
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <oneapi/tbb/global_control.h>

#include "app_identity.hpp"
#include "bench_timing.hpp"
#include "config/settings_file.hpp"
#include "exporter/exporters.hpp"
#include "exporter/gedcom_writer.hpp"
#include "files.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/startup.hpp"
#include "gui/surface.hpp"
#include "importer/import_file.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "product_profile.hpp"
#include "synthetic_vault.hpp"
#include "tk/render.hpp"
#include "tk/runtime.hpp"
#include "tk/user_interface.hpp"
#include "ui_bench_launch.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;
using bench::Clock;
using bench::ms_since;

[[noreturn]] void die(const std::string& text) {
  fmt::print(stderr, "{}\n", text);
  std::exit(1);
}

// A fresh copy of the benches' vault with a history of one commit.
fs::path git_copy(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
  if (!ensure_git_repo(to)) die("git set-up failed");
  (void)git_commit_vault(to, "first");
  return to;
}

void write_settings(const fs::path& vault) {
  if (auto written = write_file_atomically(
          app_config_path(),
          fmt::format("update_check = false\n[[vaults]]\nid = \"bench\"\nname = \"Bench\"\npath = \"{}\"\n",
                      vault.string()),
          true);
      !written)
    die(written.error().message);
}

double tool_run(const fs::path& file, const fs::path& vault) {
  const auto start = Clock::now();
  auto report = replace_import(file, vault, ImportMode::Replace, {});
  if (!report) die("import failed: " + report.error().message);
  auto tree = read_family_tree(vault);
  if (!tree) die("read failed: " + tree.error().display());
  return ms_since(start);
}

// Dispatches every message the runtime yields until `done` has been applied.
template <class Done>
void settle(tk::Runtime& runtime, tk::InterfaceHost& host, ui::App& app) {
  bool applied = false;
  while (!applied) {
    runtime.wait_for(1, std::chrono::milliseconds(20));
    for (tk::Message& m : runtime.drain()) {
      const ui::Message* mine = ui::message_of(m);
      if (!mine) continue;
      if (mine->get_if<Done>()) applied = true;
      runtime.spawn(app.update(*mine), &host);
    }
  }
}

double window_run(const std::shared_ptr<const ui::ProductProfile>& profile, const fs::path& file,
                  const fs::path& vault, std::size_t workers) {
  write_settings(vault);
  const tk::Size window{1280, 800};
  tk::UserInterface ui(window);
  tk::InterfaceHost host(ui);
  tk::Runtime runtime(workers);
  ui::Launched launched = ui::launch(profile);
  ui::App app = std::move(launched.app);
  runtime.spawn(std::move(launched.task), &host);
  settle<ui::m::VaultLoaded>(runtime, host, app);
  if (!app.vault_open()) die("the vault did not open");

  const auto start = Clock::now();
  runtime.spawn(app.update(ui::m::ImportConfirmed{"gedcom", file}), &host);
  settle<ui::m::DataImported>(runtime, host, app);
  settle<ui::m::VaultLoaded>(runtime, host, app);
  const ui::VaultWorkspace* ws = app.workspace();
  if (!ws) die("the vault did not reopen");
  std::shared_ptr<void> lists;
  if (app.derived_lists_revision != ws->data_revision)
    lists = bench::build_derived_lists(*ws->tree, ws->vault_root.native(), *profile);
  const tk::Theme theme = app.theme();
  ui.rebuild(app.view());
  tk::DrawList list;
  ui.draw(list, theme);
  tk::Surface surface(window);
  surface.paint(list, theme.palette().background);
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t persons = bench::flag(argc, argv, "--persons=", 50'000);
  const std::size_t runs = std::max<std::size_t>(bench::flag(argc, argv, "--runs=", 3), 1);
  const std::size_t threads = std::max<std::size_t>(bench::flag(argc, argv, "--threads=", 2), 1);
  oneapi::tbb::global_control limit(oneapi::tbb::global_control::max_allowed_parallelism, threads);

  const fs::path scratch = fs::temp_directory_path() / fmt::format("corvane-import-window-bench-{}", ::getpid());
  bench::scratch_home(scratch / "home-root");
  auto profile = desktop::product_profile();
  install_app_identity(profile->app_identity());

  const fs::path source = bench::bench_vault(persons);
  const fs::path file = scratch / "export.ged";
  {
    const FamilyTree& tree = bench::bench_tree(persons);
    const Gazetteer places = load_place_index(source);
    if (auto written = write_file_atomically(file, write_gedcom(tree, vault_export_context(tree, source, &places)), true);
        !written)
      die(written.error().message);
  }

  bench::offscreen_window_platform();

  fmt::print("{} persons, {} runs, {} workers\n", persons, runs, threads);
  std::vector<double> tool, window;
  for (std::size_t i = 0; i < runs; ++i) {
    tool.push_back(tool_run(file, git_copy(source, scratch / "tool")));
    window.push_back(window_run(profile, file, git_copy(source, scratch / "window"), threads));
    fmt::print("run {}  tool {:8.1f} ms  window {:8.1f} ms  ({:.2f}x)\n", i + 1, tool.back(), window.back(),
               window.back() / tool.back());
  }
  const double t = bench::median(tool), w = bench::median(window);
  fmt::print("median  tool {:8.1f} ms  window {:8.1f} ms  ({:.2f}x)\n", t, w, w / t);

  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
