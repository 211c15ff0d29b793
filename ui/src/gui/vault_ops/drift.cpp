#include "gui/vault_ops/drift.hpp"

#include <limits>
#include <utility>

#include "gui/app/app.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "vault/drift.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

void check_vault_drift(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (ws == nullptr) return;
  const std::filesystem::path root = ws->vault_root;

  // The program's own reopen of a vault whose writes wait for their
  // snapshot: the bookkeeping stays, so that snapshot still comes.
  auto reopened = std::exchange(app.reload_marks.own_write_reload, std::nullopt);
  if (reopened && *reopened == root) {
    app.drift_paths.clear();
    return;
  }

  app.write_generation_seen = vault_write_generation(root);
  app.drift_paths.clear();
  app.auto_snapshot_running = false;
  app.pending_commit_message.reset();

  if (!git_available()) {
    app.set_status(StatusLine::ordinary(lookup_text("status.no_git_guard")));
    return;
  }

  DriftScan scan = scan_vault_drift(root);
  if (scan.own_work_label && app.autocommit) {
    // The next automatic snapshot commits these changes under the label:
    // they are the program's own work, left before it last ended.
    if (scan.changed)
      for (const std::string& rel : *scan.changed) note_vault_note_changed(root, rel);
    app.pending_commit_message = std::move(scan.own_work_label);
    app.write_generation_seen = std::numeric_limits<std::uint64_t>::max();
    return;
  }
  if (!scan.changed) {
    app.set_status(status_line_error(
        lookup_text_with_args("status.drift_check_failed", {{"err", scan.changed.error().display()}})));
    return;
  }
  if (scan.changed->empty()) return;
  app.drift_paths = std::move(*scan.changed);
  StatusLine line = StatusLine::ordinary(lookup_plural_text("status.drift_detected", app.drift_paths.size()));
  line.persistent = true;
  app.set_status(std::move(line));
}

}  // namespace corvane::ui
