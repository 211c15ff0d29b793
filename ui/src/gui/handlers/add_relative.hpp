#pragma once
// A new parent, child or spouse of an existing person in one step: the new
// person joins the graph with the relation made, and opens in the edit form
// on the anchor's add-relative screen. Nothing is written until that form is
// saved; cancelling it puts every touched record back.
#include <optional>
#include <string>

#include "edit/relative_edits.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// The context menu's person gains the relative (the menu closes); nothing
// without an open menu.
tk::Task add_relative_from_context_menu(App& app, RelativeKind relation);
tk::Task add_relative_to_person(App& app, const std::string& anchor_id, RelativeKind relation);

// The arms of ContextAddParent, ContextAddChild, ContextAddSpouse and
// AddRelativeTo; none for any other message.
std::optional<tk::Task> add_relative_arm(App& app, Message& message);

}  // namespace corvane::ui
