#pragma once
// The Tree panel: the options of the tree in front, one message per change.
#include <optional>
#include <span>
#include <string>

#include "gui/app/combo_id.hpp"
#include "gui/views/tree/records.hpp"
#include "tk/element.hpp"

namespace corvane::ui {


// Without options (no tree in front) only "tree.no_tree". `surnames` and
// `tags` are offered while their field is the open combo.
tk::Element tree_options_panel(const TreeOptions* options, std::span<const std::string> surnames,
                               std::span<const std::string> tags, std::optional<ComboId> open_combo);

}  // namespace corvane::ui
