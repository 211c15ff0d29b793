// Whole-window frames of the person edit form's family, events and meta
// sections on the 50,000-person synthetic vault (run beside BM_TextRowsFrame
// of the same binary, on two cores with taskset): one rich person (100 event
// rows with two citations each, 6 unions with three couple facts, 2 parent
// couples, 10 children, 20 relations, 40 tags and 40 properties, 2,000
// distinct tags in the vault) with every section open, at 1280 x 800,
// through App::update: a key typed in an event's date, "kow" and "zzz"
// typed into an open parent picker, a key typed in a tag row.
//
// "zzz" matches no row, so each of its frames searches all 50,000 rows: the
// picker reads the workspace's kept search texts (one buffer, byte and pair
// counts), not each row's own text. 2026-12-20, taskset -c 0,1, load 8-10,
// CPU mean of 5: zzz 3.41 ms, kow 3.10 ms, text rows 4.72 ms (zzz 0.72x);
// before, scanning the rows: zzz 9.81 ms, kow 3.99 ms, text rows 3.56 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "config/panel_layout.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "synthetic_vault.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"

namespace {

constexpr tk::Size kEditFamilyWindow{1280, 800};
constexpr const char* kFamilyEditedId = "@RICHFAMILY@";

void add_rich_family_person(corvane::FamilyTree& tree) {
  using namespace corvane;
  std::vector<std::string> others;
  for (const auto& [id, p] : tree.persons) {
    others.push_back(id);
    if (others.size() == 40) break;
  }
  Person rich;
  rich.id = kFamilyEditedId;
  rich.name.given = "Rich";
  rich.name.surname = "Family";
  rich.birth = Event{};
  rich.birth->date = "1850-03-12";
  for (int i = 0; i < 100; ++i) {
    Event e;
    e.kind = i % 2 ? EventKind::Census : EventKind::Residence;
    e.date = std::to_string(1860 + i % 60);
    for (int c = 0; c < 2; ++c) {
      SourceCitation cite;
      cite.target = std::string("Register " + std::to_string(i * 2 + c));
      cite.page = std::to_string(c);
      e.sources.push_back(std::move(cite));
    }
    rich.events.push_back(std::move(e));
  }
  for (int i = 0; i < 20; ++i) rich.relations.push_back({"godparent", others[20 + i]});
  for (int i = 0; i < 40; ++i) {
    rich.tags_mut().push_back("tag " + std::to_string(i));
    rich.custom_fields["key" + std::to_string(i)] = YamlValue::string("value");
  }
  tree.persons[kFamilyEditedId] = std::move(rich);
  auto family = [&tree](std::string id, std::string a, std::string b, std::vector<std::string> children) {
    Family f;
    f.id = id;
    f.partner1 = a;
    f.partner2 = b;
    f.children = std::move(children);
    tree.families[id] = std::move(f);
    return &tree.families[id];
  };
  family("@RF-P1@", others[0], others[1], {kFamilyEditedId});
  family("@RF-P2@", others[2], others[3], {kFamilyEditedId});
  for (int u = 0; u < 6; ++u) {
    std::vector<std::string> children;
    if (u == 0)
      for (int c = 0; c < 10; ++c) children.push_back(others[4 + c]);
    Family* f = family("@RF-U" + std::to_string(u) + "@", kFamilyEditedId, others[14 + u], children);
    for (EventKind kind : {EventKind::Marriage, EventKind::Census, EventKind::Residence, EventKind::Engagement}) {
      Event e;
      e.kind = kind;
      e.date = std::to_string(1875 + u);
      f->events.push_back(std::move(e));
    }
  }
  // 2,000 distinct tags across the vault.
  int n = 0;
  for (auto& [id, p] : tree.persons) {
    if (id == kFamilyEditedId) continue;
    p.tags_mut().push_back("vault tag " + std::to_string(n));
    if (++n == 2000) break;
  }
  tree.rebuild_family_memberships();
}

corvane::ui::App edit_family_bench_app() {
  using namespace corvane;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static const bool platform = (tk::init_platform(true), true);
  (void)platform;
  ui::App app;
  ui::VaultWorkspace ws;
  FamilyTree tree = bench::synthetic_family_tree({.persons = bench::kBenchPersons});
  add_rich_family_person(tree);
  ws.tree = std::make_shared<const FamilyTree>(std::move(tree));
  ws.data_revision = ui::next_revision();
  ws.panel_layout = default_panel_layout();
  for (PanelSlot& slot : ws.panel_layout)
    if (slot.kind == static_cast<std::uint8_t>(ui::PanelId::Inspector)) slot.open = true;
  ws.selected_person = std::string(kFamilyEditedId);
  app.phase = ui::Ready{std::move(ws)};
  app.open_panel_kinds.insert(ui::PanelId::Inspector);
  app.rebuild_derived_lists();
  app.derived_lists_revision = app.workspace()->data_revision;
  app.update(ui::m::BeginEdit{});
  app.update(ui::m::EditSetAllSections{true});
  return app;
}

// Each iteration: the message `next` gives, then the whole frame.
template <class Next>
void edit_family_frames(benchmark::State& state, corvane::ui::App& app, Next next) {
  tk::UserInterface ui(kEditFamilyWindow);
  tk::Surface surface(kEditFamilyWindow);
  const tk::Theme theme = app.theme();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(app.update(next(i++)));
    ui.rebuild(app.view());
    tk::DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}

void BM_EditFormEventDateTypingFrame(benchmark::State& state) {
  corvane::ui::App app = edit_family_bench_app();
  edit_family_frames(state, app, [](std::size_t i) {
    return corvane::ui::Message(
        corvane::ui::m::EditEvent{0, corvane::ui::event_edit::Date{std::to_string(1860 + i % 50)}});
  });
}

void parent_picker_frames(benchmark::State& state, std::string typed) {
  using namespace corvane::ui;
  App app = edit_family_bench_app();
  app.update(m::ComboOpen{combo_id(ComboTag::ParentAdd, 0)});
  edit_family_frames(state, app, [&typed](std::size_t i) {
    // Typing the last letter and taking it back, so every frame searches.
    return Message(m::EditPersonParentSearch{0, i % 2 ? typed.substr(0, typed.size() - 1) : typed});
  });
}
void BM_EditFormParentPickerKowFrame(benchmark::State& state) { parent_picker_frames(state, "kow"); }
void BM_EditFormParentPickerZzzFrame(benchmark::State& state) { parent_picker_frames(state, "zzz"); }

void BM_EditFormTagTypingFrame(benchmark::State& state) {
  corvane::ui::App app = edit_family_bench_app();
  edit_family_frames(state, app, [](std::size_t i) {
    return corvane::ui::Message(corvane::ui::m::EditTag{0, i % 2 ? "vault tag 1" : "vault tag 12"});
  });
}

BENCHMARK(BM_EditFormEventDateTypingFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditFormParentPickerKowFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditFormParentPickerZzzFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditFormTagTypingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
