#pragma once
// The vault's settings files as the handlers change them: a file changed
// outside since it was last read or written is read again instead of
// overwritten, and a file holding text the program does not keep is copied
// beside itself before it is replaced (vault/settings_file). Both say so
// on the status line.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "gui/app/app.hpp"
#include "vault/settings_file.hpp"

namespace corvane::ui {

// Shows "status.settings_file_changed" for the file.
void report_settings_file_changed(App& app, std::string_view file_name);

// Writes `text` to `file`; on success `seen` takes the text, and a copy
// made first shows "status.settings_file_kept". The error's text on
// failure (`seen` then keeps what the file still holds).
std::optional<std::string> write_vault_settings_file(App& app, const std::filesystem::path& file, const std::string& text,
                                                     SettingsFileBytes& seen, const SettingsFileCanonical& canonical);

}  // namespace corvane::ui
