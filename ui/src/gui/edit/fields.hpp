#pragma once
// The pieces every field of the person edit form is built from: the line a
// date input shows under it, the form's text, date and place fields with
// their looks, the add-place button and the key-stop check box.
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "dates/stored_form.hpp"
#include "gui/app/combo_id.hpp"
#include "gui/app/fact_ref.hpp"
#include "gui/app/place_field.hpp"
#include "gui/edit/field_messages.hpp"
#include "tk/button.hpp"
#include "tk/element.hpp"
#include "tk/theme.hpp"

namespace corvane {
struct CalendarDate;
}

namespace corvane::ui {

// What a date input shows under it: nothing (blank, or a date typed in its
// stored form), a reading in the success colour, or the no-year warning in
// the danger colour.
struct DateInputHint {
  enum class Kind : std::uint8_t { Empty, Interpreted, AsTyped, Unrecognized };
  Kind kind = Kind::Empty;
  std::string text;
  bool operator==(const DateInputHint&) const = default;
};

// The reading of `text`: a feast, Julian, dual-year or custom-calendar date
// first, then whether `parse_year` finds a year, then the display form.
// `parse_year` is the profile's date parser (none: every text has a year).
DateInputHint date_input_hint(std::string_view text, DateYearFn parse_year);

// The reading line of a calendar reading of the trimmed text `typed` (a
// feast date, a Julian date shown with its Gregorian day, a dual year, or a
// date of the custom calendar).
DateInputHint calendar_date_hint(const CalendarDate& date, std::string_view typed);

// A date as written in the hints: sign, at least four year digits, "-MM-DD".
std::string hint_date_text(std::int64_t year, std::int64_t month, std::int64_t day);

enum class FieldLook : std::uint8_t { Plain, Changed, Warning };

// A field's label, marked when the note key `key` is among `both_ways`:
// the field was changed both in the form and in the file.
std::string field_label(std::string label, const std::set<std::string>& both_ways, std::string_view key);
tk::TextInputStyle field_look_style(const tk::Theme& theme, tk::Status status, FieldLook look);

// The form's text field: the label row (marker when changed) over an input
// that sends `on_edit` with its whole text; `look` Changed when `changed`.
tk::Element form_text_field(std::string label, std::string value, bool changed, TextMessage on_edit);
// The same with an id on its input, for a focus task to reach it.
tk::Element form_text_field(std::string label, std::string value, bool changed, TextMessage on_edit, std::string id);
// The date field: the label row with the field's hint, the input (warning
// look for an unrecognised date, else changed or plain), and the reading line.
tk::Element form_date_field(std::string label, std::optional<std::string> hint, std::string value, bool changed,
                            DateYearFn parse_year, TextMessage on_edit);
// A place field: a combo over `place_names` (options only while `id` is the
// open combo) beside the add-place button; the input keeps the plain look.
tk::Element form_place_field(std::string label, std::string value, bool changed, ComboId id,
                             std::optional<ComboId> open, PlaceField target, std::span<const std::string> place_names,
                             TextMessage on_edit);
// "+ place": sends OpenPlaceEditor with the typed text (also empty) and the field.
tk::Button add_place_button(std::string place_text, PlaceField target);
// "Key stop in the Life story"; sends EditFactHighlight only when enabled.
tk::Element key_stop_checkbox(bool ticked, const FactRef& fact, bool enabled);

}  // namespace corvane::ui
