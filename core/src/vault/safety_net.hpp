#pragma once
// Copies of notes kept inside the vault before the program overwrites
// them: one run folder per program run, the ten newest kept, and entry
// folders for whole-vault operations.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "result.hpp"

namespace corvane {

// <root>/<backup folder>/<run stamp>; the stamp is taken once per process.
// Creates nothing.
std::filesystem::path safety_net_session_path(const std::filesystem::path& vault_root);

// <root>/<backup folder>/<seconds>-<label> (the seconds alone without a
// label); "-2", "-3", ... added while that name is taken. Creates nothing.
std::filesystem::path safety_net_entry_path(const std::filesystem::path& vault_root,
                                            std::optional<std::string_view> label = std::nullopt);

// Keeps the current content of <root>/<relative> in the run folder unless
// it was kept earlier in this run; rotates old run folders after a run's
// first copy. The copy is made under a temporary name
// ("<copy>.<pid>.<unique>.tmp") and renamed into place, so a copy cut off
// half way never counts as kept. Failures are logged, never returned.
void write_safety_net(const std::filesystem::path& run_folder, const std::filesystem::path& vault_root,
                      const std::filesystem::path& relative);

// Keeps `source` as `copy`: a hard link where the file system allows one
// (the program replaces notes by renaming a new file over them, so the
// link keeps the old content at no cost), else a copy made under a
// temporary name and renamed into place. Never replaces an existing copy.
Status keep_note_copy(const std::filesystem::path& source, const std::filesystem::path& copy);

// The run number a folder name stands for ("+42" counts), or nothing.
std::optional<std::uint64_t> safety_net_run_number(std::string_view name);

}  // namespace corvane
