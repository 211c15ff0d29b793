#pragma once
// The Workspace section: the side panels' order on the rail, and the
// default panel layout back.
#include <vector>

#include "gui/settings/context.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

std::vector<tk::Element> workspace_section_cards(const OverlayContext& context);

}  // namespace corvane::ui
