#pragma once
// The custom-calendar editor as typed (the calendar fold of the "On this
// day" panel) and the edits its controls send (the payload of CalendarEdit).
// Every number stays the text typed until the calendar is saved.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gui/app/messages/types.hpp"

namespace corvane::ui {

struct MonthRow {
  std::string name;
  std::string days;
  bool operator==(const MonthRow&) const = default;
};
struct EraRow {
  std::string name;
  std::string start;
  bool operator==(const EraRow&) const = default;
};
// `month`: the 1-based position of a month row, chosen from the rows, never typed.
struct NamedDayRow {
  std::string name;
  std::uint8_t month = 1;
  std::string day;
  bool operator==(const NamedDayRow&) const = default;
};

struct CalendarEditorState {
  std::vector<MonthRow> months;
  std::vector<EraRow> eras;
  std::vector<NamedDayRow> named_days;
  // The text of the last failed save; none otherwise.
  std::optional<std::string> message;
  bool open = false;
  bool dirty = false;
  bool operator==(const CalendarEditorState&) const = default;
};

// One edit of the calendar editor; variants in their fixed order.
namespace cal_edit {
struct ToggleSection {};
struct Create {};
struct AddMonth {};
struct RemoveMonth { Index row = 0; };
struct MonthName { Index row = 0; std::string text; };
struct MonthDays { Index row = 0; std::string text; };
struct AddEra {};
struct RemoveEra { Index row = 0; };
struct EraName { Index row = 0; std::string text; };
struct EraStart { Index row = 0; std::string text; };
struct AddDay {};
struct RemoveDay { Index row = 0; };
struct DayName { Index row = 0; std::string text; };
struct DayMonth { Index row = 0; std::uint8_t month = 1; };
struct DayDay { Index row = 0; std::string text; };
struct Save {};
struct Revert {};
}  // namespace cal_edit

struct CalendarEditMsg {
  std::variant<cal_edit::ToggleSection, cal_edit::Create, cal_edit::AddMonth, cal_edit::RemoveMonth,
               cal_edit::MonthName, cal_edit::MonthDays, cal_edit::AddEra, cal_edit::RemoveEra, cal_edit::EraName,
               cal_edit::EraStart, cal_edit::AddDay, cal_edit::RemoveDay, cal_edit::DayName, cal_edit::DayMonth,
               cal_edit::DayDay, cal_edit::Save, cal_edit::Revert>
      edit;
};

}  // namespace corvane::ui
