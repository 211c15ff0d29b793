#pragma once
// The options of the family tree view (its enumerations and TreeOptions
// live with the tree's records), and whom an export covers.
#include "gui/app/messages/define.hpp"
#include "gui/views/tree/records.hpp"

namespace corvane::ui {

// Whom an export or a site covers, from the chosen person.
CV_ENUM(ExportScope, All, Descendants, Ancestors)

}  // namespace corvane::ui
