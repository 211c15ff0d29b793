// One status tick through App::update on a ready 50,000-person vault with
// nothing changed: what every idle second costs the window, beside the cost
// of clearing an empty frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"

namespace {

using namespace corvane;

ui::App ready_app(std::size_t persons) {
  ui::App app;
  ui::VaultWorkspace ws;
  ws.vault_root = "/bench/vault";
  ws.tree = std::make_shared<const FamilyTree>(bench::synthetic_family_tree({.persons = persons}));
  ws.data_revision = ui::next_revision();
  ws.selected_person = ws.tree->persons.begin()->first;
  app.phase = ui::Ready{std::move(ws)};
  app.set_status(ui::StatusLine::ordinary("Saved."));
  return app;
}

void BM_StatusTickUpdate(benchmark::State& state) {
  ui::App app = ready_app(static_cast<std::size_t>(state.range(0)));
  app.update(ui::m::StatusTick{});  // the edit form's first scroll
  for (auto _ : state) benchmark::DoNotOptimize(app.update(ui::m::StatusTick{}));
}
BENCHMARK(BM_StatusTickUpdate)->Arg(50'000)->Unit(benchmark::kMicrosecond);

// The toolkit's reference: clearing a 1280x800 surface.
void BM_EmptyFrame(benchmark::State& state) {
  tk::DrawList list;
  tk::Surface surface(tk::Size{1280, 800});
  for (auto _ : state) surface.paint(list, tk::Color::white);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  tk::init_platform(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
