// The quick find open over the home screen of the 50,000-person synthetic
// vault, one whole-window frame per iteration: an update, the view, layout,
// drawing and painting at 1280 x 800. The goal is <= 1 x the toolkit's
// BM_TextRowsFrame (corvane-toolkit-bench) on 2 cores:
//
//   taskset -c 0,1 corvane-shell-bench --benchmark_filter=QuickFind
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/jobs/starters.hpp"
#include "gui/state/derived.hpp"
#include "i18n/locale.hpp"
#include "product_profile.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"

namespace {

using namespace corvane;

constexpr tk::Size kQuickFindWindow{1280, 800};

std::unique_ptr<ui::App> app_with_quick_find(std::string query) {
  set_locale("en");
  auto app = std::make_unique<ui::App>();
  app->profile = desktop::product_profile();
  // No background jobs: the frame alone is measured.
  app->job_starters = std::make_shared<const ui::JobStarters>();
  bench::SyntheticVaultShape shape;
  shape.persons = 50'000;
  shape.seed = 42;
  shape.places = 500;
  ui::VaultWorkspace ws;
  ws.vault_root = "/bench/vault";
  ws.tree = std::make_shared<const FamilyTree>(bench::synthetic_family_tree(shape));
  ws.people_rows = ui::people_list_rows(ws.tree->persons);
  app->derived_lists_revision = ws.data_revision;
  app->phase = ui::Ready{std::move(ws)};
  app->quick_find_query = std::move(query);
  return app;
}

void BM_QuickFindFrame(benchmark::State& state, const char* query) {
  static bool platform = (tk::init_platform(true), true);
  (void)platform;
  auto app = app_with_quick_find(query);
  tk::UserInterface ui(kQuickFindWindow);
  tk::Surface surface(kQuickFindWindow);
  const tk::Theme theme = app->theme();
  for (auto _ : state) {
    app->update(ui::m::AnimationTick{});
    ui.rebuild(app->view());
    tk::DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}
BENCHMARK_CAPTURE(BM_QuickFindFrame, kow, "kow")->Unit(benchmark::kMillisecond);

}  // namespace
