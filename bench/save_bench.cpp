// One person save as the window makes it: a birth note typed, Save, the
// note-writing job run inline, SaveDone applied through App::update (the
// derived lists rebuilt as the dispatcher does), on synthetic vaults of
// 5,000 and 50,000 persons; beside the same note written once by the batch
// writer. Notes go to a scratch folder and are flushed as the window does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "edit/draft.hpp"
#include "edit/family_numbers.hpp"
#include "edit/note_writes.hpp"
#include "edit/save_plan.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/app/ui_msg.hpp"
#include "note_stem.hpp"
#include "notes/note_paths.hpp"
#include "notes/relations.hpp"
#include "notes/title.hpp"
#include "product_profile.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "vault/write_registry.hpp"

namespace {

using namespace corvane;
namespace fs = std::filesystem;

fs::path save_bench_folder(std::size_t persons) {
  fs::path root = fs::temp_directory_path() / fmt::format("corvane-save-bench-{}-{}", persons, ::getpid());
  fs::remove_all(root);
  fs::create_directories(root / "Persons");
  return root;
}

// Runs the task's jobs on this thread and dispatches what they answer.
void run_inline(ui::App& app, tk::Task task) {
  for (tk::task::Action& action : task.actions()) {
    auto* job = std::get_if<tk::task::Job>(&action);
    if (!job) continue;
    tk::Message answer = job->run();
    if (const ui::Message* mine = ui::message_of(answer)) run_inline(app, app.update(*mine));
  }
}

struct SaveBenchVault {
  ui::App app;
  std::string person;
  fs::path root;

  explicit SaveBenchVault(std::size_t persons) : root(save_bench_folder(persons)) {
    app.profile = desktop::product_profile();
    ui::VaultWorkspace ws;
    ws.vault_root = root;
    ws.tree = std::make_shared<const FamilyTree>(bench::synthetic_family_tree({.persons = persons}));
    ws.data_revision = ui::next_revision();
    person = ws.tree->persons.begin()->first;
    ws.selected_person = person;
    app.phase = ui::Ready{std::move(ws)};
    app.autocommit = false;
    // The lists derived at the open, as the window has them before any save.
    app.update(ui::m::StatusTick{});
  }
  ~SaveBenchVault() { fs::remove_all(root); }
};

// Each iteration: Edit, the message `edit` gives for the iteration's number,
// Save, its job and SaveDone.
template <class Edit>
void person_save_iterations(benchmark::State& state, Edit edit) {
  SaveBenchVault v(static_cast<std::size_t>(state.range(0)));
  std::uint64_t n = 0;
  for (auto _ : state) {
    v.app.workspace()->selected_person = v.person;
    run_inline(v.app, v.app.update(ui::m::BeginEdit{}));
    run_inline(v.app, v.app.update(edit(++n)));
    run_inline(v.app, v.app.update(ui::m::Save{}));
  }
  if (v.app.workspace()->edited_person) state.SkipWithError("the save did not finish");
}

void BM_PersonSaveFromSaveToSaveDone(benchmark::State& state) {
  person_save_iterations(state, [](std::uint64_t n) { return ui::Message(ui::m::EditBirthNote{fmt::format("note {}", n)}); });
}
BENCHMARK(BM_PersonSaveFromSaveToSaveDone)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// A save that moves titles: the given name typed in turns, so the person's
// title and those of the namesakes change and the relatives' notes are
// written again with the new link.
void BM_PersonRenameFromSaveToSaveDone(benchmark::State& state) {
  person_save_iterations(state, [](std::uint64_t n) {
    return ui::Message(ui::m::EditGiven{n % 2 ? "Bartłomiej" : "Bartosz"});
  });
}
BENCHMARK(BM_PersonRenameFromSaveToSaveDone)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// A save that makes a family: each iteration a new spouse added to another
// person (persons half the vault apart, never a couple yet), so every save
// draws a new family id and writes both partners' notes.
void BM_PersonSaveMakingAFamily(benchmark::State& state) {
  SaveBenchVault v(static_cast<std::size_t>(state.range(0)));
  std::vector<std::string> ids;
  for (const auto& [id, person] : v.app.workspace()->tree->persons) ids.push_back(id);
  std::ranges::sort(ids);
  const std::size_t half = ids.size() / 2;
  const std::size_t families = v.app.workspace()->tree->families.size();
  std::size_t n = 0;
  for (auto _ : state) {
    v.app.workspace()->selected_person = ids[n % half];
    run_inline(v.app, v.app.update(ui::m::BeginEdit{}));
    run_inline(v.app, v.app.update(ui::Message(ui::m::EditPersonSpouseAdd{ids[half + n % half]})));
    run_inline(v.app, v.app.update(ui::m::Save{}));
    ++n;
  }
  if (v.app.workspace()->edited_person) state.SkipWithError("the save did not finish");
  if (v.app.workspace()->tree->families.size() != families + n) state.SkipWithError("a save made no family");
}
BENCHMARK(BM_PersonSaveMakingAFamily)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The planner's part of that save at the window's graph: the spouse added
// to one person's draft, the plan made; the family's id found by the walk
// over every family (0) or from the graph's kept numbers (1).
void BM_PlanMakingAFamily(benchmark::State& state) {
  const FamilyTree tree = bench::synthetic_family_tree({.persons = 50'000});
  std::vector<std::string> ids;
  for (const auto& [id, person] : tree.persons) ids.push_back(id);
  std::ranges::sort(ids);
  const FamilyNumberIndex numbers(tree);
  std::size_t n = 0;
  for (auto _ : state) {
    const Person& person = tree.persons.at(ids[n % 1000]);
    UnionDraft spouse;
    spouse.partner = ids[25'000 + n % 1000];
    spouse.is_new = true;
    ++n;
    std::optional<FamilyNumberScope> scope;
    if (state.range(0) == 1) scope.emplace(tree, numbers);
    EditPlan plan = plan_person_save(tree, person, {}, {spouse}, {}, {});
    if (plan.families.empty()) state.SkipWithError("no family made");
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_PlanMakingAFamily)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The reference: the same person's note written once by the batch writer.
void BM_PersonNoteWrittenOnce(benchmark::State& state) {
  const std::size_t persons = static_cast<std::size_t>(state.range(0));
  const fs::path root = save_bench_folder(persons);
  const FamilyTree tree = bench::synthetic_family_tree({.persons = persons});
  const std::string id = tree.persons.begin()->first;
  const SourceLinkNames links = source_link_names(tree);
  PreparedPersonNote note{tree.persons.at(id), note_stem_from_id(id), {}, person_note_rel_path(tree, id),
                          LoadedNoteState::unchecked()};
  note.relations = person_relations_for_note(note.person, tree.families, tree.note_titles, links);
  std::uint64_t n = 0;
  for (auto _ : state) {
    if (!note.person.birth) note.person.birth.emplace();
    note.person.birth->texts_mut().note = fmt::format("note {}", ++n);
    VaultWriteSession session = begin_vault_write(root);
    benchmark::DoNotOptimize(write_note_batch_persons(session, {note}, links));
    end_vault_write(std::move(session));
  }
  fs::remove_all(root);
}
BENCHMARK(BM_PersonNoteWrittenOnce)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  tk::init_platform(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
