#pragma once
// The query screen's saved queries: the save-name field, saving, loading and
// deleting entries of the vault's queries.toml. Save and delete read the file
// afresh and change the one entry by name, so that what another pane or tab
// saved meanwhile is kept; every pane of every open query screen then gets
// the new list, each pane's loaded entry found again by its name.
#include <optional>

#include "gui/app/app.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// QuerySaveName, QuerySaveCurrent, QueryLoadSaved, QueryDeleteSaved and
// QueryDeleteSavedConfirmed, acting on `pane` (the active pane of the active
// tab's query screen, none without one); none for every other message.
std::optional<tk::Task> query_saved_arm(App& app, Message& message, QueryPane* pane);

}  // namespace corvane::ui
