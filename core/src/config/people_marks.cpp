/*
 * Changes one vault's people marks through update_app_config, whose Status each operation passes
 * back. Each change is a small function applied to the loaded settings, and the vault's path
 * selects the marks it touches.
 */
#include "config/people_marks.hpp"

#include "config/settings_file.hpp"

namespace corvane {

namespace fs = std::filesystem;

std::pair<std::string, std::string> ordered_person_pair(std::string_view a, std::string_view b) {
  // Swaps only the views, before the copies are made. The order is by bytes, not by number: "p9"
  // and "p10" come back as "p10", "p9".
  if (b < a) std::swap(a, b);
  return {std::string(a), std::string(b)};
}

Status dismiss_duplicate_pair(const fs::path& vault, std::string_view a, std::string_view b) {
  auto [first, second] = ordered_person_pair(a, b);
  return update_app_config([&](AppConfig& c) { c.add_dismissed_pair(vault, first, second); });
}

Status restore_dismissed_duplicates(const fs::path& vault) {
  return update_app_config([&](AppConfig& c) { c.vault_people_settings_mut(vault).dismissed.clear(); });
}

Status store_vault_founder(const fs::path& vault, std::optional<std::string> founder) {
  return update_app_config([&](AppConfig& c) { c.vault_people_settings_mut(vault).founder = founder; });
}

Status remember_last_person(const fs::path& vault, std::string_view person) {
  // Checked without the lock: the later writer of the last person wins.
  if (vault_people_settings(load_app_config().archives, vault).last_person == person) return {};
  return update_app_config([&](AppConfig& c) { c.vault_people_settings_mut(vault).last_person = std::string(person); });
}

Status forget_vault_people_settings(const fs::path& vault) {
  // Erases by the key that vault_key makes from the path; when no entry has it, the map stays as
  // it was.
  return update_app_config([&](AppConfig& c) { c.archives.erase(vault_key(vault)); });
}

}  // namespace corvane
