#pragma once
// The fold of the "On this day" panel in which the vault's own calendar is
// edited: its months, eras and named days as typed, Create, Revert and Save.
#include "gui/app/calendar_editor.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

tk::Element calendar_editor_view(const CalendarEditorState& editor);

}  // namespace corvane::ui
