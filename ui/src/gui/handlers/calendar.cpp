/*
 * Runs the custom calendar editor: edits change rows of typed text, and only a save turns them
 * into a calendar. The save checks the rows, sets a differing file aside, writes the new one and
 * then installs the calendar, so a failure on the way leaves the calendar in force as it was. The
 * editor's dirty flag ties the parts together: edits set it, seeding and a successful save clear
 * it, and reopening the section reloads the rows only while it is clear.
 */
#include "gui/handlers/calendar.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "files.hpp"
#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "toml_writer.hpp"
#include "typed_number.hpp"

namespace corvane::ui {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCalendarLog = "corvane_ui::gui::handlers::calendar";
constexpr const char* kCalendarFile = "calendar.toml";

// A whole number as typed: trimmed, one sign at most ("-" only where
// `negative` allows it), digits, within [lo, hi].
std::optional<std::int64_t> calendar_number(std::string_view typed, bool negative, std::int64_t lo, std::int64_t hi) {
  const std::string_view trimmed = text::trim(typed);
  // Refused before parsing, so that even "-0" fails where no sign is allowed, although its value
  // would be within the range.
  if (!negative && trimmed.starts_with('-')) return std::nullopt;
  const std::optional<std::int32_t> value = parse_typed_int32(trimmed);
  // Callers pass the limits of the type they store, which keeps their narrowing casts exact:
  // "70000" days parses here but is above 65535 and gives none.
  if (!value || *value < lo || *value > hi) return std::nullopt;
  return *value;
}

// The pointer leads into the vector, so it must be used before rows are added or removed.
template <class Row>
Row* calendar_row(std::vector<Row>& rows, Index i) {
  return i < rows.size() ? &rows[i] : nullptr;
}

template <class Row>
bool erase_calendar_row(std::vector<Row>& rows, Index i) {
  // False tells the handler that nothing changed, so a stale row index does not mark the editor as
  // dirty.
  if (i >= rows.size()) return false;
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

// The edit applied; false when it named a row past the end (nothing changes).
bool apply_calendar_edit(CalendarEditorState& e, const CalendarEditMsg& msg) {
  using namespace cal_edit;
  // Numbers stay as typed text here, so a half-typed value can stand in its row until the save
  // checks it. The kinds without a branch, such as Save or Revert, give false; the handler deals
  // with them before it calls this.
  return std::visit(
      [&e](const auto& edit) -> bool {
        using T = std::decay_t<decltype(edit)>;
        if constexpr (std::is_same_v<T, AddMonth>) {
          e.months.push_back({std::string(), "30"});
          return true;
        } else if constexpr (std::is_same_v<T, RemoveMonth>) {
          // Asked before the removal, which shrinks the list: with three months and row 2, the
          // same test afterwards would be 2 < 2 and report no change.
          const bool known = edit.row < e.months.size();
          remove_month_row(e, edit.row);
          return known;
        } else if constexpr (std::is_same_v<T, MonthName>) {
          // The comma operator makes the assignment first and then returns true; the other field
          // edits use the same form.
          if (auto* row = calendar_row(e.months, edit.row)) return row->name = edit.text, true;
          return false;
        } else if constexpr (std::is_same_v<T, MonthDays>) {
          if (auto* row = calendar_row(e.months, edit.row)) return row->days = edit.text, true;
          return false;
        } else if constexpr (std::is_same_v<T, AddEra>) {
          e.eras.push_back({std::string(), "0"});
          return true;
        } else if constexpr (std::is_same_v<T, RemoveEra>) {
          return erase_calendar_row(e.eras, edit.row);
        } else if constexpr (std::is_same_v<T, EraName>) {
          if (auto* row = calendar_row(e.eras, edit.row)) return row->name = edit.text, true;
          return false;
        } else if constexpr (std::is_same_v<T, EraStart>) {
          if (auto* row = calendar_row(e.eras, edit.row)) return row->start = edit.text, true;
          return false;
        } else if constexpr (std::is_same_v<T, AddDay>) {
          e.named_days.push_back({std::string(), 1, "1"});
          return true;
        } else if constexpr (std::is_same_v<T, RemoveDay>) {
          return erase_calendar_row(e.named_days, edit.row);
        } else if constexpr (std::is_same_v<T, DayName>) {
          if (auto* row = calendar_row(e.named_days, edit.row)) return row->name = edit.text, true;
          return false;
        } else if constexpr (std::is_same_v<T, DayMonth>) {
          if (auto* row = calendar_row(e.named_days, edit.row)) return row->month = edit.month, true;
          return false;
        } else if constexpr (std::is_same_v<T, DayDay>) {
          if (auto* row = calendar_row(e.named_days, edit.row)) return row->day = edit.text, true;
          return false;
        } else {
          return false;
        }
      },
      msg.edit);
}

// The calendar the rows describe, or the text key of the first check that fails.
std::variant<CustomCalendar, std::string> calendar_from_rows(const CalendarEditorState& e) {
  // Checks run from numbers to blank names, zero-day months and last the calendar's own
  // validation, and the first failure ends them. The failure text is already looked up, so the
  // save can show it as it is.
  CustomCalendar cal;
  for (const MonthRow& row : e.months) {
    // A 0 passes at this point on purpose of the later check, which answers it with a message of
    // its own instead of the general one.
    auto days = calendar_number(row.days, false, 0, std::numeric_limits<std::uint16_t>::max());
    if (!days) return lookup_text("cal.invalid");
    cal.month.push_back({row.name, static_cast<std::uint16_t>(*days)});
  }
  for (const EraRow& row : e.eras) {
    auto start = calendar_number(row.start, true, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    if (!start) return lookup_text("cal.invalid");
    cal.era.push_back({row.name, static_cast<std::int32_t>(*start)});
  }
  for (const NamedDayRow& row : e.named_days) {
    // This range is only what the stored type can hold; the loop does not compare the day with the
    // length of its month.
    auto day = calendar_number(row.day, false, 0, std::numeric_limits<std::uint8_t>::max());
    if (!day) return lookup_text("cal.invalid");
    cal.day.push_back({row.name, row.month, static_cast<std::uint8_t>(*day)});
  }
  auto blank = [](const auto& list) {
    return std::any_of(list.begin(), list.end(), [](const auto& x) { return text::is_blank(x.name); });
  };
  if (blank(cal.month) || blank(cal.era) || blank(cal.day)) return lookup_text("cal.blank_name");
  if (std::any_of(cal.month.begin(), cal.month.end(), [](const auto& m) { return m.days == 0; }))
    return lookup_text("cal.zero_days");
  if (std::optional<std::string> why = validate_custom_calendar(cal)) return calendar_invalid_detail(std::move(*why));
  return cal;
}

// The chosen day of the anniversaries panel, within the new calendar.
void limit_anniversary_day(AnniversariesState& day, const CustomCalendar& cal) {
  // An empty calendar still gives 1 here, so the clamp below has a valid range.
  const std::uint8_t max_month = static_cast<std::uint8_t>(std::clamp<std::size_t>(cal.month.size(), 1, 12));
  day.month = std::clamp<std::uint8_t>(day.month, 1, max_month);
  // The month is limited first because its length sets the limit for the day. In a month of 5 days
  // a chosen 20 becomes 5; a month of 40 days still stops at 31, and without months the limit
  // stays 31.
  std::uint8_t max_day = 31;
  if (!cal.month.empty() && day.month <= cal.month.size())
    max_day = static_cast<std::uint8_t>(std::clamp<std::uint16_t>(cal.month[day.month - 1].days, 1, 31));
  day.day = std::clamp<std::uint8_t>(day.day, 1, max_day);
}

// A calendar.toml that is not the calendar in force (it did not load, or
// was changed outside) is kept as ".bad" before the new one replaces it.
// Gives the copy's path when one was made.
std::optional<fs::path> keep_foreign_calendar_file(const fs::path& file) {
  std::error_code ec;
  // The link itself is examined, not its target, so a symbolic link is left alone just like a
  // missing file. The error code keeps a failed look from throwing.
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return std::nullopt;
  if (auto text = platform::read_file_bytes(file)) {
    const std::shared_ptr<const CustomCalendar> in_force = current_custom_calendar();
    const Result<CustomCalendar> on_disk = parse_calendar_toml(*text);
    // The parsed calendars are compared, not the bytes, so a file that differs only in layout
    // counts as the same. A file that cannot be read or parsed, or that exists while no calendar
    // is in force, goes on to be set aside.
    if (on_disk && in_force && *on_disk == *in_force) return std::nullopt;
  }
  return set_unreadable_file_aside(file);
}

}  // namespace

std::string calendar_invalid_detail(std::string err) {
  return lookup_text_with_args("cal.invalid_detail", {{"err", std::move(err)}});
}

std::vector<MonthRow> default_month_rows() {
  std::vector<MonthRow> rows;
  for (int n = 1; n <= 12; ++n) rows.push_back({lookup_text(fmt::format("cal.m{}", n)), "30"});
  return rows;
}

// Rows count from 0 but a named day's month counts from 1. Removing row 1 means month 2: its days
// go, a day in month 5 moves to month 4, and one in month 1 stays.
void remove_month_row(CalendarEditorState& editor, Index row) {
  if (row >= editor.months.size()) return;
  editor.months.erase(editor.months.begin() + static_cast<std::ptrdiff_t>(row));
  const std::size_t gone = row + 1;
  // Must come before the shift; otherwise days of the following month would take the removed
  // number and be erased too.
  std::erase_if(editor.named_days, [gone](const NamedDayRow& d) { return d.month == gone; });
  for (NamedDayRow& d : editor.named_days)
    if (d.month > gone) --d.month;
  editor.dirty = true;
}

// Throws away whatever is in the rows, so a caller that wants to keep unsaved edits has to look at
// the dirty flag first.
void seed_calendar_editor(CalendarEditorState& editor) {
  editor.months.clear();
  editor.eras.clear();
  editor.named_days.clear();
  // Holding the shared pointer keeps this calendar alive while its rows are copied. With none in
  // force the three lists stay empty.
  if (const std::shared_ptr<const CustomCalendar> cal = current_custom_calendar()) {
    for (const auto& m : cal->month) editor.months.push_back({m.name, fmt::format("{}", m.days)});
    for (const auto& e : cal->era) editor.eras.push_back({e.name, fmt::format("{}", e.start)});
    for (const auto& d : cal->day) editor.named_days.push_back({d.name, d.month, fmt::format("{}", d.day)});
  }
  editor.dirty = false;
  editor.message.reset();
}

std::string calendar_toml_text(const CustomCalendar& cal) {
  TomlTable root;
  auto list = [&root](const char* key, auto&& rows, auto&& fill) {
    TomlArray array;
    for (const auto& row : rows) {
      TomlTable t;
      fill(t, row);
      array.emplace_back(std::move(t));
    }
    root.set(key, std::move(array));
  };
  // Empty lists first, so that their lines stand before every table.
  for (const char* key : {"month", "era", "day"}) {
    const bool empty = key == std::string_view("month") ? cal.month.empty()
                       : key == std::string_view("era") ? cal.era.empty()
                                                        : cal.day.empty();
    // In TOML a key line after a table header belongs to that table, so an empty era list written
    // after the months would be read as part of the last month.
    if (empty) root.set(key, TomlArray{});
  }
  if (!cal.month.empty())
    list("month", cal.month, [](TomlTable& t, const CustomCalendar::Month& m) {
      t.set("name", m.name);
      t.set("days", std::int64_t{m.days});
    });
  if (!cal.era.empty())
    list("era", cal.era, [](TomlTable& t, const CustomCalendar::Era& e) {
      t.set("name", e.name);
      t.set("start", std::int64_t{e.start});
    });
  if (!cal.day.empty())
    list("day", cal.day, [](TomlTable& t, const CustomCalendar::NamedDay& d) {
      t.set("name", d.name);
      t.set("month", std::int64_t{d.month});
      t.set("day", std::int64_t{d.day});
    });
  return write_toml_document(root);
}

// Each failure returns with the rows and the dirty flag untouched, so the user can correct them
// and save again.
tk::Task save_custom_calendar(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  CalendarEditorState& editor = ws->calendar_editor;
  auto built = calendar_from_rows(editor);
  if (auto* why = std::get_if<std::string>(&built)) {
    editor.message = std::move(*why);
    return {};
  }
  CustomCalendar cal = std::get<CustomCalendar>(std::move(built));
  const fs::path file = ws->vault_root / kCalendarFile;
  // Has to happen before the write, which replaces the file under this name.
  const std::optional<fs::path> kept = keep_foreign_calendar_file(file);
  if (Status written = write_file_atomically(file, calendar_toml_text(cal)); !written) {
    editor.message = lookup_text_with_args("cal.write_failed", {{"err", written.error().message}});
    return {};
  }
  editor.dirty = false;
  editor.message.reset();
  // Needs the calendar before the next line moves it away.
  limit_anniversary_day(ws->anniversaries, cal);
  set_custom_calendar(std::move(cal));
  app.refresh_open_tabs();
  // The anniversaries and every list that reads dates are built again by
  // the dispatcher's step after the message.
  app.derived_lists_revision.reset();
  std::string saved = lookup_text("cal.saved");
  if (kept) {
    LOG_WARN(kCalendarLog, "calendar.toml was not the calendar in force; kept as {}", kept->string());
    saved += " \u00b7 ";
    saved += lookup_text_with_args("status.settings_file_kept",
                                   {{"file", kCalendarFile}, {"copy", kept->filename().string()}});
  }
  app.set_status(StatusLine::ordinary(std::move(saved)));
  return {};
}

HandlerOutcome handle_calendar_edit_message(App& app, Message message) {
  const auto* m = message.get_if<m::CalendarEdit>();
  if (!m) return HandlerOutcome::pass(std::move(message));
  VaultWorkspace* ws = app.workspace();
  // An edit without a workspace or a payload is still consumed, so it is not passed on.
  if (!ws || !m->v0) return HandlerOutcome::consumed();
  CalendarEditorState& e = ws->calendar_editor;
  const CalendarEditMsg& edit = *m->v0;
  if (std::holds_alternative<cal_edit::ToggleSection>(edit.edit)) {
    e.open = !e.open;
    // Rows with unsaved edits survive closing and reopening the section; clean ones are read again
    // from the calendar in force.
    if (e.open && !e.dirty) seed_calendar_editor(e);
  } else if (std::holds_alternative<cal_edit::Create>(edit.edit)) {
    e.months = default_month_rows();
    e.eras.clear();
    e.named_days.clear();
    // The twelve default months exist only in the editor until a save, and the flag keeps a
    // reopening from replacing them.
    e.dirty = true;
    e.message.reset();
  } else if (std::holds_alternative<cal_edit::Save>(edit.edit)) {
    return HandlerOutcome::consumed(save_custom_calendar(app));
  } else if (std::holds_alternative<cal_edit::Revert>(edit.edit)) {
    seed_calendar_editor(e);
  } else if (apply_calendar_edit(e, edit)) {
    // Reached only when a row was really added, changed or removed. An earlier failure message
    // stays until the next save, Create or reseeding replaces or clears it.
    e.dirty = true;
  }
  return HandlerOutcome::consumed();
}

}  // namespace corvane::ui
