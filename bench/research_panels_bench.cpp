// The sources, research log and "On this day" side panels beside the
// window on the 50,000-person synthetic vault with 20,000 sources (one of
// them cited by every person) and 5,000 research questions: whole-window
// frames (a status tick through App::update, view, layout, draw and paint
// at 1280 x 800), beside the toolkit's BM_TextRowsFrame in the same run
// (two cores, taskset). Goals:
// - BM_SourcesPanelFrame/<0 All, 1 Recent, 2 search "parish", 3 grouped by
//   category> <= 1.5 x BM_TextRowsFrame;
// - BM_SourcePageFrame (the source everyone cites) <= 1 x;
// - BM_ResearchLogFrame/<0 All, 1 search "parish"> <= 1 x;
// - BM_AnniversariesFrame <= 1 x.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "benchmark_main.hpp"
#include "gui/app/app.hpp"
#include "shell_bench_frames.hpp"
#include "synthetic_vault.hpp"

namespace {

using namespace corvane;

constexpr std::size_t kPanelSources = 20'000;
constexpr std::size_t kPanelQuestions = 5'000;
// The same id ties two places together: panels_tree makes every person cite it, and
// BM_SourcePageFrame opens its page, so the two must agree for that page to carry the full list of
// citations.
constexpr const char* kEveryonesSource = "@S1@";

// Starts from the shared synthetic tree and overwrites titles, categories and times by position,
// with no random draw here, so the searches, the grouping and the recent order have the same
// material in each run.
FamilyTree panels_tree() {
  FamilyTree tree = bench::synthetic_family_tree({.persons = bench::kBenchPersons, .sources = kPanelSources});
  static const char* const kinds[] = {"Parish register", "Census", "Civil record", "Notary"};
  std::size_t i = 0;
  for (auto& [id, source] : tree.sources) {
    // Every fifth source gets a title the "parish" search can find: 4,000 of the 20,000. The
    // categories cycle separately, 5,000 sources to each of the four.
    if (i % 5 == 0) source.title = fmt::format("Parish of St. Mary {}", i);
    source.category = kinds[i % 4];
    // The multiplier scatters the times so that they don't follow the map's order: source 1 gets
    // 2,007,919 s, source 13 gets 2,002,947 s. As 7919 shares no factor with 100,000, no two of
    // the 20,000 sources get the same time.
    tree.source_mtimes[id] = FileTime{} + std::chrono::seconds(2'000'000 + (i * 7919) % 100'000);
    ++i;
  }
  SourceCitation everyones;
  everyones.target = SourceId{kEveryonesSource};
  for (auto& [id, person] : tree.persons) person.sources.push_back(everyones);
  for (std::size_t q = 1; q <= kPanelQuestions; ++q) {
    ResearchNote note;
    note.id = fmt::format("@R{}@", q);
    // Every seventh question mentions a parish, 714 of the 5,000, which gives the log's search
    // both hits and misses.
    note.title = q % 7 == 0 ? fmt::format("Which parish baptised child {}?", q) : fmt::format("Question {}", q);
    note.question = "Where and when?";
    note.status = static_cast<ResearchStatus>(q % 3);
    // Has to come before the note is moved into the map, since its id can't be relied on
    // afterwards.
    tree.research_mtimes[note.id] = FileTime{} + std::chrono::seconds(3'000'000 + q);
    tree.research_notes.emplace(note.id, std::move(note));
  }
  return tree;
}

ui::App panels_app(ui::PanelId panel) {
  ui::App app = bench::ready_shell_app(panels_tree());
  ui::VaultWorkspace& ws = *app.workspace();
  // The panel is marked open twice, in its layout slot here and in open_panel_kinds below; keep
  // the two in step. A kind without a slot leaves the layout as it was.
  for (PanelSlot& slot : ws.panel_layout)
    if (slot.kind == static_cast<std::uint8_t>(panel)) slot.open = true;
  app.open_panel_kinds.insert(panel);
  return app;
}

// Callers finish changing the app before this call, so building the tree and setting the panel's
// state stay out of the measured frames.
void panel_frames(benchmark::State& state, ui::App& app, ui::PanelId panel) {
  bench::shell_window_frames(state, app, [panel](const ui::App& a) { return bench::window_with_panel(a, panel); });
}

void BM_SourcesPanelFrame(benchmark::State& state) {
  ui::App app = panels_app(ui::PanelId::Sources);
  ui::SourcesPanelState& sources = app.workspace()->sources;
  switch (state.range(0)) {
    case 0: sources.scope = ui::ListScope::All; break;
    case 1: sources.scope = ui::ListScope::Recent; break;
    case 2: sources.scope = ui::ListScope::All; sources.search = "parish"; break;
    // DenseRange(0, 3) includes both ends, so this branch is argument 3, the grouped list.
    default: sources.scope = ui::ListScope::All; sources.group_by = ui::SourceGrouping::Category; break;
  }
  panel_frames(state, app, ui::PanelId::Sources);
}
BENCHMARK(BM_SourcesPanelFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_SourcePageFrame(benchmark::State& state) {
  ui::App app = panels_app(ui::PanelId::Sources);
  app.workspace()->sources.open_source = kEveryonesSource;
  panel_frames(state, app, ui::PanelId::Sources);
}
BENCHMARK(BM_SourcePageFrame)->Unit(benchmark::kMillisecond);

void BM_ResearchLogFrame(benchmark::State& state) {
  ui::App app = panels_app(ui::PanelId::ResearchLog);
  ui::ResearchLogState& log = app.workspace()->research_log;
  log.scope = ui::ListScope::All;
  if (state.range(0) == 1) log.search = "parish";
  panel_frames(state, app, ui::PanelId::ResearchLog);
}
BENCHMARK(BM_ResearchLogFrame)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_AnniversariesFrame(benchmark::State& state) {
  ui::App app = panels_app(ui::PanelId::Anniversaries);
  // A fixed day keeps the panel's list from depending on the date of the run.
  app.workspace()->anniversaries.month = 6;
  app.workspace()->anniversaries.day = 15;
  panel_frames(state, app, ui::PanelId::Anniversaries);
}
BENCHMARK(BM_AnniversariesFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  // A writable array, because the argument list holds char* and a string literal is const; static,
  // so the pointer stays good for the whole run.
  static char filter[] =
      "--benchmark_filter=BM_TextRowsFrame|BM_SourcesPanelFrame.*|BM_SourcePageFrame|BM_ResearchLogFrame.*|"
      "BM_AnniversariesFrame";
  bool filtered = false;
  // A filter given on the command line replaces the default one; to compare against the baseline
  // it must then name BM_TextRowsFrame itself.
  for (char* a : args) filtered = filtered || std::string_view(a).starts_with("--benchmark_filter");
  if (!filtered) args.push_back(filter);
  return corvane::bench::run_benchmarks(static_cast<int>(args.size()), args.data());
}
