#pragma once
// The vault handler's arms for choosing a vault: back to the picker, the
// typed name, creating, opening a known vault, bringing a folder in (its
// dialog, the chosen folder, the job's result) and the demo vault.
#include <filesystem>
#include <optional>
#include <string>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The arm's task when `message` is one of the picker's variants (each is
// taken, also when its arm does nothing); none for any other message,
// which is left as it was.
std::optional<tk::Task> picker_arm(App& app, Message& message);

// The name of a vault brought in from `folder`: the name typed in the
// picker (trimmed) when there is one, else the folder's final name, else
// the program's display name (a drive root has no name).
std::string bring_in_vault_name(const App& app, const std::filesystem::path& folder);

// Asks whether to drop the open edit form's unsaved changes; confirming
// sends ConfirmDiscardChanges with `then`, which runs once the drafts are
// gone.
tk::Task confirm_discard_changes_then(App& app, Message then);

}  // namespace corvane::ui
