#pragma once
// The vault's messages: choosing, creating, bringing in and opening a vault
// from the picker (gui/vault_ops/picker_arms), and installing a vault that the
// open job brought (gui/vault_ops/apply_loaded).
#include <filesystem>

#include "config/app_config.hpp"
#include "gui/app/handler.hpp"

namespace corvane::ui {

struct LoadedVault;

HandlerOutcome handle_vault_message(App& app, Message message);

}  // namespace corvane::ui
