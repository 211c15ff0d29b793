#pragma once
// The About section: the program's title and version, links to the guides
// and the contact page, a description and the credit lines.
#include "gui/settings/context.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

tk::Element about_card(const OverlayContext& context);

}  // namespace corvane::ui
