#pragma once
// The Keyboard shortcuts section: every action with its key, rebinding by
// pressing a key, resetting one action or all.
#include "gui/settings/context.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

tk::Element shortcuts_section_card(const OverlayContext& context);

}  // namespace corvane::ui
