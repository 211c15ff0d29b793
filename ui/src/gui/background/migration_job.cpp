#include "gui/background/migration_job.hpp"

#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "gui/background/spawn.hpp"
#include "i18n/locale.hpp"
#include "logging.hpp"
#include "notes/walk.hpp"
#include "places/migrate_places.hpp"
#include "text.hpp"
#include "vault/git_commit.hpp"
#include "vault/safety_net.hpp"
#include "vault/validation.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMigrationJobLog = "corvane_ui::gui::handlers::vault";
constexpr const char* kMigrationJobCoreLog = "corvane_core::vault::migrate";

// Every note of the vault copied under `backup` at its vault-relative path.
// The first failure ends the copy; what was copied before it stays.
bool copy_every_note(const fs::path& vault, const fs::path& backup) {
  auto listed = list_markdown_files_checked(vault);
  if (!listed) return false;
  for (const fs::path& file : *listed) {
    // The walk lists only what lies inside the vault (folder links are not
    // followed), so the copy never lands outside the backup folder.
    const fs::path rel = file.lexically_relative(vault);
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return false;
    const fs::path target = backup / rel;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return false;
    fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  return true;
}

}  // namespace

m::MigrationFinished run_vault_migration(const fs::path& vault) {
  // Git missing or failing leaves the copy as the only safety net; neither
  // failure is told, only their sum.
  const bool snapshot = git_commit_vault(vault, lookup_text("history.commit_before_migration")).has_value();
  const bool copied = copy_every_note(vault, safety_net_entry_path(vault, "migration"));

  m::MigrationFinished out;
  out.vault = vault;
  if (!snapshot && !copied) {
    out.errors.emplace_back(text::decode_utf8_lossy(vault.native()), lookup_text("migration.no_safety_net"));
    out.refused = true;
    out.still_legacy = true;
  } else {
    MigrationReport report = migrate_vault_notes_and_places(vault);
    // A rewrite that reported problems is left uncommitted, for the user
    // to look at against the snapshot before it.
    if (snapshot && report.errors.empty())
      if (auto committed = git_commit_vault(vault, lookup_text("history.commit_migration")); !committed)
        LOG_WARN(kMigrationJobCoreLog, "git commit after migration: {}", committed.error().display());
    out.records = static_cast<std::size_t>(report.records);
    out.removed = report.removed.size();
    out.skipped = std::move(report.skipped);
    out.errors = std::move(report.errors);
    out.still_legacy = vault_needs_migration(vault);
  }
  for (const auto& [what, err] : out.errors) LOG_WARN(kMigrationJobLog, "migration: {}: {}", what, err);
  for (const auto& skipped : out.skipped) LOG_WARN(kMigrationJobLog, "migration skipped (inspect manually): {}", skipped);
  return out;
}

m::MigrationFinished migration_crashed(std::string why) {
  m::MigrationFinished out;
  out.errors.emplace_back(lookup_text("migration.task"), std::move(why));
  out.refused = true;
  out.still_legacy = true;
  return out;
}

tk::Task start_vault_migration_job(VaultWriteSession session) {
  // The session ends with the job, or with the closure of a job that never
  // ran.
  auto held = std::make_shared<VaultWriteSession>(std::move(session));
  return spawn_job(
      [held] {
        // Taken out first, so that a throw ends it on the way out too.
        VaultWriteSession session = std::move(*held);
        m::MigrationFinished finished = run_vault_migration(session.root);
        end_vault_write(std::move(session));
        return finished;
      },
      [](m::MigrationFinished finished) { return finished; },
      [](std::string why) { return migration_crashed(std::move(why)); });
}

}  // namespace corvane::ui
