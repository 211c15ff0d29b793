// The keyboard stays where the user works in the person form, on a copy
// of the example vault at 1024x768, by keys only: a person found with
// Ctrl+P, Tab to a button of the Inspector, Enter; the text typed then and
// the next Tab land in the form, never back at the window's rail.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "gui/edit/citations.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/state/panels.hpp"
#include "i18n/locale.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

constexpr tk::Size kWindow{1024, 768};

// The rectangles of the widgets that hold the keyboard focus.
std::vector<tk::Rect> focused_rects(tk::testing::Simulator& sim) {
  struct Focused : tk::Operation {
    std::vector<tk::Rect> rects;
    void focusable(tk::Focusable& f, const std::string*, tk::Rect bounds) override {
      if (f.is_focused()) rects.push_back(bounds);
    }
  } op;
  sim.ui().operate(op);
  return op.rects;
}

// The drawn texts inside the focused widget.
std::vector<std::string> focused_texts(tk::testing::Simulator& sim) {
  std::vector<std::string> out;
  for (const tk::Rect& r : focused_rects(sim))
    for (const tk::testing::Found& f : sim.all_texts())
      if (r.contains(f.bounds.center())) out.push_back(f.text);
  return out;
}

// Whether the one focused widget is the button labelled `label`.
bool focus_is_on(tk::testing::Simulator& sim, const std::string& label) {
  const std::vector<tk::Rect> rects = focused_rects(sim);
  if (rects.size() != 1) return false;
  for (const tk::testing::Found& f : sim.all_texts())
    if (f.text == label && rects[0].contains(f.bounds.center())) return true;
  return false;
}

struct FormKeyboard : testing::ExampleVaultWindow {
  // One window for the whole test: the focus lives in its widgets' state.
  tk::testing::Simulator* window = nullptr;
  tk::Size size = kWindow;
  tk::testing::Simulator& sim() {
    if (!window) window = &d.view(size);
    return *window;
  }
  // Time passes (a panel slides open); the window draws the state then.
  void wait() {
    d.advance(std::chrono::milliseconds(1000));
    sim().rebuild();
  }
  // Ctrl+P, the name typed, Enter: the person shows in the Inspector.
  void find(const std::string& name) {
    tk::testing::Simulator& s = sim();
    s.tap_char("p", tk::Modifiers{tk::Modifiers::kControl});
    ASSERT_TRUE(app().quick_find_query) << "Ctrl+P opened the quick find";
    s.type(name);
    s.tap_key(tk::NamedKey::Enter);
    ASSERT_FALSE(app().quick_find_query) << "Enter picked";
    wait();  // the Inspector slides open
  }
  // Tabs until the button labelled `label` has the focus.
  bool tab_to(const std::string& label) {
    tk::testing::Simulator& s = sim();
    for (int i = 0; i < 120; ++i) {
      if (focus_is_on(s, label)) return true;
      s.tap_key(tk::NamedKey::Tab);
    }
    return focus_is_on(s, label);
  }
  const PersonDraft& draft() { return ws().edit_states.at(*ws().edited_person).draft; }
};

// "+ Child" and "+ Spouse" in the Inspector, each pressed with Enter, and
// Ctrl+N for a new person: the name typed next is the new person's, and Tab
// goes on to the form's next field (a surname).
TEST_F(FormKeyboard, ANewPersonsFormTakesTheKeyboardAtItsFirstField) {
  struct Case {
    const char* name;
    const char* find;  // the person shown first, or none
    std::string button;
  };
  const Case cases[] = {
      {"+ Child", "Wojciech", lookup_text("ctx.add_child")},
      {"+ Spouse", "Jakub", lookup_text("ctx.add_spouse")},
      {"New person (Ctrl+N)", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.find) find(c.find);
    const std::size_t persons_before = ws().tree->persons.size();
    if (c.find) {
      ASSERT_TRUE(tab_to(c.button));
      sim().tap_key(tk::NamedKey::Enter);
    } else {
      sim().tap_char("n", tk::Modifiers{tk::Modifiers::kControl});  // the New person shortcut
    }
    ASSERT_TRUE(ws().edited_person) << "Enter opened a form";
    ASSERT_EQ(ws().tree->persons.size(), persons_before + 1);
    wait();
    tk::testing::Simulator& s = sim();
    s.type("Tomasz");
    EXPECT_EQ(draft().given, "Tomasz") << "typing reaches the given name";
    s.tap_key(tk::NamedKey::Tab);
    s.type("Nowak");
    EXPECT_EQ(draft().given, "Tomasz");
    EXPECT_TRUE(draft().surname == "Nowak" || draft().maiden == "Nowak")
        << "Tab reached a surname; focused: " << ::testing::PrintToString(focused_texts(s));
    // Leave the form without a save; the next case starts afresh.
    d.send(m::CancelEdit{});
    if (ws().overlay) d.send(m::ConfirmAccept{});
    ASSERT_FALSE(ws().edited_person);
  }
}

// Cancel of the form "+ Child" opened comes back to the person it was
// opened from, in the Inspector.
TEST_F(FormKeyboard, CancelOfAChildsFormReturnsToThePersonItWasOpenedFrom) {
  find("Wojciech");
  const std::optional<std::string> shown = ws().selected_person;
  ASSERT_TRUE(shown);
  ASSERT_TRUE(tab_to(lookup_text("ctx.add_child")));
  sim().tap_key(tk::NamedKey::Enter);
  ASSERT_TRUE(ws().edited_person);
  wait();
  ASSERT_TRUE(sim().click(lookup_text("action.cancel")));
  if (ws().overlay) d.send(m::ConfirmAccept{});
  wait();
  EXPECT_FALSE(ws().edited_person);
  EXPECT_EQ(ws().selected_person, shown);
  EXPECT_TRUE(panel_visible(ws().panel_layout, PanelId::Inspector));
  tk::testing::Simulator& s = sim();
  EXPECT_FALSE(s.find_text(lookup_text("shell.no_selection")));
  EXPECT_TRUE(s.find_text(lookup_text("ctx.add_child"))) << "the person's own page, with its buttons";
}

// After Ctrl+S in the form, and after a pick in the quick find, no button
// that the user never reached holds the focus ring.
TEST_F(FormKeyboard, CtrlSAndAQuickFindPickLeaveNoFocusOnAnUnrelatedButton) {
  find("Wojciech");
  EXPECT_TRUE(focused_rects(sim()).empty()) << "after the pick: " << ::testing::PrintToString(focused_texts(sim()));

  ASSERT_TRUE(tab_to(lookup_text("action.edit")));
  sim().tap_key(tk::NamedKey::Enter);
  ASSERT_TRUE(ws().edited_person);
  wait();
  tk::testing::Simulator& s = sim();
  ASSERT_TRUE(s.click(lookup_text("section.identity")));
  const auto nickname = s.find_text(lookup_text("field.nickname"));
  ASSERT_TRUE(nickname);
  s.click_at({nickname->bounds.x + 20, nickname->bounds.bottom() + 16});
  s.type("Wojtek");
  ASSERT_EQ(draft().nickname, "Wojtek");
  s.tap_char("s", tk::Modifiers{tk::Modifiers::kControl});
  EXPECT_EQ(testing::status_text(app()), lookup_text("msg.saved"));
  tk::testing::Simulator& after = sim();
  const std::vector<std::string> held = focused_texts(after);
  const bool on_nickname = ws().edited_person && draft().nickname == "Wojtek" && after.ui().text_focused();
  EXPECT_TRUE(held.empty() || on_nickname) << "after Ctrl+S: " << ::testing::PrintToString(held);
}

// In a citation, the source typed in part, Tab onto its suggestion, then
// Enter or Space: the citation names that source, as a click on it does.
TEST_F(FormKeyboard, EnterOrSpacePicksTheFocusedSourceSuggestion) {
  const std::string title = "Parish register of Lipowiec, baptisms and marriages 1830\u2013" "1900";
  struct Case {
    const char* name;
    tk::NamedKey key;
  };
  const Case cases[] = {{"Enter", tk::NamedKey::Enter}, {"Space", tk::NamedKey::Space}};
  size = {1024, 4000};  // the whole form in view: no scrolling to the citations
  find("Wojciech");
  ASSERT_TRUE(tab_to(lookup_text("action.edit")));
  sim().tap_key(tk::NamedKey::Enter);
  ASSERT_TRUE(ws().edited_person);
  wait();
  ASSERT_TRUE(sim().click(lookup_text("section.sources")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = draft().citations.size();
    tk::testing::Simulator& s = sim();
    // The last "+ cite a source" is the person-level one.
    std::optional<tk::testing::Found> add;
    for (const tk::testing::Found& f : s.all_texts())
      if (f.text == lookup_text("sources.add_cite")) add = f;
    ASSERT_TRUE(add);
    s.click_at(add->bounds.center());
    ASSERT_EQ(draft().citations.size(), before + 1);
    tk::testing::Simulator& t = sim();
    std::optional<tk::testing::Found> input;
    for (const tk::testing::Found& f : t.all_texts())
      if (f.text == lookup_text("placeholder.source")) input = f;
    ASSERT_TRUE(input) << "the new citation's empty source input";
    t.click_at(input->bounds.center());
    t.type("lipow");
    ASSERT_TRUE(t.find_text(title)) << "the suggestion shows";
    t.tap_key(tk::NamedKey::Tab);
    ASSERT_TRUE(focus_is_on(t, title)) << "focused: " << ::testing::PrintToString(focused_texts(t));
    t.tap_key(c.key);
    const SourceCitation& cited = draft().citations.back();
    EXPECT_EQ(citation_source_text(cited), title);
  }
}

}  // namespace
}  // namespace corvane::ui
