#pragma once
// The editor of one research question: its title and question with the
// status, the persons it concerns with a search to add more, the archive
// searches tried (those that found nothing too), the dated log steps, the
// conclusion and notes, and the footer with Save and the change count.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/app/panel_drafts.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// The text of `draft` (a ResearchDraft, const or not) that `field` names.
template <class Draft>
auto& research_draft_text(Draft& draft, ResearchFormField field) {
  switch (field) {
    case ResearchFormField::Title: return draft.title;
    case ResearchFormField::Question: return draft.question;
    case ResearchFormField::Conclusion: return draft.conclusion;
    case ResearchFormField::Notes: break;
  }
  return draft.notes;
}

// The text of an attempt row (const or not) that `field` names.
template <class Row>
auto& research_attempt_text(Row& row, AttemptField field) {
  switch (field) {
    case AttemptField::Date: return row.date;
    case AttemptField::Portal: return row.portal;
    case AttemptField::Place: return row.place;
    case AttemptField::YearFrom: return row.year_from;
    case AttemptField::YearTo: return row.year_to;
    case AttemptField::Found: return row.found;
    case AttemptField::Note: break;
  }
  return row.note;
}

// The ids of the editor's fields that the keyboard focus is sent to: an
// attempt row's field, a log step's date, the search that adds persons.
std::string research_attempt_field_id(std::size_t row, AttemptField field);
std::string research_log_date_id(std::size_t row);
inline constexpr const char* kResearchPersonSearchId = "research-person-search";

// "open", "solved" or "abandoned" in the current language.
std::string research_status_label(ResearchStatus status);

// Title or question not blank.
bool research_draft_savable(const ResearchDraft& draft);

// How many of the eight parts (title, question, conclusion, notes, status,
// log, persons, attempts) differ from the copy taken when editing began;
// 0 without a copy.
std::uint64_t research_change_count(const ResearchDraft& draft, const std::optional<ResearchDraft>& pristine);

// At most eight persons matching the search, those already chosen left out
// (not replaced); none while the search is blank.
std::vector<const PersonListRow*> research_person_matches(std::span<const PersonListRow> rows,
                                                          const ResearchDraft& draft);

tk::Element research_question_editor(std::span<const PersonListRow> rows, const FamilyTree& tree,
                                     const ResearchDraft& draft, const std::optional<ResearchDraft>& pristine);

}  // namespace corvane::ui
