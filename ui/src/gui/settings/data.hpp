#pragma once
// The Import and export section: per importer a replacing and a merging
// import (whose question appears in place), the export's scope, branch
// person, anonymising and formats, and the family site's mini-tree depth.
#include <optional>
#include <vector>

#include "gui/settings/context.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

std::vector<tk::Element> import_export_section_cards(const std::optional<NestedOverlay>& ask,
                                                     const OverlayContext& context);

// The mini-tree depth shown: the stored value capped at 3, 2 when absent.
std::uint32_t site_tree_gens_shown(const AppConfig& config);

}  // namespace corvane::ui
