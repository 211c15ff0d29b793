#include "gui/vault_ops/migration.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/background/migration_job.hpp"
#include "gui/vault_ops/handler_helpers.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/gazetteer.hpp"
#include "vault/git_commit.hpp"
#include "vault/validation.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

// The place index read again from disk and the whole vault after it: both
// repairs rewrite notes behind the open graph's back.
tk::Task reload_everything(App& app, const fs::path& root) {
  app.places_mut() = load_place_index(root);
  app.full_reload_pending = true;
  return app.start_full_vault_reload().value_or(tk::Task{});
}

tk::Task migrate_vault(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  const fs::path root = ws->vault_root;
  if (!check_vault_idle(app)) return {};
  app.drift_paths.clear();
  // The job holds the vault's write session while it runs, so the idle
  // check refuses saves, imports and a second migration meanwhile.
  return start_vault_migration_job(begin_vault_write(root));
}

tk::Task migration_finished(App& app, m::MigrationFinished& done) {
  const VaultWorkspace* ws = app.workspace();
  const bool open_one = ws && !done.vault.empty() && same_vault_root(ws->vault_root, done.vault);
  // Another vault's answer says nothing about the open one; a job that did
  // not complete names none and keeps the question coming.
  if (open_one || (ws && done.vault.empty())) app.migration_pending = done.still_legacy;
  if (done.refused) {
    show_error(app, lookup_text("status.migration_refused"));
    return {};
  }
  if (!done.errors.empty()) {
    const auto& [what, err] = done.errors.front();
    show_error(app, lookup_text_with_args("status.migration_errors",
                                          {{"n", format_count(done.errors.size())}, {"what", what}, {"err", err}}));
  } else if (!done.skipped.empty()) {
    show_error(app, lookup_text_with_args("status.migration_skipped", {{"n", format_count(done.skipped.size())},
                                                                      {"first", done.skipped.front()}}));
  } else {
    app.set_status(StatusLine::ordinary(
        lookup_text_with_args("status.migration_done", {{"notes", lookup_plural_text("count.notes", done.records)},
                                                        {"removed", format_count(done.removed)}})));
  }
  if (!open_one) return {};
  const fs::path root = ws->vault_root;
  // The migration committed its own work (or, after problems, left it for
  // the user on purpose): the automatic snapshot does not take it up.
  app.write_generation_seen = vault_write_generation(root);
  return reload_everything(app, root);
}

tk::Task ask_restore_vault_snapshot(App& app) {
  return app.open_confirm_overlay(lookup_text("confirm.drift_title"), drift_confirm_body(app.drift_paths),
                                  m::RestoreVaultSnapshot{});
}

tk::Task restore_vault_snapshot(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  if (!check_vault_idle_for_snapshot(app)) return {};
  const fs::path root = ws->vault_root;
  // The outside changes are committed, then that commit reverted: the
  // files return to the last snapshot and the changes stay in the history.
  auto reverted = git_commit_and_revert(root, lookup_text("history.commit_drift_quarantine"));
  if (!reverted) {
    show_error(app, lookup_text_with_args("status.drift_restore_failed", {{"err", git_error_text(reverted.error())}}));
    return {};
  }
  app.drift_paths.clear();
  if (!*reverted) {
    app.set_status(StatusLine::ordinary(lookup_text("status.drift_nothing_to_restore")));
    return {};
  }
  app.set_status(StatusLine::ordinary(lookup_text("status.drift_restored")));
  app.migration_pending = vault_needs_migration(root);
  return reload_everything(app, root);
}

}  // namespace

std::string drift_confirm_body(const std::vector<std::string>& changed) {
  std::string files;
  for (std::size_t i = 0; i < std::min<std::size_t>(changed.size(), 3); ++i) {
    if (i > 0) files += ", ";
    files += changed[i];
  }
  return lookup_text_with_args("confirm.drift_body", {{"n", format_count(changed.size())}, {"files", files}});
}

std::optional<tk::Task> migration_arm(App& app, Message& message) {
  if (message.get_if<m::MigrateVault>()) return migrate_vault(app);
  if (auto* done = message.get_if<m::MigrationFinished>()) return migration_finished(app, *done);
  if (message.get_if<m::AskRestoreVaultSnapshot>()) return ask_restore_vault_snapshot(app);
  if (message.get_if<m::RestoreVaultSnapshot>()) return restore_vault_snapshot(app);
  return std::nullopt;
}

}  // namespace corvane::ui
