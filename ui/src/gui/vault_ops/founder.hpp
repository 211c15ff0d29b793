#pragma once
// The vault's founder, kept per vault in the settings file.
#include <string>

namespace corvane::ui {

struct App;

// Stores the person as the open vault's founder (the vault's entry is made
// when missing), closes the root picker with its query emptied and rebuilds
// the lists that name the founder. Nothing without an open vault.
void set_vault_founder(App& app, const std::string& person_id);

}  // namespace corvane::ui
