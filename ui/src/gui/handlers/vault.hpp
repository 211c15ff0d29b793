#pragma once
// The vault's messages. So far: choosing, creating, bringing in and opening
// a vault from the picker (gui/vault_ops/picker_arms), and installing a
// vault that the open job brought (or the error it brought instead).
#include <filesystem>

#include "config/app_config.hpp"
#include "gui/app/update.hpp"

namespace corvane::ui {

struct LoadedVault;

HandlerOutcome handle_vault_message(App& app, Message message);

// The workspace of a freshly loaded vault, by the settings: the home
// screen, the stored panel layout and dismissed pairs, a fresh data
// revision and the focus person (`focus`, else the vault's last person).
VaultWorkspace build_workspace(LoadedVault vault, const AppConfig& settings, std::optional<std::string> focus);

// The App-level fields that belong to the vault being left.
void reset_vault_bound_fields(App& app);

// Two vault folders name the same vault: compared component by component.
bool same_vault_root(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace corvane::ui
