#pragma once
// The two repairs of an open vault: the format migration (started on
// confirmation, its result applied with a full reload) and the return to
// the last snapshot after changes made outside the program.
#include <optional>
#include <string>
#include <vector>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The vault handler's arm of MigrateVault, MigrationFinished,
// AskRestoreVaultSnapshot and RestoreVaultSnapshot (each is taken, also
// when its arm does nothing); none for any other message.
std::optional<tk::Task> migration_arm(App& app, Message& message);

// The restore question's body: the number of changed files and the first
// three of them.
std::string drift_confirm_body(const std::vector<std::string>& changed);

}  // namespace corvane::ui
