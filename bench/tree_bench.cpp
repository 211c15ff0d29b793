// The family tree on the 50,000-person synthetic vault, beside the
// toolkit's text-rows frame (BM_TextRowsFrame, shell_bench_frames.cpp) and
// the vault's load. Goals, on 2 cores (taskset -c 0,1):
// - BM_TreeModelHourglass (depth 12 on "@I50000@", relations on, marker
//   Descendants, the kept index) <= 3 x BM_TextRowsFrame;
// - BM_TreeModelDescendants (depth 12 on the person with the most
//   descendants not above 3,000) <= 3 x BM_TextRowsFrame;
// - BM_TreeSvgDocument (the first model's document) <= 0.5 x BM_TextRowsFrame;
// - BM_TreeExportJob (privacy view, model, document, write) <= 0.2 x BM_ReadFamilyTree;
// - BM_TreeGraphIndex (kept per graph change) <= 0.03 x BM_ReadFamilyTree.
//
// On 2 cores at load 16-17, medians of 3 in each of two alternating runs,
// before and after the passes read the index (BM_TextRowsFrame 4.3-4.9 ms):
// descendants 22.1 / 25.1 -> 15.6 / 17.3 ms (4.5-5.5 -> 3.2-4.0 x, goal 3),
// hourglass 9.2 / 11.8 -> 12.4 / 11.7 ms (noise), index 52.6 / 64.0 ->
// 79.5 / 84.2 ms (it now resolves every person's families too; against
// BM_ReadFamilyTree's 1,221 ms about 0.06 x, goal 0.03).
//
// Before and after the passes carry the index's numbers (their marks in a
// small flat table by number, children by number from the index, the
// families numbered in a flat table of the index's own): one binary each,
// alternating, medians of 3, at load 18-22 (CPU times; BM_TextRowsFrame
// 4.4-5.1 ms): descendants 16.3 / 18.0 -> 15.1 / 15.3 ms (3.5-3.7 x ->
// 3.1-3.4 x, goal 3 still missed: the rest is spread over the cards'
// texts, the allocations and the id order of the cards); hourglass
// 10.7 / 11.2 -> 9.3 / 10.6 ms; the index 71.3 / 72.9 -> 61.8 / 63.5 ms
// against BM_ReadFamilyTree 1,509-1,721 ms (0.042-0.045 -> 0.040-0.041 x,
// goal 0.03 missed: walking the graph's person nodes once is most of it).
//
// Before and after the index reads each person node once (the families
// numbered first, children resolved from the compact tables after) and
// the cards sort by their ids' first eight bytes as a number: alternating
// binaries, medians of 7 then 5, load 15-44 (CPU): the index 64.4 / 60.7 /
// 62.3 / 52.6 / 45.6 -> 40.2 / 57.4 / 44.2 / 41.5 / 42.6 ms (against
// BM_ReadFamilyTree's 1,366-1,704 ms about 0.026-0.034 x, goal 0.03: met
// in most rounds); descendants 15.1 / 9.2 -> 9.1 / 11.3 ms (noise at this
// load; BM_TextRowsFrame 2.8-4.3 ms in the same runs).
//
// Two runs at load 27-28, medians of 5 (CPU): descendants (3,598 cards)
// 12.2 / 11.9 ms against BM_TextRowsFrame 5.52 / 4.02 ms: 2.21 / 2.96 x
// (goal 3: met in both, barely in the second); wall 13.6 / 14.3 ms
// against 10.7 / 6.58 ms. Hourglass 8.0 ms CPU (460 cards).
//
// The models now take their cards, birth years and marriage dates from a
// set kept beside the index as the window keeps it (made on first use,
// BM_TreeModelDescendantsFirstBuild times a fresh one). Medians of 5
// alternating runs, load 12-16, CPU (BM_TextRowsFrame 2.4-4.9 ms):
// descendants 16.5 -> 7.3 ms (4.1 -> 2.2 x, each run 2.18-2.37 x; its
// first build 15.4 ms), hourglass 9.8 -> 7.4 ms (2.6 -> 2.2 x); the
// document 0.38 x, the job 0.063 x and the index 0.031 x as before.
//
// With the card writer's pieces shared with the site's kept cards: medians
// of 5 alternating runs, load 8-11, CPU (BM_TextRowsFrame 3.5 / 4.0 ms):
// hourglass 2.26 -> 2.00 x, descendants 2.08 -> 2.10 x, the document
// 0.38 -> 0.28 x, the job 0.075 -> 0.072 x, the index 0.040 -> 0.030 x
// (unchanged code: noise).
//
// The index finding ids spelt as the vault numbers them by their number
// (no hashing, no id copies), then walking each map once with each node's
// work done a few nodes behind the walk, then the two maps on two threads.
// The steps alone (load 7-9, pairs of runs): 50 / 50 -> 29 / 31 ms, ->
// 21 / 23 ms, -> 12 / 16 ms. The index's CPU column now counts the calling
// thread only: read its wall time. Medians of 5 alternating runs, load
// 8-11, cores 0-1 shared with other programs (the read's wall 2.5-2.8 s
// against 1.4 s of CPU): the index 51.9 -> 17.1 ms wall (CPU 51.7 ->
// 15.1 ms) against BM_ReadFamilyTree's CPU 1,418 / 1,401 ms, 0.037 ->
// 0.012 x (each run 0.011-0.017 but one, 0.029, whose second thread was
// kept waiting: wall 45 ms, CPU 17 ms); CPU against CPU 0.036 -> 0.011 x.
// Against BM_TextRowsFrame (CPU): hourglass 1.95 -> 1.90 x, descendants
// 1.91 -> 1.62 x, the document 0.30 -> 0.31 x; the job 0.073 -> 0.056 x.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "benchmark_main.hpp"
#include "gui/background/tree_export.hpp"
#include "gui/views/tree/card.hpp"
#include "gui/views/tree/layout.hpp"
#include "gui/views/tree/model.hpp"
#include "load/vault_load.hpp"
#include "model/privacy.hpp"
#include "synthetic_vault.hpp"

namespace {

using namespace corvane;
using namespace corvane::ui;


const FamilyTree& tree() {
  static const FamilyTree& loaded = [&]() -> const FamilyTree& {
    start_offscreen_tree_platform();
    return bench::bench_tree(bench::kBenchPersons);
  }();
  return loaded;
}

const TreeGraphIndex& kept_index() {
  static const TreeGraphIndex index = TreeGraphIndex::build(tree());
  return index;
}

// The cards as the window keeps them beside the index: each made when a
// tree first shows its person, then copied.
const TreeCardTemplates& kept_cards() {
  static const TreeCardTemplates cards = TreeCardTemplates::on_first_use(tree(), kept_index());
  return cards;
}

TreeOptions hourglass_options() {
  TreeOptions o;
  o.depth = 12;
  o.show_relations = true;
  o.marker = TreeMarker::Descendants;
  return o;
}

// The person with the most descendants not above the drawing limit.
const std::string& busiest_drawable() {
  static const std::string id = [] {
    DescendantCounter counter(kept_index());
    std::string best;
    std::uint64_t most = 0;
    for (const auto& [pid, person] : tree().persons) {
      const std::uint64_t n = counter.count(pid);
      if (n <= kTreeMaxDescendants && (n > most || (n == most && pid < best))) {
        most = n;
        best = pid;
      }
    }
    return best;
  }();
  return id;
}

void BM_ReadFamilyTree(benchmark::State& state) {
  const std::filesystem::path vault = bench::bench_vault(bench::kBenchPersons);
  for (auto _ : state) {
    auto loaded = read_family_tree(vault);
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_ReadFamilyTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TreeGraphIndex(benchmark::State& state) {
  const FamilyTree& t = tree();
  for (auto _ : state) benchmark::DoNotOptimize(TreeGraphIndex::build(t));
}
BENCHMARK(BM_TreeGraphIndex)->Unit(benchmark::kMillisecond);

void BM_TreeModelHourglass(benchmark::State& state) {
  const FamilyTree& t = tree();
  const TreeGraphIndex& index = kept_index();
  const TreeOptions o = hourglass_options();
  std::size_t cards = 0;
  for (auto _ : state) {
    TreeModel m = build_tree_model(t, std::string("@I50000@"), o, &index, &kept_cards());
    cards = m.cards.size();
    benchmark::DoNotOptimize(m);
  }
  state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_TreeModelHourglass)->Unit(benchmark::kMillisecond);

void BM_TreeModelDescendants(benchmark::State& state) {
  const FamilyTree& t = tree();
  TreeOptions o;
  o.depth = 12;
  o.view = TreeView::Descendants;
  const std::string focus = busiest_drawable();
  std::size_t cards = 0;
  for (auto _ : state) {
    TreeModel m = build_tree_model(t, focus, o, &kept_index(), &kept_cards());
    cards = m.cards.size();
    benchmark::DoNotOptimize(m);
  }
  state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_TreeModelDescendants)->Unit(benchmark::kMillisecond);

// The same tree as the first after a graph change: every card made anew.
void BM_TreeModelDescendantsFirstBuild(benchmark::State& state) {
  const FamilyTree& t = tree();
  TreeOptions o;
  o.depth = 12;
  o.view = TreeView::Descendants;
  const std::string focus = busiest_drawable();
  for (auto _ : state) {
    const TreeCardTemplates fresh = TreeCardTemplates::on_first_use(t, kept_index());
    TreeModel m = build_tree_model(t, focus, o, &kept_index(), &fresh);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_TreeModelDescendantsFirstBuild)->Unit(benchmark::kMillisecond);

void BM_TreeSvgDocument(benchmark::State& state) {
  const TreeModel m =
      build_tree_model(tree(), std::string("@I50000@"), hourglass_options(), &kept_index(), &kept_cards());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string svg = render_tree_card_svg(m, {}, true, true);
    bytes = svg.size();
    benchmark::DoNotOptimize(svg);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TreeSvgDocument)->Unit(benchmark::kMillisecond);

void BM_TreeExportJob(benchmark::State& state) {
  static const SharedTree shared = std::make_shared<const FamilyTree>(tree());
  const std::filesystem::path target =
      std::filesystem::temp_directory_path() / ("corvane-tree-bench-" + std::to_string(::getpid()) + ".svg");
  for (auto _ : state) {
    TreeSvgExportJob job;
    job.target = target;
    job.options = hourglass_options();
    job.focus = "@I50000@";
    job.family = shared;
    job.reference_year = 2026;
    ExportOutcome outcome = run_tree_svg_export(std::move(job));
    if (!outcome.result) state.SkipWithError(outcome.result.error().c_str());
  }
  std::filesystem::remove(target);
}
BENCHMARK(BM_TreeExportJob)->Unit(benchmark::kMillisecond);

// The site's mini-trees of the 10,000-person vault's privacy view, as
// `corvane-vault-tool site` lays them out: every person's tree two
// generations each way over one drawn card set, lean, on one thread (the
// compose's layout half). And the drawn set itself, made once per export
// before the first page.
// With the steps packed (16 and 12 bytes a person, the children in one
// list, each family's sibling order once) and 12-byte marks, callgrind, one
// iteration: fresh 144.3 -> 142.0 M instructions, kept 133.3 -> 131.0 M;
// on 2 cores at load 10-12, medians of 5 alternating runs: fresh 35.5 ->
// 36.1 ms, kept 33.3 -> 24.2 ms (the fewer cache lines a tree reads show
// in the time more than in the count). BM_TreeDrawnSet crashed before a
// dropped set waited for its steps.
// With the couples' labels in one pool beside the packed steps and both
// passes' marks in one table (a person's two places in one cache line),
// one compose of corvane-site-bench under callgrind: the layout 129.2 ->
// 131.8 M instructions, its simulated first-level read misses 1.18 ->
// 0.88 M; kept, 2 cores at load 8, medians of 3, three alternating runs:
// 39.7 / 36.4 / 42.4 -> 31.5 / 39.1 / 28.9 ms (the machine's swings are
// as large as the change). A person's descent laid out once and moved
// from tree to tree would not give the same numbers: a slot is a running
// sum of float steps, and the sum from another start differs in most
// places (333 of 480 in a test of 40 starts, 12 steps each).
const FamilyTree& site_view() {
  static const SharedTree view = build_privacy_view(
      std::make_shared<const FamilyTree>(bench::bench_tree(10'000)), 2026);
  return *view;
}

void BM_TreeSiteLayouts(benchmark::State& state) {
  const FamilyTree& t = site_view();
  static const TreeGraphIndex index = TreeGraphIndex::build(t);
  static const TreeCardTemplates drawn = TreeCardTemplates::build_drawn(t, index);
  std::vector<const std::string*> focuses;
  for (const auto& [id, person] : t.persons) focuses.push_back(&id);
  static const ChosenFamilies none;
  std::size_t cards = 0;
  for (auto _ : state) {
    cards = 0;
    for (const std::string* focus : focuses) {
      LeanTreeCards lean;
      TreeModel m = layout_tree(t, *focus, 2, 2, false, 150, 48, false, none, nullptr, &index, &drawn, &lean);
      cards += lean.keys.size();
      benchmark::DoNotOptimize(m);
    }
  }
  state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_TreeSiteLayouts)->Unit(benchmark::kMillisecond);

// The same into one result kept from tree to tree (layout_lean_tree).
void BM_TreeSiteLayoutsKept(benchmark::State& state) {
  const FamilyTree& t = site_view();
  static const TreeGraphIndex index = TreeGraphIndex::build(t);
  static const TreeCardTemplates drawn = TreeCardTemplates::build_drawn(t, index);
  std::vector<const std::string*> focuses;
  for (const auto& [id, person] : t.persons) focuses.push_back(&id);
  LeanTreeLayout kept;
  std::size_t cards = 0;
  for (auto _ : state) {
    cards = 0;
    for (const std::string* focus : focuses) {
      layout_lean_tree(kept, t, *focus, 2, 2, false, 150, 48, index, drawn);
      cards += kept.cards.keys.size();
      benchmark::DoNotOptimize(kept);
    }
  }
  state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_TreeSiteLayoutsKept)->Unit(benchmark::kMillisecond);

void BM_TreeDrawnSet(benchmark::State& state) {
  const FamilyTree& t = site_view();
  static const TreeGraphIndex index = TreeGraphIndex::build(t);
  for (auto _ : state) benchmark::DoNotOptimize(TreeCardTemplates::build_drawn(t, index));
}
BENCHMARK(BM_TreeDrawnSet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Only the yardstick of the shell frames' file runs beside the tree's.
  std::vector<char*> args(argv, argv + argc);
  static char filter[] = "--benchmark_filter=BM_TextRowsFrame|BM_ReadFamilyTree|BM_Tree.*";
  bool filtered = false;
  for (char* a : args) filtered = filtered || std::string_view(a).starts_with("--benchmark_filter");
  if (!filtered) args.push_back(filter);
  return corvane::bench::run_benchmarks(static_cast<int>(args.size()), args.data());
}
