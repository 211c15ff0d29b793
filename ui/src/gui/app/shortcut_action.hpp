#pragma once
#include "gui/app/messages/define.hpp"

namespace corvane::ui {

// The thirty shortcut actions, by code (0 to 29). Where an action is
// optional and stored as a code, 30 stands for none.
CV_ENUM(ShortcutAction, NewPerson, SaveEdit, Home, Tree, Network, Map, Stats, ResearchHealth, Timeline, Snapshot,
        Query, TogglePeople, ToggleInspector, ToggleFilters, ToggleSettings, ToggleSources, ToggleResearchLog,
        ToggleHealth, ToggleVocabulary, ToggleAnniversaries, TogglePlaces, ToggleMapPacks, ToggleMapEditor,
        ToggleGraphPanel, ToggleTreePanel, Info, ClearGraphHighlight, NavBack, NavForward, QuickFind)

}  // namespace corvane::ui
