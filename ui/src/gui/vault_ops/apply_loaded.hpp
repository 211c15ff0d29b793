#pragma once
// Installing a vault that the open job brought: the App's fields of the
// vault left are reset, the new workspace is built, and the checks that
// follow every open run (copy reminder, outside changes, the watcher, the
// format migration and counters format, the places rule).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "gui/app/workspace.hpp"
#include "gui/state/tabs.hpp"
#include "tk/task.hpp"
#include "vault/git_history.hpp"

namespace corvane::ui {

struct App;
struct LoadedVault;

// A failed open: logged, a status kept for a reopen is dropped, and the
// App shows the failure. The caller has reset the vault-bound fields
// (reset_vault_bound_fields), as for a successful open.
tk::Task apply_failed_vault_load(App& app, const std::string& error);

// A successful open, after reset_vault_bound_fields; the task frees the vault left (on a worker)
// and, when the vault still awaits its format migration, opens that
// question.
tk::Task apply_loaded_vault(App& app, LoadedVault vault);

// The workspace of a freshly loaded vault: the home screen, the stored
// panel layout (every panel closed) and dismissed pairs, fresh revisions,
// the history list, the people rows, source-category labels and the
// dashboard. `selection` is the person selected at once.
VaultWorkspace build_workspace(LoadedVault vault, const AppConfig& settings, std::optional<std::string> selection,
                               std::vector<std::string> source_category_labels);

// The built-in source categories in the current language, as the term
// index offers them (none without a product profile).
std::vector<std::string> source_category_labels_of(const App& app);

// The App-level fields that belong to the vault being left.
void reset_vault_bound_fields(App& app);

// --- Small rules of the open.

// `id` when the tree holds that person.
std::optional<std::string> keep_if_person_exists(std::optional<std::string> id, const FamilyTree& tree);
// The remembered person, only when the tree holds them and no focus was kept.
std::optional<std::string> keep_last_person_if_unfocused(std::optional<std::string> remembered,
                                                         const FamilyTree& tree,
                                                         const std::optional<std::string>& kept_focus);

// Takes founder_picker_after_import; with a vault open, the founder picker
// opens exactly when that was asked for, the tree holds a person who is not
// a research person, and the vault's stored founder is not in the tree.
void update_founder_prompt(App& app);

// Shows `screen` in the main tab with the inspector closed (the founder
// picker closes too); without a vault only the panel layout is applied.
void show_screen_closing_inspector(App& app, Screen screen);

}  // namespace corvane::ui
