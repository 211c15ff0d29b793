#pragma once
// The check after a vault was opened and applied: files changed outside the
// program since the last commit, told on the status line and kept for the
// snapshot restore. It also starts a new baseline for automatic snapshots.
namespace corvane::ui {

struct App;

// GUI thread; runs git synchronously in the open vault.
void check_vault_drift(App& app);

}  // namespace corvane::ui
