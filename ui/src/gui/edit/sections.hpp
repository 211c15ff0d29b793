#pragma once
// The eight collapsible sections of the person edit form: whether each is
// open, its change count from the field diff, and the one-line summary a
// collapsed section shows, handed to the form's section card.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "gui/app/edit_options.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
struct PersonDraft;
}  // namespace corvane

namespace corvane::ui {

struct PersonFieldDiff;

// The summary of a collapsed section; none gives no summary.
using SectionSummary = std::function<std::optional<std::string>()>;

// The section's icon and title key.
std::string_view section_icon(FormSection section);
std::string_view section_title_key(FormSection section);
// The section that shows a note key (as a field changed both ways names it).
FormSection section_of_note_key(std::string_view key);
// The sum of the diff's counts and set flags that belong to the section.
std::uint64_t section_change_count(const PersonFieldDiff& diff, FormSection section);

// The section card of `section`: collapsed when its code is in `collapsed`;
// the summary is asked for only then, and the body is dropped.
tk::Element edit_form_section(const std::set<std::uint8_t>& collapsed, const PersonFieldDiff& diff,
                              FormSection section, std::optional<std::uint64_t> item_count,
                              const SectionSummary& summary, tk::Element body);

// The summaries, each shortened; none when it has no part.
std::optional<std::string> family_section_summary(const PersonDraft& draft, const FamilyTree& tree);
std::optional<std::string> events_section_summary(const PersonDraft& draft);
std::optional<std::string> sources_section_summary(const PersonDraft& draft);
std::optional<std::string> notes_section_summary(const PersonDraft& draft);
std::optional<std::string> meta_section_summary(const PersonDraft& draft);

}  // namespace corvane::ui
