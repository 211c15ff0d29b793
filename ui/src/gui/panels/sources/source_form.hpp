#pragma once
// The edit form of the sources panel: the source's ten texts with their
// changed markers, the category combo over the vault's category names, the
// photos with their remove buttons, who cites the source, and the footer
// with Save (only with a title) and the change count.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "gui/app/combo_id.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/panel_drafts.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// The texts and the photo list that differ between the draft and the copy
// taken when editing began (the photo list counts once); 0 without a copy.
std::uint64_t source_form_change_count(const SourceEditorFields& draft, const std::optional<SourceEditorFields>& pristine);

tk::Element source_edit_form(const FamilyTree& tree, const SourceEditorFields& draft, const std::optional<SourceEditorFields>& pristine,
                             const std::filesystem::path& vault_root, const CitedByIndex& cited_by,
                             std::span<const std::string> categories, const std::optional<ComboId>& open_combo);

}  // namespace corvane::ui
