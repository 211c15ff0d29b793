#pragma once
// The research log side panel's list of questions and the read-only page of
// one question, and the panel's choice among its faces.
#include <compare>
#include <string>
#include <vector>

#include <span>

#include "gui/app/panel_drafts.hpp"
#include "gui/panels/research_log/research_editor.hpp"
#include "gui/app/revision.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"
#include "tk/theme.hpp"

namespace corvane::ui {

struct App;

// The 8 × 8 dot of a status: primary while open, success when solved,
// muted when abandoned.
tk::ContainerStyle research_status_dot_style(const tk::Theme& theme, ResearchStatus status);

// Timed before untimed, newer first, then folded title.
std::weak_ordering compare_research_recency(const FamilyTree& tree, const ResearchNote& a, const ResearchNote& b);
// Status (open, solved, abandoned), then folded title.
bool research_status_title_less(const ResearchNote& a, const ResearchNote& b);
// The questions passing the status filter and every search word (in the
// folded title or question), in no particular order.
std::vector<const ResearchNote*> research_list_filter(const FamilyTree& tree, const ResearchLogState& state);

// The editor while a draft is open, else the page of the open question,
// else the list. With a data revision other than 0 the folded titles and
// both orders of the list are kept for that revision.
tk::Element research_log_panel(std::span<const PersonListRow> rows, const FamilyTree& tree,
                               const ResearchLogState& state, Revision data = 0);

// The research log slot of the side-panel host.
tk::Element research_log_slot_view(const App& app);

}  // namespace corvane::ui
