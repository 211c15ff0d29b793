#pragma once
// Which vaults have writes in progress, and how many writes have finished
// in each since the program started. Process-wide; counts only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Vault roots are keys compared by components: "/" and "\" both separate,
// repeated separators, "." components and a trailing separator are
// ignored; letter case counts; nothing is resolved.
void note_vault_write_started(const std::filesystem::path& root);
// Lowers the root's in-flight count and moves its generation on by one.
// Without a matching start nothing happens.
void note_vault_write_finished(const std::filesystem::path& root);
bool vault_write_in_flight(const std::filesystem::path& root);
// Finished writes on the root; 0 when none was recorded.
std::uint64_t vault_write_generation(const std::filesystem::path& root);
// The generation, or nothing while a write on the root is in flight.
std::optional<std::uint64_t> vault_write_generation_if_idle(const std::filesystem::path& root);

// A whole-vault import on a folder, from its confirmation to its end: a
// write in flight on the root that vault_import_in_flight also names as an
// import. It belongs to the folder, not to a loaded vault, so a window that
// opens the same vault again while the import runs still sees it.
class VaultImportGuard {
 public:
  explicit VaultImportGuard(std::filesystem::path root);
  VaultImportGuard(const VaultImportGuard&) = delete;
  VaultImportGuard& operator=(const VaultImportGuard&) = delete;
  ~VaultImportGuard();

 private:
  std::filesystem::path root_;
};
bool vault_import_in_flight(const std::filesystem::path& root);

// The notes (vault-relative, "/" separating) this process wrote or removed
// in the vault at `root` since they were last taken: its own commit takes
// these, never a note an outside editor changed beside them. Taken once;
// a commit that failed gives them back.
void note_vault_note_changed(const std::filesystem::path& root, std::string_view rel);
std::vector<std::string> take_vault_notes_changed(const std::filesystem::path& root);
void give_back_vault_notes_changed(const std::filesystem::path& root, const std::vector<std::string>& rels);

// The next value of the process-wide write sequence counter (the value
// before adding 1).
std::uint64_t next_write_sequence();

// An advisory lock on a vault folder, held while it lives, so that another
// process of ours that changes the same vault waits: counter updates and
// the guarded note writes hold it. The folder itself is locked rather than
// a lock file inside it, which would show up in the vault's history and
// copies. Without a folder (or on a file system that refuses) nothing is
// held. Two locks on one folder exclude each other within one process too,
// so a thread never takes it twice.
class VaultFolderLock {
 public:
  explicit VaultFolderLock(const std::filesystem::path& vault);
  VaultFolderLock(VaultFolderLock&& other) noexcept;
  VaultFolderLock& operator=(VaultFolderLock&&) = delete;
  VaultFolderLock(const VaultFolderLock&) = delete;
  VaultFolderLock& operator=(const VaultFolderLock&) = delete;
  ~VaultFolderLock();

 private:
  int fd_ = -1;
};

class NoteWriteJournal;

// The guard of one write into a vault. It ends exactly once: by
// end_vault_write, or when it is destroyed without having been ended
// (early returns, exceptions).
class VaultWriteSession {
 public:
  std::filesystem::path root;
  bool first = false;                              // the caller's flag
  std::optional<std::filesystem::path> safety_net;  // this run's safety-net folder
  std::uint64_t sequence = 0;
  bool skip_flush = false;
  // When set, the note writer keeps each note's old bytes here before it
  // first changes the note, so the caller can put the whole write back.
  NoteWriteJournal* journal = nullptr;

  // A session the caller registers itself (the rewrite pass and its place
  // step): no safety-net folder, skip_flush set, not counted as started.
  static VaultWriteSession unregistered(const std::filesystem::path& root);

  VaultWriteSession(VaultWriteSession&& other) noexcept;
  VaultWriteSession& operator=(VaultWriteSession&& other) noexcept;
  VaultWriteSession(const VaultWriteSession&) = delete;
  VaultWriteSession& operator=(const VaultWriteSession&) = delete;
  ~VaultWriteSession();

 private:
  friend VaultWriteSession begin_vault_write(const std::filesystem::path& root, bool first);
  friend void end_vault_write(VaultWriteSession session);
  VaultWriteSession() = default;
  void finish();
  bool open_ = false;
};

// Registers a write in progress on `root`, takes this run's safety-net
// folder and the next sequence number.
VaultWriteSession begin_vault_write(const std::filesystem::path& root, bool first = false);
// Registers the write as finished.
void end_vault_write(VaultWriteSession session);

}  // namespace corvane
