// Whole-window frames of the shell on the 50,000-person synthetic vault:
// one message through App::update, the view built, laid out, drawn and
// painted at 1280 x 800, as the window does for every redraw. Beside them
// the toolkit's text-rows frame, the yardstick the shell frames answer to.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/panel_layout.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/shell/panels/host.hpp"
#include "shell_bench_frames.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"
#include "tk/widgets.hpp"

namespace {

using namespace corvane;

constexpr tk::Size kWindow{1280, 800};

void ensure_platform() {
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::init_platform(true);
    return true;
  }();
  (void)ready;
}

// The toolkit's reference frame: 2,000 text rows in a scroll area.
tk::Element rows_view(int generation) {
  std::vector<tk::Element> rows;
  rows.reserve(2000);
  for (int i = 0; i < 2000; ++i)
    rows.push_back(tk::element(
        tk::row({tk::text("Person " + std::to_string(i)).width(tk::fixed(300)),
                 tk::text("b. " + std::to_string(1800 + i % 200) + " · gen " + std::to_string(generation % 2))})
            .spacing(8)
            .padding(tk::Padding(2, 8))));
  return tk::element(tk::scrollable(tk::column(std::move(rows)).width(tk::fill())).id("rows"));
}

void BM_TextRowsFrame(benchmark::State& state) {
  ensure_platform();
  tk::UserInterface ui(kWindow);
  tk::Surface surface(kWindow);
  tk::Theme theme = tk::Theme::light();
  int gen = 0;
  ui.rebuild(rows_view(gen));
  ui.scroll_to("rows", 20000);
  for (auto _ : state) {
    ui.rebuild(rows_view(++gen));
    tk::DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}
BENCHMARK(BM_TextRowsFrame)->Unit(benchmark::kMillisecond);

}  // namespace

namespace corvane::bench {

ui::App ready_shell_app(FamilyTree tree) {
  ensure_platform();
  ui::App app;
  ui::VaultWorkspace ws;
  ws.vault_root = "/bench/vault";
  std::size_t i = 0;
  for (const auto& [id, person] : tree.persons)
    tree.person_mtimes[id] = FileTime{} + std::chrono::seconds(1'000'000 + (i++ * 7919) % 100'000);
  ws.tree = std::make_shared<const FamilyTree>(std::move(tree));
  ws.data_revision = ui::next_revision();
  ws.panel_layout = default_panel_layout();
  app.phase = ui::Ready{std::move(ws)};
  app.rebuild_derived_lists();
  app.derived_lists_revision = app.workspace()->data_revision;
  return app;
}

void shell_window_frames(benchmark::State& state, ui::App& app, const std::function<tk::Element(const ui::App&)>& view) {
  tk::UserInterface ui(kWindow);
  tk::Surface surface(kWindow);
  const tk::Theme theme = app.theme();
  for (auto _ : state) {
    benchmark::DoNotOptimize(app.update(ui::m::StatusTick{}));
    ui.rebuild(view(app));
    tk::DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}

tk::Element window_with_panel(const ui::App& app, ui::PanelId panel) {
  const ui::ShellViewContext context = ui::shell_view_context(app, 1.0f);
  return tk::element(tk::row({tk::container(ui::side_panel_host_view(panel, context))
                                  .width(tk::fixed(320))
                                  .height(tk::fill())
                                  .padding(8),
                              tk::container(app.view()).width(tk::fill()).height(tk::fill())})
                         .width(tk::fill())
                         .height(tk::fill()));
}

}  // namespace corvane::bench

namespace {

// An open synthetic vault on the home screen; every note has a time, so
// the recent scope has something to choose by.
ui::App ready_app() {
  return bench::ready_shell_app(bench::synthetic_family_tree({.persons = bench::kBenchPersons}));
}

void open_people_panel(ui::App& app, ui::ListScope scope, std::string search) {
  ui::VaultWorkspace& ws = *app.workspace();
  for (PanelSlot& slot : ws.panel_layout)
    if (slot.kind == static_cast<std::uint8_t>(ui::PanelId::People)) slot.open = true;
  app.open_panel_kinds.insert(ui::PanelId::People);
  ws.sources.people_scope = scope;
  app.people_search = std::move(search);
}

// update, view, layout, draw, paint: one redraw of the window.
void frames(benchmark::State& state, ui::App& app, const std::function<tk::Element(const ui::App&)>& view) {
  bench::shell_window_frames(state, app, view);
}

tk::Element window_view(const ui::App& app) { return app.view(); }

// The people panel's body in a 320-wide card beside the window's view, so
// that the panel is measured before the main frame places it.
tk::Element window_with_people_panel(const ui::App& app) { return bench::window_with_panel(app, ui::PanelId::People); }

void BM_ShellDashboardFrame(benchmark::State& state) {
  ui::App app = ready_app();
  frames(state, app, window_view);
}
BENCHMARK(BM_ShellDashboardFrame)->Unit(benchmark::kMillisecond);

void BM_ShellQuickFindFrame(benchmark::State& state) {
  ui::App app = ready_app();
  app.quick_find_query = "kow";
  frames(state, app, window_view);
}
BENCHMARK(BM_ShellQuickFindFrame)->Unit(benchmark::kMillisecond);

// Scope 0 all, 1 recent, 2 all with the search "a".
void people_case(benchmark::State& state, ui::ListScope scope, std::string search, bool beside) {
  ui::App app = ready_app();
  open_people_panel(app, scope, std::move(search));
  if (beside) frames(state, app, window_with_people_panel);
  else frames(state, app, window_view);
}

void BM_ShellPeopleFrameAll(benchmark::State& state) { people_case(state, ui::ListScope::All, "", false); }
void BM_ShellPeopleFrameRecent(benchmark::State& state) { people_case(state, ui::ListScope::Recent, "", false); }
void BM_ShellPeopleFrameSearchA(benchmark::State& state) { people_case(state, ui::ListScope::Recent, "a", false); }
BENCHMARK(BM_ShellPeopleFrameAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellPeopleFrameRecent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellPeopleFrameSearchA)->Unit(benchmark::kMillisecond);

void BM_PeoplePanelBesideAll(benchmark::State& state) { people_case(state, ui::ListScope::All, "", true); }
void BM_PeoplePanelBesideRecent(benchmark::State& state) { people_case(state, ui::ListScope::Recent, "", true); }
void BM_PeoplePanelBesideSearchA(benchmark::State& state) { people_case(state, ui::ListScope::Recent, "a", true); }
BENCHMARK(BM_PeoplePanelBesideAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeoplePanelBesideRecent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeoplePanelBesideSearchA)->Unit(benchmark::kMillisecond);

}  // namespace
