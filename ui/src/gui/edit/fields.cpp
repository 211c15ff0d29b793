/*
 * Turns field values into form controls and, for dates, into a line that says how the text was
 * read. Date text is trimmed and tried in order: as a calendar reading, as text with a year in it,
 * as a numeric date whose month and day can exist, and last against its display form. The kind of
 * that reading then decides both the input's look and whether a line appears under it. No state is
 * kept between calls: each control is built from the value passed in, and an edit leaves as a
 * message made by the caller's callback.
 */
#include "gui/edit/fields.hpp"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "dates/display.hpp"
#include "dates/historical.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

using HintKind = DateInputHint::Kind;

DateInputHint interpreted(std::string text) { return {HintKind::Interpreted, std::move(text)}; }

// The custom calendar's reading: the year, and month and day when the
// calendar names the month and the day is given.
std::string custom_date_hint(const CalendarDate& date, std::string_view trimmed) {
  const std::string year = fmt::format("{}", date.year);
  // The shared pointer is held to the end of the function because `month` below refers into the
  // calendar.
  const std::shared_ptr<const CustomCalendar> calendar = current_custom_calendar();
  // A month beyond the calendar's list, such as 14 where 13 are named, would index past the end
  // below, so it falls back to the year alone, as does a date without a month or day.
  if (!calendar || date.month == 0 || date.month > calendar->month.size() || date.day == 0)
    return lookup_text_with_args("hint.date_custom_year", {{"year", year}});
  const std::string& month = calendar->month[date.month - 1].name;
  const std::string day = fmt::format("{}", date.day);
  // The typed words are needed here: the date holds only the day's number, while the words may
  // match a day that has a name.
  const std::optional<NamedDayMatch> named = match_named_day(calendar->day, text::split_white_space(trimmed));
  if (named && named->named_day)
    return lookup_text_with_args("hint.date_custom_feast",
                                 {{"year", year}, {"month", month}, {"day", day}, {"feast", named->named_day->name}});
  return lookup_text_with_args("hint.date_custom", {{"year", year}, {"month", month}, {"day", day}});
}

// The look is fixed when the form is drawn; the theme and status arrive with each styling call.
tk::TextInput form_input(std::string value, FieldLook look, TextMessage on_edit) {
  return padded_text_input("", std::move(value))
      .style([look](const tk::Theme& theme, tk::Status status) { return field_look_style(theme, status, look); })
      .on_input([edit = std::move(on_edit)](std::string text) { return msg(edit(std::move(text))); });
}

// A number of one or more ASCII digits, or nothing.
std::optional<int> small_number(std::string_view piece) {
  // Four digits at most keep the sum below 10000, so it cannot overflow an int. The callers here
  // pass one or two digits.
  if (piece.empty() || piece.size() > 4 || !text::all_ascii_digits(piece)) return std::nullopt;
  int value = 0;
  for (char c : piece) value = value * 10 + (c - '0');
  return value;
}

bool is_month(std::optional<int> n) { return n && *n >= 1 && *n <= 12; }
// One limit serves every month: the test asks only whether the number can be a day at all, so 0
// and 32 fail.
bool is_day(std::optional<int> n) { return n && *n >= 1 && *n <= 31; }

// A word written as a numeric date that names no day of a calendar: a
// year with a month past 12 or a day past 31 ("1890-13-45"), or a day and
// month that are neither way round ("45/13/1890"). A reader takes such a
// text for words with a year in them, so it would be kept without a word.
bool names_no_day(std::string_view word) {
  // The search for a hyphen starts at the second character, so the minus of a negative year is no
  // separator: "-500" has none, while "-500-13-01" loses its sign below and splits into 500, 13
  // and 01.
  const char separator = word.find('-', 1) != std::string_view::npos ? '-'
                         : word.find('/') != std::string_view::npos  ? '/'
                         : word.find('.') != std::string_view::npos  ? '.'
                                                                     : '\0';
  if (separator == '\0') return false;
  if (separator == '-' && word.front() == '-') word.remove_prefix(1);
  std::vector<std::string_view> pieces;
  // The piece after the last separator is added even when empty, so "1890-" gives "1890" and "",
  // which the digit test then turns down.
  for (std::size_t start = 0;;) {
    const std::size_t at = word.find(separator, start);
    pieces.push_back(word.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  if (pieces.size() < 2 || pieces.size() > 3) return false;
  for (std::string_view piece : pieces)
    if (piece.empty() || !text::all_ascii_digits(piece)) return false;
  if (separator == '-') {
    // Year first: Y-M or Y-M-D.
    if (pieces[0].size() < 3 || pieces[1].size() > 2 || (pieces.size() == 3 && pieces[2].size() > 2)) return false;
    // "1890-13-45" has month 13 and gives true; "1890-12" gives false. A span such as "1890-1895"
    // has already left above, as its second piece has four digits.
    return !is_month(small_number(pieces[1])) || (pieces.size() == 3 && !is_day(small_number(pieces[2])));
  }
  // Year last: D/M/Y or M/D/Y (a plain decimal such as "1.5" is no date).
  if (pieces.size() != 3 || pieces[2].size() < 3 || pieces[0].size() > 2 || pieces[1].size() > 2) return false;
  const std::optional<int> a = small_number(pieces[0]);
  const std::optional<int> b = small_number(pieces[1]);
  // Either order will do: "25/12/1890" and "12/25/1890" both name a day. With 45 and 13 neither
  // reading holds, so the result is true.
  return !((is_day(a) && is_month(b)) || (is_month(a) && is_day(b)));
}

// Works word by word, so a date inside a phrase is found too. Brackets and closing punctuation are
// stripped first: "(1890-13-45)," is tested as "1890-13-45".
bool holds_date_of_no_day(std::string_view text) {
  for (std::string_view word : text::split_white_space(text)) {
    while (!word.empty() && (word.back() == ',' || word.back() == ';' || word.back() == ')')) word.remove_suffix(1);
    while (!word.empty() && word.front() == '(') word.remove_prefix(1);
    if (word.size() >= 3 && names_no_day(word)) return true;
  }
  return false;
}

}  // namespace

// The sign is written apart because the width of four would count it: year -44 becomes "-0044",
// where formatting it directly would give "-044".
std::string hint_date_text(std::int64_t year, std::int64_t month, std::int64_t day) {
  return fmt::format("{}{:04}-{:02}-{:02}", year < 0 ? "-" : "", year < 0 ? -year : year, month, day);
}

// A custom date leaves the switch for the last line, the only one that uses `typed`.
DateInputHint calendar_date_hint(const CalendarDate& date, std::string_view typed) {
  switch (date.kind) {
    case CalendarDate::Kind::FixedFeast:
    case CalendarDate::Kind::MovableFeast:
      return interpreted(
          lookup_text_with_args("hint.date_feast", {{"date", hint_date_text(date.year, date.month, date.day)}}));
    case CalendarDate::Kind::JulianFeast: {
      // In 64 bits: the day numbers of the years near the limits do not fit in 32.
      const CivilDate gregorian = from_julian_day(to_julian_day(date.year, date.month, date.day, true), false);
      return interpreted(lookup_text_with_args(
          "hint.date_feast_julian", {{"julian", hint_date_text(date.year, date.month, date.day)},
                                     {"gregorian", hint_date_text(gregorian.year, gregorian.month, gregorian.day)}}));
    }
    case CalendarDate::Kind::DoubleDated:
      return interpreted(lookup_text_with_args("hint.date_dual", {{"year", fmt::format("{}", date.year)}}));
    case CalendarDate::Kind::CustomDate: break;
  }
  return interpreted(custom_date_hint(date, typed));
}

// The order settles which line is shown. A calendar reading returns before the year test, so its
// text need not satisfy the parser. A text without a year gets the no-year warning even when it
// also holds an impossible day.
DateInputHint date_input_hint(std::string_view text, DateYearFn parse_year) {
  const std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return {};
  if (const std::optional<CalendarDate> date = resolve_calendar_date(trimmed)) return calendar_date_hint(*date, trimmed);
  // date_text_year steps in for a null parser, so the year test is made in either case.
  if (!(parse_year ? parse_year : &date_text_year)(trimmed))
    return {HintKind::Unrecognized, lookup_text("hint.date_unrecognized")};
  if (holds_date_of_no_day(trimmed)) return {HintKind::Unrecognized, lookup_text("hint.date_no_such_day")};
  std::string shown = display_imprecise_date(normalize_date_text(trimmed));
  // Compared with the trimmed text, so spaces around a date already in display form bring up no
  // line.
  if (shown == trimmed) return {HintKind::AsTyped, {}};
  return interpreted("\xE2\x86\x92 " + shown);
}

tk::TextInputStyle field_look_style(const tk::Theme& theme, tk::Status status, FieldLook look) {
  switch (look) {
    case FieldLook::Warning: return error_text_input_style(theme, status);
    case FieldLook::Changed: return accent_text_input_style(theme, status);
    case FieldLook::Plain: break;
  }
  return form_text_input_style(theme, status);
}

// `changed` is used twice: it picks the input's accent look and goes to the label row for the
// marker.
tk::Element form_text_field(std::string label, std::string value, bool changed, TextMessage on_edit) {
  tk::TextInput input = form_input(std::move(value), changed ? FieldLook::Changed : FieldLook::Plain, std::move(on_edit));
  return labelled_field(std::move(label), changed, std::nullopt, tk::element(std::move(input)));
}

tk::Element form_text_field(std::string label, std::string value, bool changed, TextMessage on_edit, std::string id) {
  tk::TextInput input = form_input(std::move(value), changed ? FieldLook::Changed : FieldLook::Plain, std::move(on_edit));
  // The id has to be set before the input is moved into its element.
  input.id(std::move(id));
  return labelled_field(std::move(label), changed, std::nullopt, tk::element(std::move(input)));
}

tk::Element form_date_field(std::string label, std::optional<std::string> hint, std::string value, bool changed,
                            DateYearFn parse_year, TextMessage on_edit) {
  // Must be read before `value` is moved into the input below.
  DateInputHint reading = date_input_hint(value, parse_year);
  // The warning wins over the changed look. The label row still receives `changed`, so the field
  // does not lose that mark.
  const FieldLook look = reading.kind == HintKind::Unrecognized ? FieldLook::Warning
                         : changed                              ? FieldLook::Changed
                                                                : FieldLook::Plain;
  std::vector<tk::Element> parts;
  parts.push_back(field_label_row(std::move(label), changed, std::move(hint)));
  parts.push_back(tk::element(form_input(std::move(value), look, std::move(on_edit))));
  if (reading.kind == HintKind::Interpreted || reading.kind == HintKind::Unrecognized) {
    tk::TextColorFn colour = reading.kind == HintKind::Interpreted ? tk::TextColorFn(success_text_color)
                                                                   : tk::TextColorFn(danger_text_style);
    parts.push_back(tk::element(sized_text(std::move(reading.text), 11).style(std::move(colour))));
  }
  return tk::element(tk::column(std::move(parts)).spacing(2));
}

tk::Element form_place_field(std::string label, std::string value, bool changed, ComboId id,
                             std::optional<ComboId> open, PlaceField target, std::span<const std::string> place_names,
                             TextMessage on_edit) {
  std::vector<ComboOption> options;
  // Names are ranked only for the open combo, so closed place fields cost no search.
  if (open && *open == id) {
    for (const RankedMatch& match : rank_search_matches(value, place_names))
      options.push_back({m::PlacePicked{target, *match.label}, *match.label, match.exact});
  }
  // Copies the text, so it has to come before the next line moves `value` away.
  tk::Button add = add_place_button(value, target);
  tk::TextInput input = form_input(std::move(value), FieldLook::Plain, std::move(on_edit));
  tk::Element combo = combo_field(id, open, std::move(input), std::move(options), {});
  tk::Element row =
      tk::element(tk::row({std::move(combo), tk::element(std::move(add))}).spacing(4).align_y(tk::Alignment::Start));
  return labelled_field(std::move(label), changed, std::nullopt, std::move(row));
}

tk::Button add_place_button(std::string place_text, PlaceField target) {
  return tk::button(sized_text(lookup_text("place.add_short"), 12))
      .padding(tk::Padding(2, 6))
      .style(tinted_pill_style)
      .on_press(msg(m::OpenPlaceEditor{std::move(place_text), target}));
}

tk::Element key_stop_checkbox(bool ticked, const FactRef& fact, bool enabled) {
  tk::Checkbox box = tk::checkbox(lookup_text("edit.highlight"), ticked).size(16).spacing(8).style(form_checkbox_style);
  // Without a handler the box still shows its tick but sends nothing.
  if (enabled) box.on_toggle([send = fact_highlight_message(fact)](bool on) { return msg(send(on)); });
  return tk::element(std::move(box));
}

std::string field_label(std::string label, const std::set<std::string>& both_ways, std::string_view key) {
  // The key is copied into a string because the set looks up by std::string.
  if (!both_ways.contains(std::string(key))) return label;
  return label + " \u00b7 " + lookup_text("edit.changed_both_ways_mark");
}

}  // namespace corvane::ui
