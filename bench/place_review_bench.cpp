// The place review and merge on the 50,000-person synthetic vault with
// 20,000 place notes (run on two cores with taskset). Goals:
// - BM_ReviewOpen (what opening the review does on the GUI thread: the
//   place notes read, the shared copy and the index copy for the build)
//   <= 1.2 x BM_LoadPlaceIndex;
// - BM_ReviewCardsFrame (a whole 1280 x 800 window on the Cards step while
//   "ow" is typed into the same-as search) <= 1.5 x BM_TextRowsFrame;
// - BM_OpenPlaceById and BM_SavePlace (the place editor opened on a note by
//   its id, and that note saved with one changed field, on the GUI thread)
//   each <= 2 x BM_TextRowsFrame;
// - BM_MergeThousandRefs and BM_UndoThousandRefs (a merge that moves 1,000
//   references through the one place writer, and its undo) each
//   <= 1 x BM_ReadFamilyTree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "benchmark_main.hpp"
#include "config/panel_layout.hpp"
#include "gui/app/app.hpp"
#include "gui/app/place_review.hpp"
#include "gui/app/revision.hpp"
#include "gui/app/workspace.hpp"
#include "gui/background/place_review_jobs.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/handlers/map.hpp"
#include "gui/handlers/place_review.hpp"
#include "gui/handlers/place_writes.hpp"
#include "gui/shell/frame/frame.hpp"
#include "load/id_numbers.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "places/merge.hpp"
#include "places/place_notes_scan.hpp"
#include "places/place_walk.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"
#include "tk/widgets.hpp"
#include "vault/journal.hpp"

namespace {

using namespace corvane;
namespace fs = std::filesystem;

constexpr std::size_t kReviewPlaces = 20'000;

const fs::path& review_vault() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / fmt::format("corvane-bench-review-{}-{}", bench::kBenchPersons, kReviewPlaces);
    if (!fs::exists(f / "Places")) {
      fs::remove_all(f);
      std::string error = bench::write_synthetic_vault(
          f, bench::SyntheticVaultShape{.persons = bench::kBenchPersons, .seed = 42, .places = kReviewPlaces});
      if (!error.empty()) fmt::print(stderr, "generating {}: {}\n", f.string(), error);
    }
    return f;
  }();
  return folder;
}

ui::App& review_app() {
  static ui::App* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::init_platform(true);
    auto* a = new ui::App;
    ui::VaultWorkspace ws;
    ws.vault_root = review_vault();
    auto tree = read_family_tree(review_vault());
    if (!tree) std::abort();
    ws.tree = std::make_shared<const FamilyTree>(std::move(*tree));
    ws.place_index = std::make_shared<const Gazetteer>(load_place_index(review_vault()));
    ws.data_revision = ui::next_revision();
    ws.panel_layout = default_panel_layout();
    a->phase = ui::Ready{std::move(ws)};
    a->autocommit = false;
    // The generator's place notes are not in the writer's form: the first
    // persist would render all 20,000, and an exact undo put them all back.
    ui::persist_place_index(*a, *PassLock::take(review_vault()));
    // The lists and the place state the window builds when the vault opens,
    // so that the first save measured is not the first build.
    a->rebuild_derived_lists();
    a->rebuild_place_state();
    return a;
  }();
  return *app;
}

void BM_ReadFamilyTree(benchmark::State& state) {
  for (auto _ : state) {
    auto loaded = read_family_tree(review_vault());
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_ReadFamilyTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadPlaceIndex(benchmark::State& state) {
  for (auto _ : state) {
    Gazetteer g = load_place_index(review_vault());
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_LoadPlaceIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReviewOpen(benchmark::State& state) {
  ui::App& app = review_app();
  for (auto _ : state) {
    app.workspace()->overlay.reset();
    tk::Task task = ui::open_place_review(app);  // the build is started, not run
    benchmark::DoNotOptimize(task);
  }
  app.workspace()->overlay.reset();
}
BENCHMARK(BM_ReviewOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReviewCardsFrame(benchmark::State& state) {
  ui::App& app = review_app();
  auto review = std::make_shared<ui::PlaceReviewState>();
  for (PlaceNote& note : read_place_notes(review_vault())) {
    std::string id = note.id;
    review->place_notes.emplace(std::move(id), std::move(note));
  }
  review->review = ui::review_build_job(*app.workspace()->tree, *app.workspace()->place_index);
  if (review->review.cards.empty()) {
    // The synthetic places all have positions: a card of one of them.
    Card card;
    card.place = Unplaced{review->place_notes.begin()->first, review->place_notes.begin()->second.name, "", 3};
    card.stored = std::pair{50.0, 20.0};
    review->review.cards.push_back(card);
  }
  review->step = ui::ReviewStep::Cards;
  // As the same-as toggle leaves it.
  review->same_as_index =
      std::make_shared<const std::vector<ui::SameAsEntry>>(ui::build_same_as_index(review->place_notes));
  const ui::Overlay overlay = ui::PlaceReviewOverlay{review};
  std::vector<PanelSlot> panels;
  const tk::Size window{1280, 800};
  tk::UserInterface user(window);
  tk::Surface surface(window);
  const tk::Theme theme = tk::Theme::light();
  bool typed = false;
  for (auto _ : state) {
    typed = !typed;
    review->same_as_filter = typed ? "ow" : "o";
    ui::ShellFrameInput in;
    in.content = tk::element(tk::column({}));
    in.panels = &panels;
    in.family = app.workspace()->tree.get();
    in.overlay = &overlay;
    user.rebuild(ui::shell_frame_view(std::move(in)));
    tk::DrawList list;
    user.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}
BENCHMARK(BM_ReviewCardsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPlaceById(benchmark::State& state) {
  ui::App& app = review_app();
  bool flip = false;
  for (auto _ : state) {
    ui::open_place_editor_by_id(app, (flip = !flip) ? "L1234" : "L4321");
    benchmark::DoNotOptimize(app.workspace()->places_panel.editor.record_name);
  }
  if (!app.workspace()->places_panel.editor.record_id) state.SkipWithError("no such place");
}
BENCHMARK(BM_OpenPlaceById)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SavePlace(benchmark::State& state) {
  ui::App& app = review_app();
  ui::PlaceEditorState& e = app.workspace()->places_panel.editor;
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    ui::open_place_editor_by_id(app, "L2345");
    e.editing = true;
    e.county_input = (flip = !flip) ? "powiat A" : "powiat B";
    const std::string name = e.record_name.value_or("");
    state.ResumeTiming();
    tk::Task task = app.update(ui::m::MapSavePlaceDetails{name});
    benchmark::DoNotOptimize(task);
  }
  if (!e.record_id) state.SkipWithError("no such place");
}
BENCHMARK(BM_SavePlace)->Unit(benchmark::kMillisecond)->UseRealTime();

// The index's notes persisted with nothing to change: the share of a merge
// that every place change pays.
void BM_PersistUnchangedIndex(benchmark::State& state) {
  ui::App& app = review_app();
  for (auto _ : state) ui::persist_place_index(app, *PassLock::take(app.workspace()->vault_root));
}
BENCHMARK(BM_PersistUnchangedIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// L1 keeps; the places after it are absorbed until 1,000 references move.
struct ThousandMerge {
  PlaceMergePlan plan;
  ui::place_writes::Restore undo;
  std::size_t moved = 0;
};

ThousandMerge thousand_merge(ui::App& app) {
  const FamilyTree& tree = *app.workspace()->tree;
  std::vector<PlaceNote> notes = read_place_notes(review_vault());
  std::sort(notes.begin(), notes.end(), [](const PlaceNote& a, const PlaceNote& b) {
    return parse_id_number('L', a.id).value_or(0) < parse_id_number('L', b.id).value_or(0);
  });
  // Linked references per place, counted once; the absorbed places are
  // taken in id order until they hold 1,000.
  std::map<std::string, std::size_t> linked;
  walk_place_refs_in_id_order(
      tree,
      [&](const Person&, PlaceRefSlot, const PlaceRef& ref) {
        if (ref.id) ++linked[ref.id->value];
      },
      [&](const Family&, PlaceRefSlot, const Event& event) {
        if (event.place && event.place->id) ++linked[event.place->id->value];
      });
  ThousandMerge out;
  std::vector<std::string> absorbed;
  std::vector<PlaceNote> group{notes.front()};
  std::size_t held = 0;
  for (std::size_t i = 1; i < notes.size() && held < 1000; ++i) {
    absorbed.push_back(notes[i].id);
    group.push_back(notes[i]);
    held += linked[notes[i].id];
  }
  out.plan = plan_place_merge(tree, group, notes.front().id, absorbed);
  out.moved = out.plan.sites.size();
  ui::review_history::Changed undo = ui::review_merge_undo(out.plan, tree, group);
  out.undo = ui::place_writes::Restore{undo.notes, undo.links, {}};
  return out;
}

void BM_MergeThousandRefs(benchmark::State& state) {
  ui::App& app = review_app();
  for (auto _ : state) {
    state.PauseTiming();
    ThousandMerge merge = thousand_merge(app);
    state.counters["moved"] = static_cast<double>(merge.moved);
    state.ResumeTiming();
    auto outcome = ui::apply_place_writes(app, ui::place_writes::Merge{{merge.plan}}, std::nullopt);
    state.PauseTiming();
    auto* written = std::get_if<ui::place_write_outcome::Written>(&outcome);
    if (!written) state.SkipWithError("merge failed");
    merge.undo.exact = written ? written->before : std::vector<NoteWriteJournal::Kept>{};
    ui::apply_place_writes(app, std::move(merge.undo), std::nullopt);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MergeThousandRefs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UndoThousandRefs(benchmark::State& state) {
  ui::App& app = review_app();
  for (auto _ : state) {
    state.PauseTiming();
    ThousandMerge merge = thousand_merge(app);
    auto outcome = ui::apply_place_writes(app, ui::place_writes::Merge{{merge.plan}}, std::nullopt);
    auto* written = std::get_if<ui::place_write_outcome::Written>(&outcome);
    if (!written) state.SkipWithError("merge failed");
    merge.undo.exact = written ? written->before : std::vector<NoteWriteJournal::Kept>{};
    state.ResumeTiming();
    auto undone = ui::apply_place_writes(app, std::move(merge.undo), std::nullopt);
    benchmark::DoNotOptimize(undone);
  }
}
BENCHMARK(BM_UndoThousandRefs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static char filter[] = "--benchmark_filter=BM_TextRowsFrame|BM_ReadFamilyTree|BM_LoadPlaceIndex|BM_Review.*|BM_OpenPlaceById|BM_SavePlace|BM_PersistUnchangedIndex|BM_.*ThousandRefs";
  bool filtered = false;
  for (char* a : args) filtered = filtered || std::string_view(a).starts_with("--benchmark_filter");
  if (!filtered) args.push_back(filter);
  return corvane::bench::run_benchmarks(static_cast<int>(args.size()), args.data());
}
