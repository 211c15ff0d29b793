#pragma once
// The vault history's messages, taken by the dispatcher itself: comparing
// two states of the vault on the history-diff screen, the user's snapshot,
// the automatic snapshot's result and the autocommit switch; and the
// automatic snapshot that runs after every message.
#include <optional>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/jobs/history_jobs.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// The history messages; none for any other message.
std::optional<tk::Task> history_own_case(App& app, Message& message);

// After every message: commits the program's own finished writes when
// autocommit is on and nothing else is under way.
tk::Task auto_snapshot_after_update(App& app);

}  // namespace corvane::ui
