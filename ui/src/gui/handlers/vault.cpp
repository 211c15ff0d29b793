/*
 * Answers a finished load, a drift scan and a tree reload here, and offers other messages to a row
 * of arms in turn. The first arm that returns a task has taken the message and ends the search; if
 * none does, the message passes back out to the caller. A load replaces the vault state held in
 * the App, so the old state is cleared before the result is even looked at.
 */
#include "gui/handlers/vault.hpp"

#include <utility>

#include "config/panel_layout.hpp"
#include "config/settings_file.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/status.hpp"
#include "gui/startup.hpp"
#include "gui/vault_ops/reload.hpp"
#include "gui/subscriptions/watcher_sub.hpp"
#include "gui/vault_ops/apply_loaded.hpp"
#include "gui/vault_ops/deletion.hpp"
#include "gui/vault_ops/drift.hpp"
#include "gui/vault_ops/exports.hpp"
#include "gui/vault_ops/handler_helpers.hpp"
#include "gui/vault_ops/migration.hpp"
#include "gui/vault_ops/copies.hpp"
#include "gui/vault_ops/imports.hpp"
#include "gui/vault_ops/picker_arms.hpp"
#include "gui/vault_ops/save_results.hpp"
#include "i18n/relation_kinds.hpp"
#include "vault/git_history.hpp"

namespace corvane::ui {

HandlerOutcome handle_vault_message(App& app, Message message) {
  if (auto* loaded = message.get_if<m::VaultLoaded>()) {
    // Even a repeated message leaves nothing of the vault before.
    reset_vault_bound_fields(app);
    if (!loaded->v0) return HandlerOutcome::consumed(apply_failed_vault_load(app, loaded->v0.error()));
    // Copies of the message share one record; only the first gets it.
    if (auto vault = loaded->v0->take()) {
      // The two refreshes take no vault as argument, so the new one has to be installed before
      // them; its task is held back and returned afterwards.
      tk::Task task = apply_loaded_vault(app, std::move(*vault));
      app.refresh_quality_audit();
      app.refresh_duplicate_scan();
      return HandlerOutcome::consumed(std::move(task));
    }
    return HandlerOutcome::consumed();
  }
  if (auto* scanned = message.get_if<m::VaultDriftScanned>()) {
    // A scan that ended without an answer is consumed and changes nothing.
    if (scanned->answer) apply_vault_drift(app, scanned->vault, scanned->check, *scanned->answer);
    return HandlerOutcome::consumed();
  }
  if (auto* reloaded = message.get_if<m::TreeReloaded>())
    return HandlerOutcome::consumed(receive_tree_reloaded(app, std::move(reloaded->v0)));
  // The arms share one message by reference, so an arm that declines must leave it whole for the
  // next one.
  if (auto task = picker_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = save_result_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = deletion_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = export_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = migration_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = copies_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = import_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  return HandlerOutcome::pass(std::move(message));
}

}  // namespace corvane::ui
