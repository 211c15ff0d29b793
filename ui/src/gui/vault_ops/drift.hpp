#pragma once
// The check after a vault was opened and applied: files changed outside the
// program since the last commit, told on the status line and kept for the
// snapshot restore. It also starts a new baseline for automatic snapshots.
//
// git runs off the GUI thread: on a large vault its status listing takes
// longer than many frames, and the window shows the vault meanwhile.
#include <cstdint>
#include <filesystem>

#include "tk/task.hpp"
#include "vault/drift.hpp"

namespace corvane::ui {

struct App;

// What the job found: whether git runs at all, and the scan.
struct DriftAnswer {
  bool git = false;
  DriftScan scan{std::vector<std::string>{}, std::nullopt};
};

// Any thread: the job's own work, git's availability and the scan (which
// consumes the own-work note).
DriftAnswer scan_drift_now(const std::filesystem::path& vault);

// GUI thread, no child process: the new snapshot baseline, and the job
// whose answer (VaultDriftScanned) apply_vault_drift takes. The program's
// own reopen of a vault starts no job.
tk::Task check_vault_drift(App& app);

// The job's answer: its notices and the changed paths, when it answers the
// last check of the vault still open. It speaks on the status line only
// while that line shows what the open left there.
void apply_vault_drift(App& app, const std::filesystem::path& vault, std::uint64_t check, const DriftAnswer& answer);

}  // namespace corvane::ui
