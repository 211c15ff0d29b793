#pragma once
#include "gui/app/messages/define.hpp"

namespace corvane::ui {

// The twelve side panels. Where a panel is optional and stored as a code,
// 12 stands for none.
CV_ENUM(PanelId, People, Inspector, Filters, Places, MapPacks, MapEditor, Graph, Tree, Health, Sources, ResearchLog,
        Anniversaries)

}  // namespace corvane::ui
