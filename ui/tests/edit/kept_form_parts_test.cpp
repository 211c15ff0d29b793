// The edit form keeps its untouched parts (event rows, family cards, the
// meta section) across frames: whatever the user does, the window draws
// exactly what a form built afresh draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/edit/kept_parts.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/kept.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// The height lets the form, with all its sections open, be clicked by text position without
// scrolling.
constexpr tk::Size kKeptFormWindow{1280, 6000};

// Opens a copied example vault with @I8@ in the person form. Both tests start from three added
// events, one tag and one relation, and the dates set here are the base for the values they check
// at the end.
struct KeptFormParts : ::testing::Test {
  fs::path vault;
  // `vault` is declared above the driver, so it is already constructed whenever the callback
  // assigns it.
  testing::Driver d{[this](testing::ScratchHome& home) { vault = home.copy_example_vault(); }};
  tk::Size window = kKeptFormWindow;

  void SetUp() override {
    // The helpers search for the literal English words "Events" and "Date", so the locale is fixed
    // before the form is drawn.
    set_locale("en");
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    VaultWorkspace& ws = *d.app().workspace();
    for (PanelSlot& slot : ws.panel_layout)
      if (slot.kind == static_cast<std::uint8_t>(PanelId::Inspector)) slot.open = true;
    d.app().open_panel_kinds.insert(PanelId::Inspector);
    ws.selected_person = "@I8@";
    d.send(m::BeginEdit{});
    d.send(m::EditSetAllSections{true});
    for (int i = 0; i < 3; ++i) d.send(m::AddEvent{});
    // Rows 0 and 2 get different dates and row 1 stays without one, so removing row 1 later shows
    // whether row 2 moves up with its own text.
    d.send(m::EditEvent{0, event_edit::Date{"1777"}});
    d.send(m::EditEvent{2, event_edit::Date{"1888"}});
    d.send(m::AddTag{});
    d.send(m::EditTag{0, "alpha"});
    d.send(m::AddRelation{});
    d.advance(std::chrono::milliseconds(1000));  // the panel slides in
  }
  // The locale outlives a test, and one step switches it to Polish, so it is put back for whatever
  // runs next.
  void TearDown() override { set_locale("en"); }

  // The same frame built with nothing kept, drawn in a new interface.
  tk::testing::Simulator fresh(const tk::Theme& theme) {
    return tk::testing::Simulator(
        [this] {
          // The scope lives only while the view is being built, so the window under test goes on
          // using its kept parts.
          FreshEditFormScope scope;
          return d.app().view();
        },
        window, theme);
  }
};

struct KeptFormInputFinder : tk::Operation {
  std::vector<tk::Rect> inputs;
  void text_input(tk::TextEditable&, const std::string*, tk::Rect bounds) override { inputs.push_back(bounds); }
};

// Clicks into the date field of the person's event `k` (the k-th "Date"
// under the Events heading), moves to its end and types `typed`.
void type_in_event_date(tk::testing::Simulator& sim, std::size_t k, std::string_view typed) {
  const auto events = sim.find_text("Events");
  ASSERT_TRUE(events);
  std::vector<tk::Rect> labels;
  // Date labels above the Events heading belong to other sections and must not count towards `k`.
  for (const tk::testing::Found& f : sim.all_texts())
    if (f.text == "Date" && f.bounds.y > events->bounds.y) labels.push_back(f.bounds);
  std::sort(labels.begin(), labels.end(), [](const tk::Rect& a, const tk::Rect& b) { return a.y < b.y; });
  ASSERT_LT(k, labels.size());
  KeptFormInputFinder finder;
  sim.ui().operate(finder);
  std::optional<tk::Rect> field;
  // Picks the topmost input that starts at or below the label's bottom edge, with one unit of
  // slack: a label at y 100 of height 16 accepts inputs from y 115.
  for (const tk::Rect& r : finder.inputs)
    if (r.y >= labels[k].y + labels[k].height - 1 && (!field || r.y < field->y)) field = r;
  ASSERT_TRUE(field);
  sim.click_at({field->x + 2, field->y + field->height / 2});
  // The click lands near the left edge, so End is needed for the typing to append: "1777" and "1"
  // give "17771".
  sim.tap_key(tk::NamedKey::End);
  sim.type(typed);
}

// Each text carries its position and size, so a part kept at a stale place fails even when its
// words are right.
std::vector<std::string> placed_texts(tk::testing::Simulator& sim) {
  std::vector<std::string> out;
  for (const tk::testing::Found& f : sim.all_texts())
    out.push_back(fmt::format("{} @{},{} {}x{}", f.text, f.bounds.x, f.bounds.y, f.bounds.width, f.bounds.height));
  return out;
}

TEST_F(KeptFormParts, TheFormDrawsWhatAFreshBuildDrawsAfterEveryChange) {
  tk::testing::Simulator& sim = d.view(window);
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  // The steps build on one another in the same window and draft, so reordering them changes the
  // row indexes and the final dates.
  const Step steps[] = {
      {"as opened", [] {}},
      {"typing in the first event's date", [&] { type_in_event_date(sim, 0, "1"); }},
      {"typing in the third event's date", [&] { type_in_event_date(sim, 2, "2"); }},
      {"a tag changed (the meta part's own input)", [&] { d.send(m::EditTag{0, "beta"}); }},
      {"a relation's kind (a family card's input)", [&] { d.send(m::EditRelationKind{0, "godparent"}); }},
      {"an event removed", [&] { d.send(m::RemoveEvent{1}); }},
      {"the window resized", [&] {
         // `fresh` reads `window`, so it has to change together with the simulator's size.
         window = {1000, 6000};
         sim.resize(window);
       }},
      {"the panel widened (as its edge dragged sets it)", [&] {
         for (PanelSlot& slot : d.app().workspace()->panel_layout)
           if (slot.kind == static_cast<std::uint8_t>(PanelId::Inspector)) slot.width += 140;
       }},
      {"the dark theme", [&] {
         d.send(m::SetTheme{ThemeChoice::Dark});
         sim.set_theme(d.app().theme());
       }},
      {"typing again", [&] { type_in_event_date(sim, 0, "9"); }},
      {"another language", [&] { set_locale("pl"); }},
  };
  for (const Step& step : steps) {
    step.act();
    sim.rebuild();
    // The reference window has never had focus or a cursor; a caret or hover left here would
    // differ in the pixels without any kept part being wrong.
    sim.ui().unfocus();
    sim.send(tk::event::CursorLeft{});
    tk::testing::Simulator reference = fresh(sim.theme());
    // Texts are compared before pixels because a mismatch here names what moved or changed.
    ASSERT_EQ(placed_texts(sim), placed_texts(reference)) << step.name;
    const tk::Snapshot drawn = sim.snapshot();
    const tk::Snapshot expected = reference.snapshot();
    ASSERT_EQ(drawn.width, expected.width) << step.name;
    EXPECT_TRUE(drawn.rgba == expected.rgba) << step.name << ": the pixels differ";
  }
  const PersonDraft& draft = d.app().workspace()->edit_states.at("@I8@").draft;
  ASSERT_EQ(draft.event_rows.size(), 2u);
  // Row 0 went from "1777" through "1" and "9"; the former row 2, "1888" plus "2", is now row 1.
  EXPECT_EQ(draft.event_rows[0].date, "177719") << "the keys typed reached the draft";
  EXPECT_EQ(draft.event_rows[1].date, "18882");
}

TEST_F(KeptFormParts, TypingInOneRowLaysOutOnlyThatRowAgain) {
  tk::testing::Simulator& sim = d.view(window);
  sim.rebuild();
  // Typing nothing still clicks and focuses the field, so the layouts that causes are done before
  // the count is taken.
  type_in_event_date(sim, 0, "");
  sim.rebuild();
  const std::size_t before = tk::kept_layout_count();
  sim.type("1");
  // The typed row (loose, then at the column's width); nothing else.
  EXPECT_LE(tk::kept_layout_count() - before, 2u);
  // Without this check, a key that never reached the field would pass the layout limit with no
  // layouts at all.
  EXPECT_EQ(d.app().workspace()->edit_states.at("@I8@").draft.event_rows.at(0).date, "17771");
}

}  // namespace
}  // namespace corvane::ui
