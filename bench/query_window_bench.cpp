// The Registry screen on the 50,000-person synthetic vault, beside the load
// of the same vault and the toolkit's text-rows frame (run on two cores with
// taskset). Goals:
// - BM_QueryRun/<preset, grouping, keystroke> (the pane's job, to its
//   result) <= 0.3 x BM_ReadFamilyTree;
// - BM_QueryCsvText (the export job's text) <= 1 x BM_ReadFamilyTree;
// - BM_QueryScreenFrame (a 1280 x 800 frame of the screen with the whole
//   vault listed, 250 rows drawn) <= 1.5 x BM_TextRowsFrame;
// - BM_QueryApp/<show, preset, grouping, keystroke>/<whole, gui> (the
//   message through the App to its installed result and a 1280 x 800
//   frame) <= 0.3 x BM_ReadFamilyTree/50000 whole, and its GUI-thread share
//   (the same with the clock stopped while the jobs run) <= 1.5 x
//   BM_TextRowsFrame; BM_QueryAppExportCsv (the export through the App, its
//   dialog answered) <= 1 x BM_ReadFamilyTree/50000;
//   BM_QueryAppSmallKeystroke (a keystroke on 2,000 persons, evaluated at
//   once) <= 0.3 x BM_ReadFamilyTree/2000;
// - BM_HealthPanelFrame/<tab> (below) <= 1.5 x BM_TextRowsFrame.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "benchmark_main.hpp"
#include "config/panel_layout.hpp"
#include "dates/stored_form.hpp"
#include "duplicates/duplicate_scan.hpp"
#include "gap_rules/evidence_scan.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/app/screens/query.hpp"
#include "gui/quality/quality_panel.hpp"
#include "quality/audit.hpp"
#include "quality/issue.hpp"
#include "gui/query/query_view.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "query/csv.hpp"
#include "query/eval_run.hpp"
#include "query/presets.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"

namespace {

using namespace corvane;

const FamilyTree& registry_tree() { return bench::bench_tree(bench::kBenchPersons); }

QueryResult run_registry(const SavedQuery& query) {
  static const Gazetteer places;
  return run_saved_query(registry_tree(), places, {}, query, [](std::string_view t) { return date_year(t); });
}

void BM_ReadFamilyTree(benchmark::State& state) {
  const std::filesystem::path vault = bench::bench_vault(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto loaded = read_family_tree(vault);
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_ReadFamilyTree)->Arg(bench::kBenchPersons)->Arg(2'000)->Unit(benchmark::kMillisecond);

SavedQuery registry_case(int which) {
  SavedQuery q = SavedQuery::for_entity(QueryEntityKind::People);
  if (which == 0) return find_query_preset("people_by_surname")->build();
  if (which == 1) q.group = QueryGrouping::BirthDecade;
  if (which == 2) q.root.children.emplace_back().value = Filter{QueryField::Name, QueryOp::Contains, "an", "", false};
  return q;
}

void BM_QueryRun(benchmark::State& state) {
  const SavedQuery query = registry_case(static_cast<int>(state.range(0)));
  registry_tree();
  for (auto _ : state) benchmark::DoNotOptimize(run_registry(query));
}
// 0: the surname preset, 1: grouped by birth decade, 2: one keystroke of a name condition.
BENCHMARK(BM_QueryRun)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_QueryCsvText(benchmark::State& state) {
  const QueryResult result = run_registry(SavedQuery::for_entity(QueryEntityKind::People));
  for (auto _ : state) benchmark::DoNotOptimize(query_result_csv(result));
}
BENCHMARK(BM_QueryCsvText)->Unit(benchmark::kMillisecond);

// One whole frame per iteration: the view built, laid out, drawn and painted.
template <class View>
void paint_frames(benchmark::State& state, tk::Size window, View view) {
  tk::UserInterface user(window);
  tk::Surface surface(window);
  const tk::Theme theme = tk::Theme::light();
  for (auto _ : state) {
    user.rebuild(view());
    tk::DrawList list;
    user.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}

void BM_QueryScreenFrame(benchmark::State& state) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  tk::init_platform(true);
  ui::QueryScreen screen;
  screen.panes.emplace_back();
  screen.panes[0].query = registry_case(0);
  screen.panes[0].store_now(run_registry(screen.panes[0].query));
  paint_frames(state, {1280, 800}, [&] { return ui::query_screen_view(screen, nullptr); });
}
BENCHMARK(BM_QueryScreenFrame)->Unit(benchmark::kMillisecond);

// The Registry as the window drives it: a message handled, the job pass,
// the pane's job run and its answer delivered until nothing is due, then a
// 1280 x 800 frame of the whole window.
// Where the bench's streams send: nowhere.
struct DropSink : tk::Sink {
  void send(tk::Message) override {}
};

struct RegistryAppBench {
  ui::App app;
  tk::UserInterface user{tk::Size{1280, 800}};
  tk::Surface surface{tk::Size{1280, 800}};
  tk::Theme theme = tk::Theme::light();

  explicit RegistryAppBench(const FamilyTree& tree) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::init_platform(true);
    ui::VaultWorkspace ws;
    ws.vault_root = "/bench/vault";
    ws.tree = std::shared_ptr<const FamilyTree>(&tree, [](const FamilyTree*) {});
    ws.data_revision = ui::next_revision();
    ws.panel_layout = default_panel_layout();
    app.phase = ui::Ready{std::move(ws)};
    app.rebuild_derived_lists();
    app.derived_lists_revision = app.workspace()->data_revision;
  }
  // `gui_only` stops the clock while a job runs: what is left is the GUI
  // thread's part (update, job pass, delivery).
  void run(tk::Task task, benchmark::State* gui_only) {
    for (int round = 0; round < 16; ++round) {
      for (tk::task::Action& action : task.actions()) {
        // A stream runs on the runtime's thread (the Registry's free the
        // results it replaced), off the GUI thread's clock.
        if (auto* stream = std::get_if<tk::task::Stream>(&action)) {
          if (gui_only) gui_only->PauseTiming();
          DropSink sink;
          stream->produce(sink);
          if (gui_only) gui_only->ResumeTiming();
          continue;
        }
        auto* job = std::get_if<tk::task::Job>(&action);
        if (!job) continue;
        if (gui_only) gui_only->PauseTiming();
        tk::Message answer = job->run();
        if (gui_only) gui_only->ResumeTiming();
        if (const ui::Message* mine = ui::message_of(answer)) run(app.update(*mine), gui_only);
      }
      task = app.start_background_work();
      if (task.actions().empty()) return;
    }
  }
  void send(ui::Message message, benchmark::State* gui_only) { run(app.update(std::move(message)), gui_only); }
  void paint() {
    user.rebuild(app.view());
    tk::DrawList list;
    user.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
  ui::QueryPane& pane() { return app.workspace()->main_tab.as<ui::QueryScreen>()->panes.front(); }
};

// 0: ShowQuery, 1: the surname preset, 2: grouped by birth decade, 3: one
// keystroke of a name condition; second argument 1 = GUI-thread share.
void BM_QueryApp(benchmark::State& state) {
  RegistryAppBench b(registry_tree());
  const int which = static_cast<int>(state.range(0));
  benchmark::State* gui_only = state.range(1) != 0 ? &state : nullptr;
  b.send(ui::m::ShowQuery{QueryEntityKind::People}, nullptr);
  if (which == 3) {
    b.send(ui::m::QueryAddCondition{{}}, nullptr);
    b.send(ui::m::QueryLeafOpChoice{{0}, QueryOp::Contains, false}, nullptr);
  }
  std::uint64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Away and back, so every round computes its result afresh.
    if (which == 0) b.send(ui::m::ShowStats{}, nullptr);
    if (which == 1) b.send(ui::m::QueryGroupBy{QueryGrouping::None}, nullptr);
    if (which == 2) b.send(ui::m::QueryGroupBy{QueryGrouping::None}, nullptr);
    state.ResumeTiming();
    switch (which) {
      case 0: b.send(ui::m::ShowQuery{QueryEntityKind::People}, gui_only); break;
      case 1: b.send(ui::m::QueryPreset{"people_by_surname"}, gui_only); break;
      case 2: b.send(ui::m::QueryGroupBy{QueryGrouping::BirthDecade}, gui_only); break;
      default: b.send(ui::m::QueryLeafValue{{0}, (++n % 2) ? "an" : "a"}, gui_only); break;
    }
    b.paint();
  }
  if (!b.pane().job.result) state.SkipWithError("no result installed");
}
BENCHMARK(BM_QueryApp)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_QueryAppExportCsv(benchmark::State& state) {
  RegistryAppBench b(registry_tree());
  b.send(ui::m::ShowQuery{QueryEntityKind::People}, nullptr);
  if (!b.pane().job.result) {
    state.SkipWithError("no result installed");
    return;
  }
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / fmt::format("corvane-query-bench-{}.csv", ::getpid());
  for (auto _ : state) b.send(ui::m::QueryExportCsvTo{ui::CsvTarget{out, *b.pane().job.result}}, nullptr);
  std::filesystem::remove(out);
}
BENCHMARK(BM_QueryAppExportCsv)->Unit(benchmark::kMillisecond);

void BM_QueryAppSmallKeystroke(benchmark::State& state) {
  RegistryAppBench b(bench::bench_tree(2'000));
  b.send(ui::m::ShowQuery{QueryEntityKind::People}, nullptr);
  b.send(ui::m::QueryAddCondition{{}}, nullptr);
  b.send(ui::m::QueryLeafOpChoice{{0}, QueryOp::Contains, false}, nullptr);
  std::uint64_t n = 0;
  for (auto _ : state) {
    b.send(ui::m::QueryLeafValue{{0}, (++n % 2) ? "an" : "a"}, nullptr);
    b.paint();
  }
}
BENCHMARK(BM_QueryAppSmallKeystroke)->Unit(benchmark::kMillisecond);

// The health panel's tabs on the same vault, 380 x 800 (the panel alone):
// 0 Quality with its real findings, 1 Duplicates after two presses of
// "show more" (90 pairs listed), 2 Places with 2,000 namesake groups, 3
// History with 1,000 snapshots. Each <= 1.5 x BM_TextRowsFrame.
void BM_HealthPanelFrame(benchmark::State& state) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  tk::init_platform(true);
  static const Gazetteer places;
  ui::App app;
  ui::VaultWorkspace ws;
  ws.vault_root = "/bench/vault";
  ws.tree = std::shared_ptr<const FamilyTree>(&registry_tree(), [](const FamilyTree*) {});
  ws.data_revision = ui::next_revision();
  const auto tab = static_cast<ui::HealthSection>(state.range(0));
  switch (tab) {
    case ui::HealthSection::Quality:
      ws.quality_scan.store_now(ui::QualityScanResult{
          std::make_shared<const std::vector<Issue>>(run_quality_audit(registry_tree(), places)),
          std::make_shared<const std::vector<ui::Finding>>(
              find_evidence_conflicts(registry_tree(), GapRuleContext{{}, &places}))});
      break;
    case ui::HealthSection::Duplicates: {
      std::vector<DuplicatePair> pairs;
      for (int i = 0; i < 5'000; ++i)
        pairs.push_back(DuplicatePair{fmt::format("@I{}@", 2 * i + 1), fmt::format("@I{}@", 2 * i + 2), 80, "same name"});
      ws.duplicate_scan.store_now(std::make_shared<const std::vector<DuplicatePair>>(std::move(pairs)));
      ws.health.duplicate_pages = 3;
      break;
    }
    case ui::HealthSection::Places:
      for (int i = 0; i < 2'000; ++i)
        ws.place_state.namesake_groups.push_back(ui::PlaceDisplayGroup{fmt::format("Place {}", i), {{}, {}}});
      break;
    case ui::HealthSection::History:
      for (int i = 0; i < 1'000; ++i)
        ws.history_commits.push_back(GitCommit{fmt::format("{:07x}", i), fmt::format("Snapshot {}", i), "2024-05-01 12:00:00 +0200"});
      break;
  }
  app.phase = ui::Ready{std::move(ws)};
  paint_frames(state, {380, 800}, [&] { return ui::quality_panel_view(tab, app); });
}
BENCHMARK(BM_HealthPanelFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static char filter[] = "--benchmark_filter=BM_TextRowsFrame|BM_ReadFamilyTree|BM_Query.*|BM_HealthPanelFrame.*";
  bool filtered = false;
  for (char* a : args) filtered = filtered || std::string_view(a).starts_with("--benchmark_filter");
  if (!filtered) args.push_back(filter);
  return corvane::bench::run_benchmarks(static_cast<int>(args.size()), args.data());
}
