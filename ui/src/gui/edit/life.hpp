#pragma once
// The body of the Life section: birth and death dates with their readings,
// places with their pick lists and add-place buttons, notes, the cause of
// death, the deceased flag and the two key stops of the life story.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dates/stored_form.hpp"
#include "gui/app/combo_id.hpp"
#include "tk/element.hpp"

namespace corvane {
struct PersonDraft;
}

namespace corvane::ui {

struct PersonFieldDiff;

// The death can be a key stop once something is known of it: deceased, a
// non-blank date, place, note or cause, or a citation.
bool death_key_stop_enabled(const PersonDraft& draft);
// The birth date's info text: the date formats with the approximate examples.
std::string date_format_hint();

std::vector<tk::Element> life_section_body(const PersonDraft& draft, const PersonFieldDiff& diff,
                                           std::optional<ComboId> open, std::span<const std::string> place_names,
                                           DateYearFn parse_year);

}  // namespace corvane::ui
