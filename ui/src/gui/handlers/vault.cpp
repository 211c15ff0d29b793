#include "gui/handlers/vault.hpp"

#include <utility>

#include "config/panel_layout.hpp"
#include "config/settings_file.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/status.hpp"
#include "gui/startup.hpp"
#include "gui/state/reload.hpp"
#include "gui/subscriptions/watcher_sub.hpp"
#include "gui/vault_ops/save_results.hpp"
#include "i18n/relation_kinds.hpp"
#include "logging.hpp"
#include "vault/git_history.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kTarget = "corvane_ui::gui::handlers::vault";

// The parts of a path that name something: "", "." and the separators of a
// trailing or repeated "/" say nothing about which folder it is.
std::vector<std::filesystem::path> named_parts(const std::filesystem::path& p) {
  std::vector<std::filesystem::path> parts;
  for (const auto& part : p) {
    const auto& s = part.native();
    if (s.empty() || s == ".") continue;
    parts.push_back(part);
  }
  return parts;
}

tk::Task apply_loaded_vault(App& app, LoadedVault vault) {
  // The calendar and overlay this vault was read with are installed again,
  // so a later opening that finished first cannot leave its own in place.
  install_vault_slots(vault);
  if (app.profile) {
    const auto builtin = app.profile->relation_kinds();
    set_relation_kinds(builtin, vault.vocabulary.relation_kind);
  }
  if (!vault.watcher) LOG_WARN(kTarget, "vault opened without a file watcher: {}", vault.watcher.error());

  const AppConfig settings = load_app_config();
  std::optional<std::string> focus = std::exchange(app.focus_after_reload, std::nullopt);
  VaultWorkspace ws = build_workspace(std::move(vault), settings, std::move(focus));
  const std::filesystem::path root = ws.vault_root;
  tk::Task freeing = app.replace_vault_phase(Ready{std::move(ws)});
  app.home_shown_at = app.clock->now();

  if (auto marked = std::exchange(app.reload_marks.status_before_reload, std::nullopt)) {
    if (same_vault_root(marked->first, root)) {
      app.set_status(std::move(marked->second));
      app.status_pinned = true;
    }
  }
  return freeing;
}

}  // namespace

bool same_vault_root(const std::filesystem::path& a, const std::filesystem::path& b) {
  return named_parts(a) == named_parts(b);
}

void reset_vault_bound_fields(App& app) {
  app.import_progress = {};
  app.reload_in_flight.reset();
  app.full_reload_pending = false;
  app.status.reset();
  app.status_shown_at.reset();
  app.geocode_skip.clear();
  app.export_scope = ExportScope::All;
  app.export_person.reset();
  app.export_person_search.clear();
  app.founder_search.clear();
  app.panel_before_inspector.reset();
  app.founder_picker_open = false;
  app.map_empty_dismissed = false;
  app.scrolled_edit_person.reset();
  app.inspector_changed_at.reset();
  app.prune_places_after_geocoding = false;
  app.focus_after_full_reload.reset();
}

VaultWorkspace build_workspace(LoadedVault vault, const AppConfig& settings, std::optional<std::string> focus) {
  VaultWorkspace ws;
  ws.vault_root = vault.vault_path;
  ws.tree = std::move(vault.tree);
  if (vault.watcher) ws.watcher = share_watcher(std::move(*vault.watcher));
  ws.place_index = std::move(vault.places);
  ws.vocabulary = std::move(vault.vocabulary);
  ws.gap_rules = std::make_shared<const GapRules>(std::move(vault.gap_rules));
  ws.data_revision = next_revision();
  ws.tree_revision = next_revision();
  ws.place_revision = next_revision();
  ws.panel_layout = panel_slots_from_settings(settings.panels);

  const ArchiveMarks marks = vault_people_settings(settings.archives, ws.vault_root);
  for (const auto& [first, second] : marks.dismissed) ws.dismissed_pairs.emplace(first, second);
  ws.selected_person = focus ? std::move(focus) : marks.last_person;

  if (auto log = git_log_entries(ws.vault_root)) ws.history_commits = std::move(*log);
  return ws;
}

HandlerOutcome handle_vault_message(App& app, Message message) {
  if (auto* loaded = message.get_if<m::VaultLoaded>()) {
    reset_vault_bound_fields(app);
    if (!loaded->v0) {
      const std::string& error = loaded->v0.error();
      LOG_ERROR(kTarget, "vault load failed: {}", error);
      app.reload_marks.status_before_reload.reset();
      return HandlerOutcome::consumed(app.replace_vault_phase(Failed{error}));
    }
    // Copies of the message share one record; only the first gets it.
    if (auto vault = loaded->v0->take()) return HandlerOutcome::consumed(apply_loaded_vault(app, std::move(*vault)));
    return HandlerOutcome::consumed();
  }
  if (auto* reloaded = message.get_if<m::TreeReloaded>())
    return HandlerOutcome::consumed(receive_tree_reloaded(app, std::move(reloaded->v0)));
  if (message.get_if<m::SwitchArchive>()) {
    // Edit forms with unsaved changes ask first once the edit form exists;
    // until then there is nothing to lose.
    return HandlerOutcome::consumed(app.replace_vault_phase(NoVault{}));
  }
  if (auto task = save_result_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  return HandlerOutcome::pass(std::move(message));
}

}  // namespace corvane::ui
