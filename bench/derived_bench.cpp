// What the window derives from an open vault, on the benches' synthetic
// vault: the people rows (built on the data-parallel pool, then sorted) and
// the dashboard (counts, span, calendar, back-reference indexes), and the
// dashboard's parts one by one; and the whole rebuild after a change beside
// the read of the same vault, which it should cost a tenth of at most.
//
//   taskset -c 0,1 corvane-derived-bench [--threads=N] [google benchmark flags]
//
// The pool is limited to --threads workers (default 2). The settings are
// read from an empty folder, so the founder lookup reads no user's file.
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include "gui/app/app.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "gui/state/graph_changes.hpp"
#include "gui/state/term_index.hpp"
#include "i18n/locale.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "model/year_span.hpp"
#include "synthetic_vault.hpp"
#include "benchmark_main.hpp"

namespace {

using namespace corvane;

void BM_PeopleListRows(benchmark::State& state) {
  const FamilyTree& tree = bench::bench_tree(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto rows = ui::people_list_rows(tree.persons);
    benchmark::DoNotOptimize(rows);
  }
}

// The rows as an opening makes them, from the id order the read gives.
void BM_PeopleListRowsInIdOrder(benchmark::State& state) {
  const FamilyTree& tree = bench::bench_tree(static_cast<std::size_t>(state.range(0)));
  const auto order = ui::tree_id_order(tree);
  for (auto _ : state) {
    std::vector<ui::RowName> names;
    auto rows = ui::people_list_rows(order, names);
    benchmark::DoNotOptimize(rows);
  }
}

void BM_ComputeVaultDashboard(benchmark::State& state) {
  const FamilyTree& tree = bench::bench_tree(static_cast<std::size_t>(state.range(0)));
  const std::string root = bench::bench_vault(static_cast<std::size_t>(state.range(0))).native();
  for (auto _ : state) {
    auto dashboard = ui::compute_vault_dashboard(tree, root);
    benchmark::DoNotOptimize(dashboard);
  }
}

// The suggestion lists and usage counts, rebuilt after every change.
void BM_VaultTermIndex(benchmark::State& state) {
  const FamilyTree& tree = bench::bench_tree(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::string> labels(10, "Parish record");
  for (auto _ : state) {
    auto index = ui::build_vault_term_index(tree, labels);
    benchmark::DoNotOptimize(index);
  }
}

// The read of the vault the rebuild below derives from.
void BM_ReadFamilyTree(benchmark::State& state) {
  const std::filesystem::path vault = bench::bench_vault(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto tree = read_family_tree(vault);
    if (!tree) {
      state.SkipWithError("the vault was not read");
      return;
    }
    state.PauseTiming();
    { auto gone = std::move(tree); }
    state.ResumeTiming();
  }
}

// An App with the bench vault open: its graph and place index, the places
// panel closed.
ui::App open_app(std::size_t persons) {
  ui::App app;
  ui::VaultWorkspace ws;
  ws.vault_root = bench::bench_vault(persons);
  ws.tree = std::make_shared<const FamilyTree>(bench::bench_tree(persons));
  ws.place_index = std::make_shared<const Gazetteer>(load_place_index(ws.vault_root));
  ws.data_revision = ui::next_revision();
  app.phase = ui::Ready{std::move(ws)};
  return app;
}

// Everything the window derives after a change of the tree, on an open
// vault with its place index and the places panel closed.
void BM_RebuildDerivedLists(benchmark::State& state) {
  const auto persons = static_cast<std::size_t>(state.range(0));
  ui::App app = open_app(persons);
  for (auto _ : state) {
    app.workspace()->data_revision = ui::next_revision();
    app.rebuild_derived_lists();
    benchmark::DoNotOptimize(app.workspace()->term_index);
  }
}

// The same after an edit of one person's name and birth date each time, as
// a saved form gives: the rows of the others are kept.
void BM_RebuildDerivedListsAfterEdit(benchmark::State& state) {
  const auto persons = static_cast<std::size_t>(state.range(0));
  ui::App app = open_app(persons);
  app.rebuild_derived_lists();
  // No job holds the graph here, so editing it copies nothing.
  FamilyTree& tree = app.tree_mut();
  auto edited = tree.persons.begin();
  std::size_t edits = 0;
  for (auto _ : state) {
    if (++edited == tree.persons.end()) edited = tree.persons.begin();
    Person& person = edited->second;
    person.name.given = "Edit" + std::to_string(++edits);
    if (!person.birth) person.birth = Event{};
    person.birth->date = std::to_string(1800 + edits % 200);
    (void)app.tree_mut();  // draws the fresh data revision, as every edit does
    app.rebuild_derived_lists();
    benchmark::DoNotOptimize(app.workspace()->term_index);
  }
}

// The same edits named through tree_mut_changing, as a saved form names
// them: arg 0 types a birth note (no list reads it), arg 1 changes the name
// and the birth date as above.
void BM_RebuildDerivedListsAfterNamedEdit(benchmark::State& state) {
  ui::App app = open_app(bench::kBenchPersons);
  app.rebuild_derived_lists();
  std::vector<std::string> ids;
  for (const auto& [id, person] : app.workspace()->tree->persons) ids.push_back(id);
  std::size_t edits = 0;
  for (auto _ : state) {
    const std::string& id = ids[++edits % ids.size()];
    Person& person = ui::tree_mut_changing(app, {{id}, {}, {}}).persons.at(id);
    if (!person.birth) person.birth = Event{};
    if (state.range(0) == 0) {
      person.birth->texts_mut().note = "note " + std::to_string(edits);
    } else {
      person.name.given = "Edit" + std::to_string(edits);
      person.birth->date = std::to_string(1800 + edits % 200);
    }
    app.rebuild_derived_lists();
    benchmark::DoNotOptimize(app.workspace()->term_index);
  }
}

// The dashboard's parts, for its breakdown.
template <class Part>
void part(benchmark::State& state, Part&& build) {
  const FamilyTree& tree = bench::bench_tree(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto built = build(tree);
    benchmark::DoNotOptimize(built);
  }
}
void BM_SharedEventIndex(benchmark::State& state) {
  part(state, [](const FamilyTree& tree) { return ui::shared_event_index(tree); });
}
void BM_RelationBackrefIndex(benchmark::State& state) {
  part(state, [](const FamilyTree& tree) { return ui::relation_backref_index(tree); });
}
void BM_CitedByIndex(benchmark::State& state) {
  part(state, [](const FamilyTree& tree) { return ui::cited_by_index(tree); });
}
// The plain rule, which the fast form above must equal.
void BM_CitedByIndexReference(benchmark::State& state) { part(state, ui::cited_by_index_reference); }
void BM_AnniversaryCalendar(benchmark::State& state) {
  part(state, [](const FamilyTree& tree) { return ui::anniversary_calendar_of(tree); });
}
void BM_VaultYearSpan(benchmark::State& state) {
  part(state, [](const FamilyTree& tree) { return vault_year_span(tree); });
}
void BM_TreeIdOrder(benchmark::State& state) {
  part(state, [](const FamilyTree& tree) { return ui::tree_id_order(tree); });
}

BENCHMARK(BM_ReadFamilyTree)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildDerivedLists)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same with the CPU time of all threads: the work the rebuild costs,
// which another process on the same cores does not change much.
BENCHMARK(BM_RebuildDerivedLists)
    ->Name("BM_RebuildDerivedListsWork")
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_RebuildDerivedListsAfterEdit)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildDerivedListsAfterEdit)
    ->Name("BM_RebuildDerivedListsAfterEditWork")
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_RebuildDerivedListsAfterNamedEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeopleListRows)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeopleListRowsInIdOrder)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeVaultDashboard)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VaultTermIndex)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SharedEventIndex)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RelationBackrefIndex)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CitedByIndex)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CitedByIndexReference)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnniversaryCalendar)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VaultYearSpan)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeIdOrder)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path config =
      std::filesystem::temp_directory_path() / ("corvane-derived-bench-" + std::to_string(::getpid()));
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  set_locale("en");
  return corvane::bench::run_benchmarks(argc, argv);
}
