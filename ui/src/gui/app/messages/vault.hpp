#pragma once
// The vault handler's messages: archives, backups, saves, deletions,
// reloads and migration; then imports and exports.
#include "gui/app/messages/owner.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"
#include "gui/app/quiet_mark.hpp"
#include "gui/app/take_once.hpp"

namespace corvane::ui {

// The stages a whole-vault rewrite reports, in order.
CV_ENUM(RewriteStage, Reading, Parsing, Snapshot, Media, Places, Clearing, Writing, Mapping, Committing)

// A finished full reload: the data read, handed out once, with the mark of
// the read; a failed one: the mark with the error.
CV_REC_N(ReloadRead, (TakeOnce<ReloadedTree>, tree), (QuietMark, mark))
CV_REC_N(ReloadFailure, (QuietMark, mark), (std::string, error))
using ReloadResult = std::expected<ReloadRead, ReloadFailure>;

// What a merging import reports: the merge and the media it carried over,
// the vault it merged into, the snapshot or commit that did not complete,
// how much of the file the vault had no place for (count, tags), and the
// rows of a table that gave no person.
CV_REC_P(MergeImportReports, Shared<ImportMergeReport>, Shared<MediaReport>, std::filesystem::path, OptText,
         std::uint64_t, std::string, std::uint64_t)

#define CORVANE_MSGS_VAULT_ARCHIVE(U, P, N)                                                                    \
  U(SwitchArchive)                                                                                             \
  U(CreateArchive)                                                                                             \
  U(BringInFolderPicker)                                                                                       \
  U(BackupFolderPicker)                                                                                        \
  U(BackupNow)                                                                                                 \
  U(RestoreBackupPicker)                                                                                       \
  U(OpenDemoVault)                                                                                             \
  U(AskRestoreVaultSnapshot)                                                                                   \
  U(MigrateVault)                                                                                              \
  U(RestoreVaultSnapshot)                                                                                      \
  P(ArchiveNameTyped, std::string)                                                                             \
  P(OpenArchive, std::string)                                                                                  \
  P(DeletePerson, std::string)                                                                                 \
  P(DeletePersonConfirmed, std::string)                                                                        \
  N(BackupFolderPicked, (OptPath, dir), (bool, then_copy))                                                     \
  P(BackupWritten, Shared<BackupOutcome>)                                                                      \
  P(RestoreBackupPicked, OptPath)                                                                              \
  P(BackupRestored, Shared<RestoreOutcome>)                                                                    \
  P(ArchiveBroughtIn, Res<Shared<VaultEntry>>)                                                                 \
  P(FolderToBringIn, OptPath)                                                                                  \
  P(VaultLoaded, Res<TakeOnce<LoadedVault>>)                                                                   \
  N(VaultDriftScanned, (std::filesystem::path, vault), (std::uint64_t, check), (Shared<DriftAnswer>, answer))   \
  P(NoteWriteErrors, TextPairs)                                                                                \
  P(SaveDone, Res<Shared<SaveOutcome>>)                                                                        \
  N(SourceSaveDone, (TextPairs, errors), (TextPairs, warnings), (std::filesystem::path, vault))                \
  N(DeleteDone, (std::string, id), (Done, result), (OptText, history_error))                                   \
  P(TreeReloaded, ReloadResult)                                                                                \
  N(MigrationFinished, (std::filesystem::path, vault), (std::size_t, records), (std::size_t, removed),         \
    (Texts, skipped), (TextPairs, errors), (bool, refused), (bool, still_legacy))

#define CORVANE_MSGS_VAULT_TRANSFER(U, P, N)                                                  \
  U(ExportSite)                                                                               \
  P(ExportData, BuiltinId)                                                                    \
  P(ExportDataTo, BuiltinId, OptPath)                                                         \
  P(ExportSiteTo, OptPath)                                                                    \
  N(ExportReport, (std::string, person_id), (BuiltinId, report_id))                           \
  N(ExportReportTo, (std::string, person_id), (BuiltinId, report_id), (OptPath, path))        \
  P(ExportWritten, Shared<ExportOutcome>)                                                     \
  P(OpenImport, BuiltinId)                                                                    \
  P(ImportFilePicked, BuiltinId, OptPath)                                                     \
  P(ImportConfirmed, BuiltinId, std::filesystem::path)                                        \
  P(DataImported, Res<Shared<ImportResult>>)                                                  \
  P(RewriteProgress, RewriteStage)                                                            \
  P(OpenMergeImport, BuiltinId)                                                               \
  P(MergeFilePicked, BuiltinId, OptPath)                                                      \
  P(MergeConfirmed, BuiltinId, std::filesystem::path)                                         \
  P(MergeImportDone, Res<MergeImportReports>)                                                \
  P(ImportForced, BuiltinId, std::filesystem::path)

#define CV_GROUP_NAME VaultArchiveMsgs
CV_DECLARE_MSGS(VaultArchiveMsgs, CORVANE_MSGS_VAULT_ARCHIVE)
#undef CV_GROUP_NAME
#define CV_GROUP_NAME VaultTransferMsgs
CV_DECLARE_MSGS(VaultTransferMsgs, CORVANE_MSGS_VAULT_TRANSFER)
#undef CV_GROUP_NAME

}  // namespace corvane::ui
