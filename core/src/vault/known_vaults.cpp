/*
 * Edits the known-vault list inside callbacks handed to update_app_config, so a lookup and the
 * change that depends on it see the same config. A folder already listed is promoted under its
 * existing id; otherwise a new managed entry is built and given to remember_vault_entry. A refusal
 * there is only logged, so callers learn of no failure.
 */
#include "vault/known_vaults.hpp"

#include <algorithm>

#include "app_identity.hpp"
#include "config/archives.hpp"
#include "config/settings_file.hpp"
#include "config/vault_list.hpp"
#include "files.hpp"
#include "logging.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kKnownVaultsLog = "corvane_core::vault::known_vaults";
}

void add_vault_entry(VaultEntry entry) {
  (void)update_app_config([&](AppConfig& config) {
    if (auto r = remember_vault_entry(config.vaults, std::move(entry)); !r)
      LOG_WARN(kKnownVaultsLog, "{}", r.error().message);
  });
}

std::string folder_name_text(const fs::path& name) { return display_path(name); }

std::string default_vault_name() { return app_identity().display_name; }

void prepare_demo_vault(const fs::path& folder) {
  (void)update_app_config([&](AppConfig& config) {
    auto known = std::find_if(config.vaults.begin(), config.vaults.end(),
                              [&](const VaultEntry& e) { return e.path == folder; });
    if (known != config.vaults.end()) {
      // A copy, because promoting reorders the vector `known` points into, and a reference to the
      // id could change midway.
      const std::string id = known->id;
      promote_vault_entry(config.vaults, id);
      return;
    }
    VaultEntry entry;
    entry.name = folder.has_filename() ? display_path(folder.filename()) : default_vault_name();
    entry.id = unique_vault_slug(config.vaults, entry.name);
    entry.path = folder;
    entry.managed = true;
    if (auto r = remember_vault_entry(config.vaults, std::move(entry)); !r) LOG_WARN(kKnownVaultsLog, "{}", r.error().message);
  });
}

}  // namespace corvane
