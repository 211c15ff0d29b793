#pragma once
// The custom-calendar editor's handler: the edits of CalendarEdit on the
// editor's rows, and the save, which checks the rows, writes calendar.toml
// whole and installs the calendar for the whole program.
#include <string>
#include <vector>

#include "gui/app/calendar_editor.hpp"
#include "gui/app/handler.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane {
struct CustomCalendar;
}

namespace corvane::ui {

struct App;

HandlerOutcome handle_calendar_edit_message(App& app, Message message);

// Checks the rows, sets a file on disk that is not the calendar in force
// aside, writes calendar.toml and installs the calendar; a failure is the
// editor's message line. The task is always empty.
tk::Task save_custom_calendar(App& app);

// The rows become the calendar in force (none: empty); clean, no message.
void seed_calendar_editor(CalendarEditorState& editor);

// Twelve months named in the current language, 30 days each.
std::vector<MonthRow> default_month_rows();

// Removes month row `row` with the named days on it; later named days keep
// their month. Nothing for a row past the end.
void remove_month_row(CalendarEditorState& editor, Index row);

// "Invalid calendar: {err}".
std::string calendar_invalid_detail(std::string err);

// The text of calendar.toml for `calendar`.
std::string calendar_toml_text(const CustomCalendar& calendar);

}  // namespace corvane::ui
