#pragma once
// The options of the family tree view.
#include "gui/app/messages/define.hpp"

namespace corvane::ui {

CV_ENUM(TreeViewMode, Hourglass, Ancestors, Descendants)
CV_ENUM(TreeMarker, None, Sources, BrickWall, Descendants)
CV_ENUM(LifeFilter, All, Living, Deceased)
// Whom an export or a site covers, from the chosen person.
CV_ENUM(ExportScope, All, Descendants, Ancestors)

}  // namespace corvane::ui
