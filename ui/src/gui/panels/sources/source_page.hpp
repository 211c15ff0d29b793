#pragma once
// The sources side panel's choice of face, and the read-only page of one
// source: its details, citation in the chosen style, photos, and the
// persons citing it.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/combo_id.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/panel_drafts.hpp"
#include "gui/app/revision.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// Nothing when the value is absent or blank; else the label (muted, 11)
// above the trimmed value (13).
std::optional<tk::Element> labelled_value_block(std::string_view label_key, const std::optional<std::string>& value);

// One citation of a source found among a person's facts, with the fact's
// label (empty for the person's general sources).
struct CitationRow {
  std::string label;
  const SourceCitation* citation = nullptr;
};

// Appends a row for every citation of `citations` whose target is the
// source `source_id` ("@S1@"); free-text targets never match.
void collect_citations_of_source(std::vector<CitationRow>& rows, std::string_view source_id, std::string_view label,
                                 const std::vector<SourceCitation>& citations);

// "Cited by (n)" over the first 250 citing persons as buttons, each with a
// line per citation of the source among their facts, then the "… n total"
// hint; n counts all of them. Nobody citing: the plain "Cited by (0)" text.
tk::Element cited_by_card(const FamilyTree& tree, std::string_view source_id, const CitedByIndex& cited_by);

tk::Element source_page_view(const FamilyTree& tree, const Source& source, const SourcesPanelState& state,
                             const std::filesystem::path& vault_root, const CitedByIndex& cited_by);

// The panel's face: the edit form while a draft is open, else the page of
// the open source (or a not-found note), else the list. `categories` are
// the category combo's names, `open_combo` the combo field that is open.
tk::Element source_detail_view(const FamilyTree& tree, const SourcesPanelState& state,
                               const std::filesystem::path& vault_root, const CitedByIndex& cited_by,
                               std::span<const std::string> categories = {},
                               const std::optional<ComboId>& open_combo = std::nullopt, Revision data = 0,
                               Revision derived = 0);

}  // namespace corvane::ui
