// The calendar editor's fold, drawn from its state and clicked through the
// toolkit's Simulator: closed and open, empty and full, the named days'
// month choices, Save only while dirty, the message line; and the fold in
// the "On this day" panel only for an invented world.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/app/calendar_editor.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/panels/anniversaries/anniversaries_panel.hpp"
#include "gui/panels/anniversaries/calendar_editor.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "support/simulated_messages.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

using testing::has;
using testing::texts_of;

// The calendar edits the last click sent.
std::vector<CalendarEditMsg> cal_view_sent(tk::testing::Simulator& sim) {
  // Keeps only calendar edits that carry a value and skips other messages, so an empty result
  // means that no edit was sent, not that nothing was. Taking the messages also empties the queue,
  // so each call covers the clicks since the last one.
  std::vector<CalendarEditMsg> out;
  for (const tk::Message& m : sim.take_messages())
    if (const Message* mine = message_of(m))
      if (const auto* edit = mine->get_if<m::CalendarEdit>(); edit && edit->v0) out.push_back(*edit->v0);
  return out;
}

TEST(CalendarEditorView, AClosedFoldIsItsHeaderWithTheBadgeWhenDirty) {
  CalendarEditorState e;
  // A month is present, so the missing body below is due to the fold being closed and not to an
  // empty calendar.
  e.months = {{"Frost", "30"}};
  tk::testing::Simulator sim([&] { return calendar_editor_view(e); }, {340, 900});
  EXPECT_TRUE(sim.find_text(lookup_text("cal.editor_title")));
  EXPECT_FALSE(sim.find_text(lookup_text("cal.months"))) << "closed: no body";
  EXPECT_FALSE(sim.find_text(lookup_plural_text("form.changes", 1)));
  e.dirty = true;
  sim.rebuild();
  EXPECT_TRUE(sim.find_text(lookup_plural_text("form.changes", 1)));
  ASSERT_TRUE(sim.click(lookup_text("cal.editor_title")));
  const auto sent = cal_view_sent(sim);
  ASSERT_EQ(sent.size(), 1u);
  // The view only asks for the toggle; e.open is unchanged until something handles the message.
  EXPECT_TRUE(std::holds_alternative<cal_edit::ToggleSection>(sent[0].edit));
}

// Open but without months, the editor shows the offer to create a calendar in place of the month
// list.
TEST(CalendarEditorView, AnEmptyOpenEditorOffersCreate) {
  CalendarEditorState e;
  e.open = true;
  tk::testing::Simulator sim([&] { return calendar_editor_view(e); }, {340, 900});
  EXPECT_TRUE(sim.find_text(lookup_text("cal.none")));
  ASSERT_TRUE(sim.click(lookup_text("cal.create")));
  const auto sent = cal_view_sent(sim);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<cal_edit::Create>(sent[0].edit));
  EXPECT_FALSE(sim.find_text(lookup_text("cal.months")));
}

TEST(CalendarEditorView, TheMonthChoicesAreTheEditorsRowsAndSaveWaitsForAnEdit) {
  CalendarEditorState e;
  e.open = true;
  e.months = {{"Frost", "30"}, {"  ", "20"}};
  // Each named day has a name, a month counted from 1 and a day text. With two months, 5 is past
  // the end, 0 is below the first, and 2 points at the month with the blank name.
  e.named_days = {{"Past the end", 5, "1"}, {"Month zero", 0, "2"}, {"On two", 2, "3"}};
  tk::testing::Simulator sim([&] { return calendar_editor_view(e); }, {340, 1200});
  const std::vector<std::string> texts = texts_of(sim);
  EXPECT_TRUE(has(texts, lookup_text("cal.months")));
  EXPECT_TRUE(has(texts, lookup_text("cal.eras")));
  EXPECT_TRUE(has(texts, lookup_text("cal.feasts")));
  // The single "Frost" is the choice shown for "Month zero"; the day with month 5 adds none.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Frost"), 1) << "month 0 shows the first month; past the end none";
  EXPECT_TRUE(has(texts, "2")) << "a blank month name shows its number";
  ASSERT_TRUE(sim.select("2", "Frost"));
  auto sent = cal_view_sent(sim);
  ASSERT_FALSE(sent.empty());
  const auto* pick = std::get_if<cal_edit::DayMonth>(&sent.back().edit);
  ASSERT_TRUE(pick);
  // The row counts from 0 and the month from 1: the list showing "2" belongs to the third named
  // day, row 2, and "Frost" is month 1.
  EXPECT_EQ(pick->row, 2u);
  EXPECT_EQ(pick->month, 1);

  // The result of the click is not checked, because a disabled button is judged by the edits it
  // sends. The pick above was not applied to `e`, so the editor is still clean.
  sim.click(lookup_text("cal.save"));
  EXPECT_TRUE(cal_view_sent(sim).empty()) << "clean: Save is disabled";
  e.dirty = true;
  // The message is set together with dirty to show that a message on display does not hold Save
  // back.
  e.message = lookup_text("cal.zero_days");
  sim.rebuild();
  EXPECT_TRUE(sim.find_text(lookup_text("cal.zero_days")));
  ASSERT_TRUE(sim.click(lookup_text("cal.save")));
  sent = cal_view_sent(sim);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<cal_edit::Save>(sent[0].edit));
  ASSERT_TRUE(sim.click(lookup_text("cal.add_feast")));
  sent = cal_view_sent(sim);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<cal_edit::AddDay>(sent[0].edit));
}

// The calendar editor and the movable feasts exclude each other: an invented world shows the
// first, any other the second.
TEST(CalendarEditorView, TheFoldIsInThePanelOnlyForAnInventedWorld) {
  CalendarEditorState e;
  AnniversariesPanelInputs in;
  FamilyTree tree;
  in.tree = &tree;
  in.month = 3;
  in.day = 4;
  // The editor state is given in both passes, so whether the fold appears depends on
  // invented_world and not on this pointer.
  in.calendar_editor = &e;
  for (bool invented : {false, true}) {
    in.invented_world = invented;
    // A new simulator for each pass draws the panel from the flag just set, with nothing carried
    // over from the pass before.
    tk::testing::Simulator sim([&] { return anniversaries_panel(in); }, {340, 1400});
    EXPECT_EQ(sim.find_text(lookup_text("cal.editor_title")).has_value(), invented) << invented;
    EXPECT_EQ(sim.find_text(lookup_text("anniv.movable")).has_value(), !invented) << invented;
  }
}

}  // namespace
}  // namespace corvane::ui
