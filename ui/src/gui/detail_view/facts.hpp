#pragma once
// The small pieces every section of the person inspector shares: the
// person's title, the label-and-value row, the date-and-place text, the
// facts line of an event, the frame of a section, the events a person takes
// part in, citation texts and the colour of an event kind.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/style.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/state/back_references.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"
#include "tk/theme.hpp"

namespace corvane::ui {

// The non-blank ones of the name prefix, the display name and the suffix,
// each as stored, joined by single spaces.
std::string person_title(const Person& person);

// "label:" (13, muted) and the value (14), 6 apart, wrapping.
tk::Element labelled_value_row(std::string label, std::string value);

// The displayed date and the place joined by ", ", either alone, or empty.
std::string date_place_text(const std::optional<std::string>& date, const std::string* place);

// The base, then "label: value" for each non-blank cause, age, agency and
// address, joined by " · "; then " — " and the note when it is not blank.
std::string event_facts_text(std::string base, const EventTexts& facts);

// A titled card with an icon and the count (panel mode), or a heading
// over the rows without the count (plain mode).
tk::Element inspector_section(bool card, std::string_view icon, std::string title,
                              std::optional<std::uint64_t> count, std::vector<tk::Element> rows);
// The plain form's heading: an 8-pixel gap, the title (Inter semibold 17)
// and a full-width 1-pixel rule.
tk::Element inspector_section_heading(std::string title);

// The colour of the kind's group: the one set in the settings, else the
// built-in one (the same table the timeline filter reads).
Rgba event_kind_color(EventKind kind);
tk::Color to_tk_color(const Rgba& rgba);

// The source's title (or the display text, or the target as written) and
// the detail after it.
std::string citation_label(const FamilyTree& tree, const SourceCitation& citation);
// Page, record date, role, the transcript (60 characters at most, in „…”)
// joined by " · ", and the certainty in brackets after two blanks.
std::string citation_detail_text(const SourceCitation& citation);

// The name under the name-order setting, as format_person_name gives it.
std::string formatted_name(const Person& person);

}  // namespace corvane::ui
