// Whole-window frames of the person edit form on the 50,000-person
// synthetic vault (run them beside BM_TextRowsFrame of the same binary, on
// two cores with taskset): a key typed in Given name with every section
// open, through App::update, then the view built, laid out, drawn and
// painted at 1280 x 800; on a typical synthetic person and on a rich one
// (40 citations, 20 photos, a 5 KB note).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "config/panel_layout.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"

namespace {

namespace fs = std::filesystem;

constexpr tk::Size kEditFormWindow{1280, 800};
constexpr const char* kRichEditedId = "@RICHEDIT@";

// The static initialiser runs on the first call only, so the 20 files are written once per process
// and later calls just return the path. Nothing here removes the folder; a later run opens the
// same names with "wb" and overwrites them.
fs::path edit_form_bench_vault() {
  static const fs::path root = [] {
    fs::path r = fs::temp_directory_path() / "corvane-edit-form-bench";
    fs::create_directories(r / "photos");
    // The names p0.pdf to p19.pdf must match the media paths that rich_edited_person lists
    // relative to the vault root.
    for (int i = 0; i < 20; ++i) {
      std::FILE* f = std::fopen((r / "photos" / ("p" + std::to_string(i) + ".pdf")).c_str(), "wb");
      std::fputs("%PDF", f);
      std::fclose(f);
    }
    return r;
  }();
  return root;
}

corvane::Person rich_edited_person() {
  using namespace corvane;
  Person rich;
  rich.id = kRichEditedId;
  rich.name.given = "Rich";
  rich.name.surname = "Person";
  // Birth and death are set before the citation loop, which reaches through both to their sources.
  rich.birth = Event{};
  rich.birth->date = "1850-03-12";
  rich.death = Event{};
  rich.death->date = "ABT 1920";
  // The remainder deals the citations out in turn: 0, 3 up to 39 go to the birth (14), 1, 4 up to
  // 37 to the death (13), and 2, 5 up to 38 to the person (13).
  for (int i = 0; i < 40; ++i) {
    SourceCitation c;
    c.target = std::string("Register " + std::to_string(i));
    c.page = std::to_string(i);
    (i % 3 == 0 ? rich.birth->sources : i % 3 == 1 ? rich.death->sources : rich.sources).push_back(std::move(c));
  }
  for (int i = 0; i < 20; ++i) rich.media.push_back("photos/p" + std::to_string(i) + ".pdf");
  // Each line is 57 bytes, so the loop stops after 88 of them, at 5,016 bytes.
  std::string note;
  while (note.size() < 5'000) note += "A line of the note about this person's life and sources.\n";
  rich.notes = std::move(note);
  return rich;
}

corvane::ui::App edit_form_bench_app(bool rich) {
  using namespace corvane;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The comma expression starts the platform once per process, after the variable above is set;
  // setenv's 0 keeps a value that is already in the environment.
  static const bool platform = (tk::init_platform(true), true);
  (void)platform;
  ui::App app;
  ui::VaultWorkspace ws;
  ws.vault_root = edit_form_bench_vault();
  FamilyTree tree = bench::synthetic_family_tree({.persons = bench::kBenchPersons});
  // Added whichever person is shown, so both benches run on a vault of the same size.
  tree.persons[kRichEditedId] = rich_edited_person();
  // Becomes the first person who is both a child and a spouse in some family, or stays empty if
  // there is none. The id is copied because the tree is moved away below.
  std::string typical;
  for (const auto& [id, p] : tree.persons)
    if (id != kRichEditedId && !p.families_as_child.empty() && !p.families_as_spouse.empty()) {
      typical = id;
      break;
    }
  ws.tree = std::make_shared<const FamilyTree>(std::move(tree));
  ws.data_revision = ui::next_revision();
  ws.panel_layout = default_panel_layout();
  for (PanelSlot& slot : ws.panel_layout)
    if (slot.kind == static_cast<std::uint8_t>(ui::PanelId::Inspector)) slot.open = true;
  ws.selected_person = rich ? std::string(kRichEditedId) : typical;
  // ws is moved from here, so later steps go through app.workspace(), and the list rebuild has to
  // follow this line.
  app.phase = ui::Ready{std::move(ws)};
  app.open_panel_kinds.insert(ui::PanelId::Inspector);
  app.rebuild_derived_lists();
  app.derived_lists_revision = app.workspace()->data_revision;
  app.update(ui::m::BeginEdit{});
  app.update(ui::m::EditSetAllSections{true});
  return app;
}

void edit_form_frames(benchmark::State& state, bool rich) {
  corvane::ui::App app = edit_form_bench_app(rich);
  tk::UserInterface ui(kEditFormWindow);
  tk::Surface surface(kEditFormWindow);
  const tk::Theme theme = app.theme();
  std::string given = "Rich";
  for (auto _ : state) {
    // The name differs in every frame: "Richx" first, growing to 13 letters in the ninth, then "R"
    // in the tenth, and from there a cycle of 13 lengths.
    given = given.size() > 12 ? "R" : given + "x";
    benchmark::DoNotOptimize(app.update(corvane::ui::m::EditGiven{given}));
    ui.rebuild(app.view());
    tk::DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}

void BM_EditFormTypingTypicalPersonFrame(benchmark::State& state) { edit_form_frames(state, false); }
void BM_EditFormTypingRichPersonFrame(benchmark::State& state) { edit_form_frames(state, true); }
BENCHMARK(BM_EditFormTypingTypicalPersonFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditFormTypingRichPersonFrame)->Unit(benchmark::kMillisecond);

}  // namespace
