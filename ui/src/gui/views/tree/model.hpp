#pragma once
// The tree of one focus person as a tab or an export draws it: the
// generations its view covers, the too-large check, the card size of its
// options, the layout, and the cards and lines of typed relations.
#include <cstdint>
#include <optional>
#include <string>

#include "gui/views/tree/layout.hpp"
#include "gui/views/tree/records.hpp"

namespace corvane::ui {

// More descendants than this (all generations below the focus) and the
// hourglass and descendants views draw nothing.
inline constexpr std::uint64_t kTreeMaxDescendants = 3000;

// `index`: the graph's index when the caller keeps one (it must be of this
// graph); with the marker `Descendants` and none given, one is built for
// the call. `templates`: cards made over that index, copied instead of
// made (only with `index`); the model is the same with or without them.
TreeModel build_tree_model(const FamilyTree& tree, const std::optional<std::string>& focus,
                           const TreeOptions& options, const TreeGraphIndex* index = nullptr,
                           const TreeCardTemplates* templates = nullptr);

// A new tab's options from the settings: the nine switches and the marker,
// the rest at their new-tab values.
TreeOptions tree_options_from_config(const AppConfig& config);

}  // namespace corvane::ui
