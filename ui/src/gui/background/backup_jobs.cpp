/*
 * Copies a vault to a zip and restores one, off the GUI thread. Each task function moves its
 * arguments into a closure that calls the matching plain job function, and the job's result is
 * then wrapped in a message. Expected failures travel as text inside that result, while an
 * escaping exception reaches the last callback, which builds the same kind of message with a
 * translated text.
 */
#include "gui/background/backup_jobs.hpp"

#include <memory>
#include <utility>

#include "config/archives.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/background/spawn.hpp"
#include "i18n/locale.hpp"
#include "logging.hpp"
#include "text.hpp"
#include "vault/backup.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBackupJobsLog = "corvane_ui::gui::background";

Message backup_written(std::expected<BackupLanded, std::string> result) {
  return m::BackupWritten{std::make_shared<const BackupOutcome>(BackupOutcome{std::move(result)})};
}

Message backup_restored(std::expected<VaultEntry, std::string> result) {
  return m::BackupRestored{std::make_shared<const RestoreOutcome>(RestoreOutcome{std::move(result)})};
}

}  // namespace

std::expected<BackupLanded, std::string> backup_copy_job(std::string vault_id, fs::path vault_folder,
                                                         fs::path backup_folder, std::uint32_t keep) {
  auto written = write_vault_backup(vault_folder, vault_id, backup_folder, keep);
  if (!written) return std::unexpected(written.error().text());
  // The id is moved only now, because the backup call above still needed it.
  return BackupLanded{std::move(vault_id), text::decode_utf8_lossy(written->path.string()), written->at,
                      written->records};
}

std::expected<VaultEntry, std::string> restore_backup_job(std::vector<VaultEntry> known, std::string name,
                                                          fs::path zip) {
  auto entry = new_archive_vault_path(known, name);
  // Without a claimed folder there is no place to unpack to, so the zip is not touched.
  if (!entry) return std::unexpected(entry.error().text());
  // The folder was claimed for this restore: unpacking removes it again on
  // a failure, unless someone else's files were in it first.
  auto unpacked = unpack_backup_archive(zip, entry->path);
  if (!unpacked) {
    LOG_WARN(kBackupJobsLog, "restore of {} failed: {}", text::decode_utf8_lossy(zip.string()), unpacked.error().text());
    return std::unexpected(unpacked.error().text());
  }
  // The entry is handed out only after unpacking succeeded, so a caller never gets an entry for a
  // failed restore.
  return std::move(*entry);
}

tk::Task backup_copy_task(std::string vault_id, fs::path vault_folder, fs::path backup_folder, std::uint32_t keep) {
  // The closure is mutable because it moves its captures on into the job; it can therefore do its
  // work only once.
  return spawn_job(
      [id = std::move(vault_id), vault = std::move(vault_folder), dir = std::move(backup_folder), keep]() mutable {
        return backup_copy_job(std::move(id), std::move(vault), std::move(dir), keep);
      },
      backup_written,
      [](std::string) { return backup_written(std::unexpected(lookup_text("status.copy_crashed"))); });
}

tk::Task restore_backup_task(std::vector<VaultEntry> known, std::string name, fs::path zip) {
  // The crash callback ignores the exception's text and reports the translated one instead.
  return spawn_job(
      [known = std::move(known), name = std::move(name), zip = std::move(zip)]() mutable {
        return restore_backup_job(std::move(known), std::move(name), std::move(zip));
      },
      backup_restored,
      [](std::string) { return backup_restored(std::unexpected(lookup_text("status.restore_crashed"))); });
}

}  // namespace corvane::ui
