#pragma once
// Notices after a vault was opened: the reminder to copy it, the status a
// reopen set aside, and the one-time notice of the stricter place pinning.
#include <filesystem>
#include <optional>

#include "vault/file_times.hpp"

namespace corvane::ui {

struct App;

// The copy reminder for the vault at `vault_root`, from its own entry in the
// known vaults (matched by folder): "status.copy_never" when it was never
// copied and holds files, "status.copy_stale" when it changed since a copy
// at least nag_after_days (14) old. `times` is the open job's look at the
// vault's files; nothing is walked here.
void check_copy_staleness(App& app, const std::filesystem::path& vault_root, const VaultFileTimes& times);

// Takes the status a reopen set aside: shown again (and pinned for the rest
// of the message) when it was set aside for `vault_root`, else dropped.
void show_deferred_status(App& app, const std::optional<std::filesystem::path>& vault_root);

// Once per vault: when the place index holds places matched by the program
// itself, "status.places_rule_changed" (sticky) while the status line is
// free; the vault is then stamped with the current places rule (also when
// there is no such place). A vault already stamped, or written by a newer
// program, is left alone.
void check_places_rule(App& app);

// Once for all vaults: the offer to install the world place database, on
// the home screen of a vault with a person (not the demo), with no other
// overlay open. Without a download address there is no offer and
// place_data_prompted stays unset.
void offer_place_database(App& app);
// place_data_prompted := true in the settings.
void mark_place_data_prompted();

}  // namespace corvane::ui
