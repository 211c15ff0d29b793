#include "gui/vault_ops/drift.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "vocab.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

DriftAnswer scan_drift_now(const std::filesystem::path& vault) {
  DriftAnswer answer;
  answer.git = git_available();
  if (answer.git) answer.scan = scan_vault_drift(vault);
  return answer;
}

tk::Task check_vault_drift(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (ws == nullptr) return {};
  const std::filesystem::path root = ws->vault_root;
  // A check under way for an earlier open answers too late to count.
  const std::uint64_t check = ++app.drift_check;
  app.drift_check_status.reset();
  app.drift_check_vocab_kept.reset();

  // The program's own reopen of a vault whose writes wait for their
  // snapshot: the bookkeeping stays, so that snapshot still comes.
  auto reopened = std::exchange(app.reload_marks.own_write_reload, std::nullopt);
  if (reopened && *reopened == root) {
    app.drift_paths.clear();
    return {};
  }

  app.write_generation_seen = vault_write_generation(root);
  app.drift_paths.clear();
  app.auto_snapshot_running = false;
  app.pending_commit_message.reset();

  return tk::Task::perform(
      [root, check]() -> tk::Message {
        return msg(m::VaultDriftScanned{root, check, std::make_shared<const DriftAnswer>(scan_drift_now(root))});
      },
      [root, check](std::string why) -> tk::Message {
        DriftAnswer failed;
        failed.git = true;
        failed.scan.changed = std::unexpected(GitError::io(std::move(why)));
        return msg(m::VaultDriftScanned{root, check, std::make_shared<const DriftAnswer>(std::move(failed))});
      });
}

void apply_vault_drift(App& app, const std::filesystem::path& vault, std::uint64_t check, const DriftAnswer& answer) {
  const VaultWorkspace* ws = app.workspace();
  if (ws == nullptr || check != app.drift_check || ws->vault_root != vault) return;
  const std::optional<std::optional<std::string>> place = std::exchange(app.drift_check_status, std::nullopt);
  const std::optional<std::string> vocab_kept = std::exchange(app.drift_check_vocab_kept, std::nullopt);
  const std::optional<std::string> now = app.status ? std::optional<std::string>(app.status->text) : std::nullopt;
  // Nothing said since the open left its line there.
  const bool may_speak = place && *place == now;

  if (!answer.git) {
    if (may_speak) app.set_status(StatusLine::ordinary(lookup_text("status.no_git_guard")));
    return;
  }
  const DriftScan& scan = answer.scan;
  if (scan.own_work_label && app.autocommit) {
    // The next automatic snapshot commits these changes under the label:
    // they are the program's own work, left before it last ended.
    if (scan.changed)
      for (const std::string& rel : *scan.changed) note_vault_note_changed(vault, rel);
    app.pending_commit_message = scan.own_work_label;
    app.write_generation_seen = std::numeric_limits<std::uint64_t>::max();
    return;
  }
  if (!scan.changed) {
    if (may_speak)
      app.set_status(status_line_error(
          lookup_text_with_args("status.drift_check_failed", {{"err", scan.changed.error().display()}})));
    return;
  }
  std::vector<std::string> paths = *scan.changed;
  // The program's own move of a file it could not read is no outside change.
  if (vocab_kept) std::erase(paths, std::string(kVocabFileName));
  if (paths.empty()) return;
  app.drift_paths = std::move(paths);
  if (!may_speak) return;
  std::string text = lookup_plural_text("status.drift_detected", app.drift_paths.size());
  if (vocab_kept)
    text = lookup_text_with_args("status.config_kept",
                                 {{"file", std::string(kVocabFileName)}, {"copy", *vocab_kept}}) +
           " \u00b7 " + text;
  StatusLine line = StatusLine::ordinary(std::move(text));
  line.persistent = true;
  app.set_status(std::move(line));
}

}  // namespace corvane::ui
