#pragma once
// The sources side panel's choice of face, and the read-only page of one
// source: its details, citation in the chosen style, photos, and the
// persons citing it.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// "Cited by (n)" over the first 250 citing persons as links, then the
// "… n total" hint; n counts all of them.
tk::Element cited_by_card(std::string_view source_id, const CitedByIndex& cited_by);

tk::Element source_page_view(const Source& source, const SourcesPanelState& state,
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
