#pragma once
// One person of the vault outside the side panel (the add-relative screen,
// each card of the comparison screen): the media strip with the portrait
// and the item list in plain mode, in a scroll area. Also the small pieces
// the side panel's inspector builds its actions and missing state from.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "edit/relative_edits.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/message.hpp"
#include "gui/detail_view/link.hpp"
#include "model/records.hpp"
#include "tk/button.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// The not-found card when the tree has no such person. `labels` name the
// persons the user is making (see PersonLabels).
tk::Element person_detail_view(const FamilyTree& tree, std::string_view person_id,
                               const std::filesystem::path& vault_root, const VaultDashboard& dashboard,
                               const PersonLabels* labels = nullptr);

// "Person not found" and a Back button sending InspectorBack.
tk::Element person_not_found_card();

// A small pill (12 pt, padding 3/8) sending AddRelativeTo with the id and kind.
tk::Button add_relative_button(std::string_view person_id, std::string label, RelativeKind kind);
// The same pill sending `message`.
tk::Button small_action_button(std::string label, Message message);

}  // namespace corvane::ui
