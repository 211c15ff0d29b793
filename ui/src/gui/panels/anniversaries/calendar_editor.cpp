/*
 * Draws the form for a vault's own calendar from a CalendarEditorState and turns its typing and
 * presses into messages. calendar_editor_view chooses between an empty fold, a Create button and
 * the full form; calendar_full_form lists months, eras and named days in that order, then the
 * message and the action bar. The state is only read: the edits defined in cal_edit are wrapped by
 * calendar_edit, and rows are addressed by their position in the state's lists.
 */
#include "gui/panels/anniversaries/calendar_editor.hpp"

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gui/app/ui_msg.hpp"
#include "gui/form/section_card.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// Wraps one edit in a shared const object, so copies of the message share the edit instead of
// duplicating it.
template <class Edit>
Message calendar_edit(Edit edit) {
  return m::CalendarEdit{std::make_shared<const CalendarEditMsg>(CalendarEditMsg{std::move(edit)})};
}

tk::Element calendar_heading(const char* key) {
  return tk::element(sized_text(lookup_text(key), 12).font(tk::Font::named("Inter", tk::Weight::Bold)));
}

// Edit has to be named by the caller, since it appears in no parameter; it decides which field the
// typed text is meant for. The text is sent as typed, without parsing or checking.
template <class Edit>
tk::Element calendar_input(const char* placeholder_key, const std::string& value, tk::Length width, Index row,
                           std::string id) {
  return tk::element(padded_text_input(lookup_text(placeholder_key), value)
                         .id(std::move(id))
                         .on_input([row](std::string typed) { return msg(calendar_edit(Edit{row, std::move(typed)})); })
                         .width(width));
}

// The month choices of the named days: the editor's own rows, at most 255.
std::vector<std::string> calendar_month_choices(const CalendarEditorState& editor) {
  std::vector<std::string> labels;
  // The cap keeps a picked position plus one within the 8-bit month number: the last choice, at
  // position 254, is month 255. A month with a blank name is listed by its number.
  const std::size_t n = std::min<std::size_t>(editor.months.size(), std::numeric_limits<std::uint8_t>::max());
  for (std::size_t i = 0; i < n; ++i)
    labels.push_back(text::is_blank(editor.months[i].name) ? fmt::format("{}", i + 1) : editor.months[i].name);
  return labels;
}

std::vector<tk::Element> calendar_full_form(const CalendarEditorState& e) {
  using namespace cal_edit;
  std::vector<tk::Element> body;
  body.push_back(calendar_heading("cal.months"));
  // The loop index goes into both the widget ids and the edits, so "cal-month-0" and
  // RemoveMonth{0} mean the row at the top at the time of drawing.
  for (Index i = 0; i < e.months.size(); ++i)
    body.push_back(panel_header_with_close(
        {calendar_input<MonthName>("cal.month_label", e.months[i].name, tk::fill(), i, fmt::format("cal-month-{}", i)),
         calendar_input<MonthDays>("cal.days_label", e.months[i].days, tk::fixed(52), i,
                                   fmt::format("cal-month-{}-days", i))},
        calendar_edit(RemoveMonth{i})));
  body.push_back(tk::element(small_text_button(lookup_text("cal.add_month"), calendar_edit(AddMonth{}))));

  body.push_back(calendar_heading("cal.eras"));
  for (Index i = 0; i < e.eras.size(); ++i)
    body.push_back(panel_header_with_close(
        {calendar_input<EraName>("cal.month_label", e.eras[i].name, tk::fill(), i, fmt::format("cal-era-{}", i)),
         calendar_input<EraStart>("cal.start_label", e.eras[i].start, tk::fixed(64), i,
                                  fmt::format("cal-era-{}-start", i))},
        calendar_edit(RemoveEra{i})));
  body.push_back(tk::element(small_text_button(lookup_text("cal.add_era"), calendar_edit(AddEra{}))));

  body.push_back(calendar_heading("cal.feasts"));
  // Taken from the month rows as they stand in the editor, so a name typed but not yet saved is
  // already offered.
  const std::vector<std::string> choices = calendar_month_choices(e);
  for (Index i = 0; i < e.named_days.size(); ++i) {
    const NamedDayRow& row = e.named_days[i];
    // The row counts months from 1 and the list from 0, so month 3 selects position 2. Month 0
    // shows the first choice, though the row keeps its 0 until a pick is made. With 12 choices,
    // month 14 selects nothing.
    std::optional<std::size_t> selected;
    if (row.month >= 1 && choices.size() >= row.month) selected = row.month - 1u;
    if (row.month == 0 && !choices.empty()) selected = 0;
    tk::Element pick = tk::element(tk::pick_list(choices, selected, [i](std::size_t at) {
                                     // Turns the picked position back into a month number from 1.
                                     return msg(calendar_edit(DayMonth{i, static_cast<std::uint8_t>(at + 1)}));
                                   }).style(form_pick_list_style));
    body.push_back(panel_header_with_close(
        {calendar_input<DayName>("cal.day_label", row.name, tk::fill(), i, fmt::format("cal-day-{}", i)), std::move(pick),
         calendar_input<DayDay>("cal.days_label", row.day, tk::fixed(52), i, fmt::format("cal-day-{}-day", i))},
        calendar_edit(RemoveDay{i})));
  }
  body.push_back(tk::element(small_text_button(lookup_text("cal.add_feast"), calendar_edit(AddDay{}))));

  if (e.message)
    body.push_back(tk::element(sized_text(*e.message, 11).style([](const tk::Theme& theme) {
      return std::optional<tk::Color>(theme.palette().danger);
    })));
  // Revert carries its edit at all times; Save carries one only while the editor is dirty.
  body.push_back(form_action_bar(lookup_text("cal.revert"), calendar_edit(Revert{}), lookup_text("cal.save"),
                                 e.dirty ? std::optional<Message>(calendar_edit(Save{})) : std::nullopt, 0,
                                 std::nullopt));
  return body;
}

}  // namespace

tk::Element calendar_editor_view(const CalendarEditorState& editor) {
  std::vector<tk::Element> body;
  if (editor.open) {
    // One row of one kind is enough for the full form; Create is offered only when all three lists
    // are empty.
    if (editor.months.empty() && editor.eras.empty() && editor.named_days.empty()) {
      body.push_back(tk::element(sized_text(lookup_text("cal.none"), 12)));
      body.push_back(tk::element(tk::button(sized_text(lookup_text("cal.create"), 13))
                                     .padding(tk::Padding(3, 8))
                                     .style(pill_button_style)
                                     .on_press(msg(calendar_edit(cal_edit::Create{})))));
    } else {
      body = calendar_full_form(editor);
    }
  }
  SectionCardInput card;
  card.title = lookup_text("cal.editor_title");
  card.icon = "anniversaries";
  // Used as a flag rather than a count: several unsaved edits still give 1.
  card.change_count = editor.dirty ? 1 : 0;
  // A closed fold is passed an empty body, because the form above is built only when the editor is
  // open.
  card.expanded = editor.open;
  return form_section_card(std::move(card), calendar_edit(cal_edit::ToggleSection{}),
                           tk::element(tk::column(std::move(body)).spacing(6).width(tk::fill())));
}

}  // namespace corvane::ui
