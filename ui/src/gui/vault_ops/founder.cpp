#include "gui/vault_ops/founder.hpp"

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"

namespace corvane::ui {

void set_vault_founder(App& app, const std::string& person_id) {
  VaultWorkspace* ws = app.workspace();
  if (ws == nullptr) return;
  // A failed save is logged and shown; the window goes on.
  report_settings_save(app, update_app_config(
      [&](AppConfig& config) { config.vault_people_settings_mut(ws->vault_root).founder = person_id; }));
  app.founder_search.clear();
  app.founder_picker_open = false;
  app.rebuild_derived_lists();
}

}  // namespace corvane::ui
