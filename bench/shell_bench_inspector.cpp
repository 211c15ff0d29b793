// Whole-window frames with the side panel's inspector on the 50,000-person
// synthetic vault (run them beside BM_TextRowsFrame of the same binary, on
// two cores with taskset): on one rich person (300 events, 200 events of
// others naming them, 100 relations each way, 60 media files, 20 unions
// and a 40 KB note) and on a typical synthetic person.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/panel_layout.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/state/back_references.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"

namespace {

namespace fs = std::filesystem;

constexpr tk::Size kInspectorWindow{1280, 800};
constexpr const char* kRichId = "@RICH@";

// A 4 × 6 picture.
constexpr std::string_view kInspectorPng{
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x06\x08\x02"
    "\x00\x00\x00\x6b\x5b\xa8\x22\x00\x00\x00\x10\x49\x44\x41\x54\x78\xda\x63\xd8\x52\x11\x05\x47\x0c\x94\x72"
    "\x00\x9a\xf9\x24\x91\xf5\x22\x9e\x01\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    73};

// The variable is set before init_platform, which reads its platform choice at start; the static
// keeps this to one start per process, however many benches call it.
void inspector_bench_platform() {
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::init_platform(true);
    return true;
  }();
  (void)ready;
}

// Built on the first call and shared by both benches; the folder stays on disk, and a later run
// overwrites its files.
fs::path inspector_bench_vault() {
  static const fs::path root = [] {
    fs::path r = fs::temp_directory_path() / "corvane-inspector-bench";
    fs::create_directories(r / "media");
    // The remainder gives 20 files of each extension: m0.png, m1.pdf, m2.txt, m3.png and so on.
    // add_rich_person repeats the same rule for its media paths, so the two must change together.
    for (int i = 0; i < 60; ++i) {
      const char* ext = i % 3 == 0 ? ".png" : (i % 3 == 1 ? ".pdf" : ".txt");
      std::FILE* f = std::fopen((r / "media" / ("m" + std::to_string(i) + ext)).c_str(), "wb");
      // The picture's bytes contain zeros, so its length comes from the view and not from a
      // terminator; the other files hold a single byte.
      const std::string_view bytes = i % 3 == 0 ? kInspectorPng : std::string_view("x");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return r;
  }();
  return root;
}

// Needs a tree of at least 320 persons, since the fixed offsets below index up to others[319]. The
// ids are gathered before the rich person is inserted, so she is never among them.
void add_rich_person(corvane::FamilyTree& tree) {
  using namespace corvane;
  std::vector<std::string> others;
  for (const auto& [id, p] : tree.persons) {
    others.push_back(id);
    if (others.size() == 400) break;
  }
  Person rich;
  rich.id = kRichId;
  rich.name.given = "Rich";
  rich.name.surname = "Person";
  for (int i = 0; i < 300; ++i) {
    Event e;
    // Runs through the values 0 to 32; with 300 events, 0, 1 and 2 come up ten times and the rest
    // nine.
    e.kind = static_cast<EventKind>(i % 33);
    e.date = std::to_string(1800 + i % 150);
    e.place = PlaceRef{std::nullopt, "Place " + std::to_string(i)};
    // With 400 ids the remainder is i itself, so each of the 300 events names a different person.
    e.participants = {others[i % others.size()]};
    rich.events.push_back(std::move(e));
  }
  // The opposite direction: the events belong to the first 200 others and name the rich person as
  // participant.
  for (int i = 0; i < 200; ++i) {
    Event e;
    e.kind = EventKind::Baptism;
    e.date = std::to_string(1850 + i % 50);
    e.participants = {kRichId};
    tree.persons.at(others[i]).events.push_back(std::move(e));
  }
  for (int i = 0; i < 100; ++i) {
    rich.relations.push_back(Relation{"godparent", others[i], std::nullopt});
    // The offset of 100 keeps the two directions on different people: she points to others 0 to
    // 99, while others 100 to 199 point to her.
    tree.persons.at(others[100 + i]).relations.push_back(Relation{"witness", kRichId, std::nullopt});
  }
  for (int i = 0; i < 60; ++i) {
    const char* ext = i % 3 == 0 ? ".png" : (i % 3 == 1 ? ".pdf" : ".txt");
    rich.media.push_back("media/m" + std::to_string(i) + ext);
  }
  // Partners come from others 200 to 219 and children from 300 to 319, apart from the people used
  // for the relations and baptisms above.
  for (int i = 0; i < 20; ++i) {
    Family f;
    f.id = "@RF" + std::to_string(i) + "@";
    f.partner1 = kRichId;
    f.partner2 = others[200 + i];
    f.children = {others[300 + i]};
    Event wedding;
    wedding.kind = EventKind::Marriage;
    wedding.date = std::to_string(1850 + i);
    f.events.push_back(std::move(wedding));
    // The spouse link is written by hand, on the rich person only; the partner's and the child's
    // own family lists are left as they were.
    rich.families_as_spouse.push_back(f.id);
    // std::move is only a cast, so f.id is still whole when it is read as the key; the assignment
    // empties f afterwards.
    tree.families[f.id] = std::move(f);
  }
  // Each repeat is 62 bytes, so the loop ends after 646 of them, at 40,052 bytes.
  std::string note;
  while (note.size() < 40'000) note += "A line of the long note about this person's life and sources. ";
  rich.notes = std::move(note);
  tree.persons[kRichId] = std::move(rich);
}

corvane::ui::App inspector_bench_app(bool rich) {
  using namespace corvane;
  inspector_bench_platform();
  ui::App app;
  ui::VaultWorkspace ws;
  ws.vault_root = inspector_bench_vault();
  FamilyTree tree = bench::synthetic_family_tree({.persons = bench::kBenchPersons});
  // Done for both benches, so the typical person is shown in the same enlarged vault.
  add_rich_person(tree);
  std::string typical;
  for (const auto& [id, p] : tree.persons)
    if (id != kRichId && !p.families_as_child.empty() && !p.families_as_spouse.empty()) {
      typical = id;
      break;
    }
  // Both indexes are computed after the rich person is added, so that they cover her, and before
  // the tree is moved into the workspace, which leaves the local one unusable.
  auto shared = std::make_shared<const ui::SharedEventIndex>(ui::shared_event_index(tree));
  ws.dashboard.shared_events = shared;
  ws.dashboard.relation_backrefs = ui::relation_backref_index(tree);
  ws.tree = std::make_shared<const FamilyTree>(std::move(tree));
  ws.data_revision = ui::next_revision();
  ws.panel_layout = default_panel_layout();
  for (PanelSlot& slot : ws.panel_layout)
    if (slot.kind == static_cast<std::uint8_t>(ui::PanelId::Inspector)) slot.open = true;
  ws.selected_person = rich ? std::string(kRichId) : typical;
  // The workspace must be in place before the lists are rebuilt; the revision is then recorded as
  // the one they were built from.
  app.phase = ui::Ready{std::move(ws)};
  app.open_panel_kinds.insert(ui::PanelId::Inspector);
  app.rebuild_derived_lists();
  app.derived_lists_revision = app.workspace()->data_revision;
  return app;
}

void inspector_frames(benchmark::State& state, bool rich) {
  corvane::ui::App app = inspector_bench_app(rich);
  tk::UserInterface ui(kInspectorWindow);
  tk::Surface surface(kInspectorWindow);
  const tk::Theme theme = app.theme();
  // Building the vault, the app and the surface stands before this loop and is not timed; the
  // surface and the interface are kept between frames, while the draw list starts empty in each.
  for (auto _ : state) {
    benchmark::DoNotOptimize(app.update(corvane::ui::m::StatusTick{}));
    ui.rebuild(app.view());
    tk::DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}

void BM_InspectorRichPersonFrame(benchmark::State& state) { inspector_frames(state, true); }
void BM_InspectorTypicalPersonFrame(benchmark::State& state) { inspector_frames(state, false); }
BENCHMARK(BM_InspectorRichPersonFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectorTypicalPersonFrame)->Unit(benchmark::kMillisecond);

}  // namespace
