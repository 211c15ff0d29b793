#pragma once
// Zip backup copies of a vault in a backup folder, with rotation.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "result.hpp"

namespace corvane {

struct BackupError {
  enum class Kind : std::uint8_t { Io, Zip, InsideArchive, NotEmpty, NotWhole, EntryOutside, Unlistable };
  Kind kind = Kind::Io;
  std::string message;           // Io, Zip, Unlistable: the underlying error's text
  std::filesystem::path folder;  // NotEmpty, Unlistable
  std::string entry;             // EntryOutside: the name as stored
  std::uint64_t wrote = 0;       // NotWhole
  std::uint64_t read_back = 0;   // NotWhole

  static BackupError io(std::string m) { return {Kind::Io, std::move(m), {}, {}, 0, 0}; }
  static BackupError zip(std::string m) { return {Kind::Zip, std::move(m), {}, {}, 0, 0}; }

  // The text shown in status lines and logs.
  std::string text() const;
};

struct BackupReport {
  std::filesystem::path path;  // the final backup file
  std::uint64_t at = 0;        // Unix seconds in the file name
  std::uint64_t files = 0;     // entries written
  std::uint64_t bytes = 0;     // size of the backup file
  std::uint64_t records = 0;   // entries whose name ends with ".md"
};

// Every file of a vault that a backup holds, sorted by path: links are
// skipped, and so are ".git" and the in-vault backup folder at any depth,
// and the temporary files of our writes.
std::expected<std::vector<std::filesystem::path>, BackupError> list_vault_files(const std::filesystem::path& folder);

// The vault id as it names backup copies: the id is user-editable in the
// settings, so it is reduced to one file-name component (letters, digits
// and "-" kept, anything else "_"; "vault" when nothing is left).
std::string backup_file_id(std::string_view vault_id);

// Writes <backup_dir>/<backup_file_id(vault_id)>-<seconds>.zip (as ".zip.part" until it has
// been read back whole), then keeps only the `keep_last` newest copies of
// this vault (by the same reduced id); the copy just made is always kept.
std::expected<BackupReport, BackupError> write_vault_backup(const std::filesystem::path& vault_root,
                                                            std::string_view vault_id,
                                                            const std::filesystem::path& backup_dir,
                                                            std::uint32_t keep_last);

// Limits that keep a hostile archive from filling the disk.
struct UnpackLimits {
  std::uint64_t max_entries = 1'000'000;
  std::uint64_t max_entry_bytes = 4ull << 30;
  std::uint64_t max_total_bytes = 64ull << 30;
};

// Unpacks a backup copy into `target` (which must be missing or empty).
// Entries are streamed to disk; names that leave the target, link entries,
// entries larger than they declare and archives over the limits fail the
// whole unpacking. Names, kinds and declared sizes are checked, and the
// declared total against the free space, before anything is written. On
// failure the target folder is removed again (a failed removal is logged)
// and nothing outside it was ever written.
std::expected<void, BackupError> unpack_backup_archive(const std::filesystem::path& zip_file,
                                                       const std::filesystem::path& target,
                                                       const UnpackLimits& limits = {});

// True when the vault holds anything the last backup may lack.
bool vault_changed_since_backup(const std::filesystem::path& vault_root, bool has_last_backup,
                                std::uint64_t last_backup_at);

}  // namespace corvane
