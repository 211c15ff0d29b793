#pragma once
// What a look over a vault's own files tells about their age: whether the
// folder could be listed, whether it holds any file, and the newest
// modification time. Taken once while a vault opens, it answers every later
// "changed since" question without another walk.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "vault/git_walk.hpp"

namespace corvane {

struct VaultFileTimes {
  bool listed = false;    // false: the walk failed somewhere (counts as changed)
  bool any_file = false;  // at least one file of the vault's own
  // Unix seconds of the newest file; files before 1970 or whose time cannot
  // be read are left out.
  std::optional<std::uint64_t> newest;
  bool operator==(const VaultFileTimes&) const = default;
};

// Walks the vault's own files as the backup copy lists them (no `.git`,
// no backup folder, links not followed, our temporary files left out).
VaultFileTimes vault_file_times(const std::filesystem::path& vault_root);

// The same, and in the same walk the notes with their times exactly as
// list_vault_note_times gives them: the vault opening needs both, and one
// look at each file is half the cost of two walks.
VaultFileTimes vault_file_times(const std::filesystem::path& vault_root, std::vector<NoteFileTime>& notes);

// Takes a file's time (Unix seconds) into `times`: the newest, unless
// before 1970.
void take_file_time(VaultFileTimes& times, std::int64_t unix_seconds);

// With a time: whether a file was modified after it; without one: whether
// the vault holds any file. A vault that could not be listed has changed.
bool vault_changed_since(const VaultFileTimes& times, std::optional<std::uint64_t> since);

}  // namespace corvane
