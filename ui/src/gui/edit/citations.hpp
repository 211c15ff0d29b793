#pragma once
// The citations of one fact of the edited person (an event, an attribute,
// a couple event, the birth, the death or the person as a whole) with their
// add button and, where the fact can carry one, its evidence-gap editor; and
// the form's Sources section, which shows it for the birth, the death and
// the person-level sources.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/combo_id.hpp"
#include "gui/app/fact_ref.hpp"
#include "tk/element.hpp"

namespace corvane {
struct NoEvidence;
struct SourceCitation;
struct PersonDraft;
}  // namespace corvane

namespace corvane::ui {

// The candidates of the source and category combos.
struct CitationLists {
  std::span<const std::string> source_titles;
  std::span<const std::string> categories;
};

// `gap` is the fact's gap state, or null for a fact without one (the person).
tk::Element citation_editor(const FactRef& fact, const std::vector<SourceCitation>& citations,
                            const std::optional<NoEvidence>* gap, CitationLists lists, std::optional<ComboId> open);
// The key's text (Inter bold 13) above the element.
tk::Element citation_group(std::string_view key, tk::Element element);
// Birth, death and person-level citations, with dividers between.
tk::Element sources_section_body(const PersonDraft& draft, CitationLists lists, std::optional<ComboId> open);

// The text a citation's source field shows: the title or free text, or the id.
std::string citation_source_text(const SourceCitation& citation);

}  // namespace corvane::ui
