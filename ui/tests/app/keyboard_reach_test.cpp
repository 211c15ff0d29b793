// What the keyboard reaches in the window at 1024x768, on a copy of the
// example vault: Tab through a long research question form keeps each
// focused widget inside the window and its scroll areas, where Enter and a
// click reach it; the person form's sex pick list opens, moves and picks
// by keys and one Escape closes it; a check box in Settings toggles with
// Space.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/settings_msg.hpp"
#include "gui/app/settings_section.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/items.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/panels/research_log.hpp"
#include "gui/panels/research_log/research_editor.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "support/simulated_messages.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

constexpr tk::Size kWindow{1024, 768};

using tk::testing::FocusView;
using tk::testing::focus_view;
using tk::testing::inside;

// The largest offset among the scroll areas around the focused widget.
float scrolled_by(tk::testing::Simulator& sim) {
  const tk::testing::FocusView v = focus_view(sim);
  float out = 0;
  for (float o : v.offsets) out = std::max(out, o);
  return out;
}

// The one focused widget lies inside the window and every scroll area
// around it; gives its rectangle.
std::optional<tk::Rect> visible_focus(tk::testing::Simulator& sim) {
  const FocusView v = focus_view(sim);
  EXPECT_EQ(v.focused.size(), 1u);
  if (v.focused.size() != 1) return std::nullopt;
  const tk::Rect r = v.focused[0];
  EXPECT_TRUE(inside(r, tk::Rect(0, 0, kWindow.width, kWindow.height))) << "at " << r.y << ".." << r.bottom();
  for (const tk::Rect& viewport : v.viewports)
    EXPECT_TRUE(inside(r, viewport)) << "at " << r.y << ".." << r.bottom() << " in " << viewport.y << ".."
                                     << viewport.bottom();
  return r;
}

// Whether the focused rectangle holds a drawn `text`.
bool focus_holds(tk::testing::Simulator& sim, const tk::Rect& focused, const std::string& text) {
  for (const tk::testing::Found& f : sim.all_texts())
    if (f.text == text && focused.contains(f.bounds.center())) return true;
  return false;
}

struct KeyboardReachWindow : testing::ExampleVaultWindow {
};

// A question with a title, a person, two search attempts and two log steps
// is far taller than the window. Tab from the title to Save: every focused
// widget shows, several of them only after the form scrolled; Enter on
// "Add step" (below the fold where Tab found it) adds a step, and a click on
// a step's text input that Tab scrolled to takes typing.
TEST_F(KeyboardReachWindow, TabThroughALongQuestionFormShowsEachWidgetWhereEnterAndClicksReachIt) {
  d.send(m::TogglePanel{PanelId::ResearchLog});
  d.advance(std::chrono::milliseconds(1000));
  tk::testing::Simulator& tall = d.view({1280, 4000});
  ASSERT_TRUE(tall.click(lookup_text("research_log.new")));
  ResearchLogState& log = ws().research_log;
  ASSERT_TRUE(log.draft);
  for (const char* add : {"research_log.add_attempt", "research_log.add_attempt", "research_log.add_step",
                          "research_log.add_step"})
    ASSERT_TRUE(d.view({1280, 4000}).click(lookup_text(add))) << add;
  ASSERT_EQ(log.draft->log.size(), 2u);

  tk::testing::Simulator& s = d.view(kWindow);
  const auto title = s.find_text(lookup_text("research_log.field.title"));
  ASSERT_TRUE(title);
  s.click_at({title->bounds.x + 10, title->bounds.bottom() + 16});
  s.type("Keys");
  ASSERT_EQ(log.draft->title, "Keys");
  const std::string add_step = lookup_text("research_log.add_step");
  const std::string save = lookup_text("action.save");
  ASSERT_TRUE(visible_focus(s)) << "the title's input has the caret";
  bool pressed_add_step = false, typed_into_step = false;
  float scrolled = 0;
  // The step Enter adds takes the button's place, and the focus with it:
  // Tab then starts again at the window's first widget.
  for (int tab = 0; tab < 400; ++tab) {
    SCOPED_TRACE(::testing::Message() << "Tab " << tab + 1);
    s.tap_key(tk::NamedKey::Tab);
    const auto r = visible_focus(s);
    ASSERT_TRUE(r);
    scrolled = std::max(scrolled, scrolled_by(s));
    if (!pressed_add_step && focus_holds(s, *r, add_step)) {
      s.tap_key(tk::NamedKey::Enter);
      ASSERT_EQ(log.draft->log.size(), 3u) << "Enter on the focused Add step arrived";
      pressed_add_step = true;
      continue;
    }
    if (!typed_into_step && s.ui().text_focused() && scrolled_by(s) > 0 &&
        focus_holds(s, *r, lookup_text("research_log.step"))) {
      s.click_at(r->center());
      s.type("Clicked");
      EXPECT_TRUE(std::any_of(log.draft->log.begin(), log.draft->log.end(),
                              [](const auto& step) { return step.text == "Clicked"; }))
          << "the click reached the step's input";
      typed_into_step = true;
    }
    if (focus_holds(s, *r, save)) break;
  }
  EXPECT_TRUE(pressed_add_step);
  EXPECT_TRUE(typed_into_step);
  EXPECT_GT(scrolled, 300) << "Tab took the form far down";
  const auto footer = visible_focus(s);
  ASSERT_TRUE(footer);
  EXPECT_TRUE(focus_holds(s, *footer, save)) << "Tab went on to Save";
  // And back: Shift+Tab up to the title shows each widget too.
  const std::string title_id = fmt::format("research-{}", static_cast<int>(ResearchFormField::Title));
  bool back = false;
  for (int tab = 0; tab < 150 && !back; ++tab) {
    SCOPED_TRACE(::testing::Message() << "Shift+Tab " << tab + 1);
    s.tap_key(tk::NamedKey::Tab, tk::Modifiers{tk::Modifiers::kShift});
    const auto r = visible_focus(s);
    ASSERT_TRUE(r);
    back = s.ui().is_focused(title_id);
  }
  ASSERT_TRUE(back);
  s.type("!");
  EXPECT_EQ(log.draft->title, "Keys!") << "Shift+Tab came back up to the title";
}

// The person form at 1024x768: Tab reaches the sex pick list (shown, in
// its scroll area); Enter opens it, Down moves, Enter picks; Alt+Down opens
// it again and one Escape closes it with the form still open.
TEST_F(KeyboardReachWindow, TheEditFormsSexPickListIsReachedOpenedAndPickedByKeys) {
  ws().selected_person = "@I16@";
  d.send(m::BeginEdit{});
  d.advance(std::chrono::milliseconds(1000));
  ASSERT_TRUE(ws().edited_person);
  EditState& edit = ws().edit_states.at(*ws().edited_person);
  const Sex before = edit.draft.sex;
  ASSERT_NE(before, Sex::Unknown) << "the example's person has a sex to change from";
  tk::testing::Simulator& s = d.view(kWindow);
  ASSERT_TRUE(s.click(lookup_text("section.identity")));  // the section that holds the list, opened
  const std::string shown = lookup_text(sex_key(before));
  std::optional<tk::Rect> on_list;
  for (int tab = 0; tab < 80 && !on_list; ++tab) {
    SCOPED_TRACE(::testing::Message() << "Tab " << tab + 1);
    s.tap_key(tk::NamedKey::Tab);
    const auto r = visible_focus(s);
    ASSERT_TRUE(r);
    if (!s.ui().text_focused() && focus_holds(s, *r, shown)) on_list = r;
  }
  ASSERT_TRUE(on_list) << "Tab reached the sex pick list";
  s.tap_key(tk::NamedKey::Enter);
  ASSERT_TRUE(s.ui().has_overlay()) << "Enter opened the list";
  // Male, Female, Unknown: Down twice from either of the first two ends on Unknown.
  s.tap_key(tk::NamedKey::ArrowDown);
  s.tap_key(tk::NamedKey::ArrowDown);
  s.tap_key(tk::NamedKey::Enter);
  EXPECT_FALSE(s.ui().has_overlay());
  EXPECT_EQ(ws().edit_states.at(*ws().edited_person).draft.sex, Sex::Unknown);

  s.tap_key(tk::NamedKey::ArrowDown, tk::Modifiers{tk::Modifiers::kAlt});
  ASSERT_TRUE(s.ui().has_overlay()) << "Alt+Down opened the list";
  s.tap_key(tk::NamedKey::ArrowUp);
  s.tap_key(tk::NamedKey::Escape);
  EXPECT_FALSE(s.ui().has_overlay()) << "one Escape closed it";
  ASSERT_TRUE(ws().edited_person) << "and left the form open";
  EXPECT_EQ(ws().edit_states.at(*ws().edited_person).draft.sex, Sex::Unknown) << "Escape chose nothing";
}

// Settings at 1024x768: Tab reaches the church feasts check box; Space
// toggles it once per press, and the setting follows.
TEST_F(KeyboardReachWindow, ASettingsCheckBoxIsReachedByTabAndToggledBySpace) {
  d.send(settings_message(SettingsMsg::Open{SettingsSection::General}));
  tk::testing::Simulator& s = d.view(kWindow);
  const std::string label = lookup_text("settings.church_feasts");
  const bool before = d.app().show_church_feasts;
  bool reached = false;
  for (int tab = 0; tab < 80 && !reached; ++tab) {
    SCOPED_TRACE(::testing::Message() << "Tab " << tab + 1);
    s.tap_key(tk::NamedKey::Tab);
    const auto r = visible_focus(s);
    ASSERT_TRUE(r);
    reached = focus_holds(s, *r, label);
  }
  ASSERT_TRUE(reached) << "Tab reached the check box";
  EXPECT_FALSE(s.ui().text_focused());
  s.tap_key(tk::NamedKey::Space);
  EXPECT_EQ(d.app().show_church_feasts, !before);
  s.tap_key(tk::NamedKey::Space);
  EXPECT_EQ(d.app().show_church_feasts, before);
  ASSERT_TRUE(visible_focus(s));
}

}  // namespace
}  // namespace corvane::ui
