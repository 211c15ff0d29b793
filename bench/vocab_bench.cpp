// Renaming a vocabulary term on the 50,000-person synthetic vault with a
// custom event kind on 5,000 persons' events, beside the vault's load and
// the batch writer (run on two cores with taskset). Goals:
// - BM_VocabRenameGui (VocabRenameConfirmed through App::update, with the
//   derived lists' rebuild that follows; the job not run) <= 0.3 x
//   BM_ReadFamilyTree;
// - BM_VocabRenameJob (history off) <= 1.5 x BM_WriteNoteBatchPersons
//   writing the same 5,000 notes unchanged;
// - BM_WriteNoteBatchPersonsOverCommentedNotes: the same with every file
//   laid out by another editor, which the writer keeps;
// - BM_DerivedListsAfterAGraphChange: the share of the first that any
//   graph change costs;
// - BM_VocabCardFrame (a 1280 x 800 frame of the card on Events) <= 1 x
//   the toolkit's text-rows frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "edit/note_writes.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/background/deletion_job.hpp"
#include "gui/background/vocab_rename_job.hpp"
#include "gui/vocab/vocabulary_card.hpp"
#include "load/vault_load.hpp"
#include "notes/note_paths.hpp"
#include "notes/relations.hpp"
#include "notes/title.hpp"
#include "notes/titles.hpp"
#include "product_profile.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"
#include "vault/write_registry.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

constexpr std::size_t kRenamed = 5'000;

// The synthetic tree with the own kind "Fair" on the first event of every
// tenth person and of every tenth family.
FamilyTree fair_tree() {
  FamilyTree tree = bench::synthetic_family_tree({.persons = bench::kBenchPersons, .seed = 42});
  std::size_t n = 0, marked = 0;
  for (auto& [id, person] : tree.persons) {
    if (person.events.empty() || marked == kRenamed || n++ % 4 != 0) continue;
    person.events[0].kind = EventKind::Other;
    person.events[0].event_type = "Fair";
    ++marked;
  }
  n = 0;
  for (auto& [id, family] : tree.families)
    if (n++ % 10 == 0 && !family.events.empty()) {
      family.events[0].kind = EventKind::Other;
      family.events[0].event_type = "Fair";
    }
  return tree;
}

fs::path vocab_bench_folder() {
  fs::path root = fs::temp_directory_path() / fmt::format("corvane-vocab-bench-{}", ::getpid());
  fs::remove_all(root);
  fs::create_directories(root / "Persons");
  return root;
}

// The App with the tree open at `root` and `kinds` as its own event kinds,
// its derived lists built as after the open.
void open_fair_vault(ui::App& app, const fs::path& root, std::vector<NameEntry> kinds) {
  app.profile = desktop::product_profile();
  app.autocommit = false;
  ui::VaultWorkspace ws;
  ws.vault_root = root;
  ws.tree = std::make_shared<const FamilyTree>(fair_tree());
  ws.vocabulary.event_kind = std::move(kinds);
  ws.data_revision = ui::next_revision();
  app.phase = ui::Ready{std::move(ws)};
  app.update(ui::m::StatusTick{});
}

void BM_ReadFamilyTree(benchmark::State& state) {
  const fs::path vault = bench::bench_vault(bench::kBenchPersons);
  for (auto _ : state) {
    auto loaded = read_family_tree(vault);
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_ReadFamilyTree)->Unit(benchmark::kMillisecond);

void BM_VocabRenameGui(benchmark::State& state) {
  const fs::path root = vocab_bench_folder();
  ui::App app;
  open_fair_vault(app, root, {{"Fair"}});
  bool fair = true;
  for (auto _ : state) {
    const char* from = fair ? "Fair" : "Feast";
    const char* to = fair ? "Feast" : "Fair";
    fair = !fair;
    // The job's task is dropped unrun: only the GUI thread's part counts.
    benchmark::DoNotOptimize(app.update(ui::m::VocabRenameConfirmed{ui::VocabList::Events, from, to, root}));
  }
  if (app.workspace()->vocabulary.event_kind.size() != 1) state.SkipWithError("the rename did not apply");
  fs::remove_all(root);
}
BENCHMARK(BM_VocabRenameGui)->Unit(benchmark::kMillisecond);

// The part of the above that any graph change costs: a fresh data revision
// and the derived lists rebuilt after the message.
void BM_DerivedListsAfterAGraphChange(benchmark::State& state) {
  ui::App app;
  open_fair_vault(app, "/bench/vault", {});
  for (auto _ : state) {
    app.tree_mut();
    benchmark::DoNotOptimize(app.update(ui::m::StatusTick{}));
  }
}
BENCHMARK(BM_DerivedListsAfterAGraphChange)->Unit(benchmark::kMillisecond);

// The 5,000 persons' notes as the rename writes them, each written once.
struct RenameNotes {
  fs::path root = vocab_bench_folder();
  FamilyTree tree = fair_tree();
  SourceLinkNames links = source_link_names(tree);
  std::vector<PreparedPersonNote> notes;
  RenameNotes() {
    std::vector<Person> changed;
    for (const auto& [id, person] : tree.persons)
      if (!person.events.empty() && person.events[0].event_type == std::optional<std::string>("Fair")) changed.push_back(person);
    notes = ui::collect_person_note_writes(changed, tree, assign_person_note_titles(tree.persons), links);
    for (PreparedPersonNote& note : notes) note.loaded = LoadedNoteState::unchecked();
    VaultWriteSession session = begin_vault_write(root);
    write_note_batch_persons(session, notes, links);
    end_vault_write(std::move(session));
  }
  ~RenameNotes() { fs::remove_all(root); }
};

void BM_WriteNoteBatchPersons(benchmark::State& state) {
  RenameNotes v;
  for (auto _ : state) {
    VaultWriteSession session = begin_vault_write(v.root);
    benchmark::DoNotOptimize(write_note_batch_persons(session, v.notes, v.links));
    end_vault_write(std::move(session));
  }
  state.counters["notes"] = static_cast<double>(v.notes.size());
}
BENCHMARK(BM_WriteNoteBatchPersons)->Unit(benchmark::kMillisecond);

// The same 5,000 notes unchanged, each file as an editor left it: a comment
// on its first line, so every write lays the note over that layout and
// finds nothing to write. Against BM_WriteNoteBatchPersons, the layout's
// own cost.
void BM_WriteNoteBatchPersonsOverCommentedNotes(benchmark::State& state) {
  RenameNotes v;
  std::vector<std::pair<fs::path, std::string>> commented;
  for (const PreparedPersonNote& note : v.notes) {
    const fs::path path = v.root / fs::path(note.rel_path);
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t eol = text.find('\n', 4);
    if (eol == std::string::npos) continue;
    text.insert(eol, "  # checked by hand");
    commented.emplace_back(path, std::move(text));
  }
  for (const auto& [path, text] : commented) std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  for (auto _ : state) {
    VaultWriteSession session = begin_vault_write(v.root);
    benchmark::DoNotOptimize(write_note_batch_persons(session, v.notes, v.links));
    end_vault_write(std::move(session));
  }
  state.counters["notes"] = static_cast<double>(v.notes.size());
}
BENCHMARK(BM_WriteNoteBatchPersonsOverCommentedNotes)->Unit(benchmark::kMillisecond);

void BM_VocabRenameJob(benchmark::State& state) {
  RenameNotes v;
  for (auto _ : state) {
    ui::VocabRenameInput input{begin_vault_write(v.root), v.root, "Kind renamed", v.notes, {}, v.links, false, {}};
    ui::VocabRenameOutcome done = ui::vocab_rename_job(std::move(input));
    if (!done.failures.empty()) state.SkipWithError(done.failures.front().message.c_str());
  }
  state.counters["notes"] = static_cast<double>(v.notes.size());
}
BENCHMARK(BM_VocabRenameJob)->Unit(benchmark::kMillisecond);

void BM_VocabCardFrame(benchmark::State& state) {
  ui::App app;
  open_fair_vault(app, "/bench/vault", {{"Fair"}, {"Wake"}});
  const tk::Size window{1280, 800};
  tk::UserInterface user(window);
  tk::Surface surface(window);
  const tk::Theme theme = tk::Theme::light();
  for (auto _ : state) {
    user.rebuild(ui::vocabulary_editor_view(app));
    tk::DrawList list;
    user.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}
BENCHMARK(BM_VocabCardFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  tk::init_platform(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
