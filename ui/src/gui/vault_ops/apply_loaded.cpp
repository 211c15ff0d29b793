#include "gui/vault_ops/apply_loaded.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <utility>

#include "config/panel_layout.hpp"
#include "config/settings_file.hpp"
#include "files.hpp"
#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/status.hpp"
#include "gui/app/today.hpp"
#include "gui/kit/search.hpp"
#include "gui/startup.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "gui/state/place_state.hpp"
#include "gui/state/recent_people.hpp"
#include "gui/state/tabs.hpp"
#include "gui/state/term_index.hpp"
#include "gui/subscriptions/watcher_sub.hpp"
#include "gui/vault_ops/after_open.hpp"
#include "gui/vault_ops/drift.hpp"
#include "gui/jobs/opened_lists.hpp"
#include "gui/views/tree/screen.hpp"
#include "i18n/locale.hpp"
#include "i18n/relation_kinds.hpp"
#include "gui/jobs/history_jobs.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "vault/counters.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kApplyLoadedLog = "corvane_ui::gui::handlers::vault";

// The place lists and counts of the new tree and place index.
void rebuild_place_state_after_open(App& app) { app.rebuild_place_state(); }

// Hook: the health panel's duplicate and quality scans of the vault left
// are marked stale (panel open) or dropped, once the scans exist.
void reset_scans_after_open(App&) {}

// A crash report of the previous run, shown once over the vault opened.
void show_pending_crash_report(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (ws == nullptr || !app.crash_report) return;
  ws->overlay = ErrorDetailsOverlay{*std::exchange(app.crash_report, std::nullopt), lookup_text("error.crash_title")};
}

// The counters file of a vault from an older program is brought up to date
// quietly; one from a newer program is opened with a warning that stays.
void check_counters_format(App& app, const std::filesystem::path& root) {
  const VaultFormatCheck check = check_vault_format(root);
  if (check.status == VaultFormatStatus::Behind) {
    stamp_counters_format_version(root);
  } else if (check.status == VaultFormatStatus::Newer) {
    StatusLine line = StatusLine::ordinary(lookup_text_with_args(
        "status.vault_newer_format",
        {{"n", std::to_string(check.stored)}, {"ours", std::to_string(kCurrentFormatVersion)}}));
    line.persistent = true;
    app.set_status(std::move(line));
  }
}

// What the open wrote into counters.toml (the read's raised counters, the
// format and places-rule stamps) is committed on its own, so that a clean
// work tree stays clean; with automatic commits off it waits, as a save
// does, for the user's snapshot.
tk::Task commit_open_stamp(const App& app, const std::filesystem::path& root, std::optional<std::string> before,
                           tk::Task then) {
  if (!app.autocommit) return then;
  std::optional<std::string> now;
  if (auto bytes = platform::read_file_bytes(root / "counters.toml", 1 << 20)) now = std::move(*bytes);
  if (now == before) return then;
  std::vector<tk::Task> both;
  both.push_back(std::move(then));
  both.push_back(spawn_stamp_commit_job(root, std::move(before)));
  return tk::Task::batch(std::move(both));
}

std::optional<std::string> status_text(const App& app) {
  return app.status ? std::optional<std::string>(app.status->text) : std::nullopt;
}

// The drift check's answer comes later than its place among the open's
// notices: it may replace the line shown there, unless a later notice of
// the open covered it (as it covered the check's own line before).
void keep_drift_place(App& app) { app.drift_check_status = status_text(app); }
void close_drift_place(App& app) {
  if (app.drift_check_status && *app.drift_check_status != status_text(app)) app.drift_check_status.reset();
}

}  // namespace

void reset_vault_bound_fields(App& app) {
  app.import_progress = {};
  app.reload_in_flight.reset();
  app.full_reload_pending = false;
  app.status.reset();
  app.status_shown_at.reset();
  // A look-up of the vault left must not land in the one opened.
  app.geocode_progress = {};
  if (app.geocode_run) app.geocode_run->stopped->store(true);
  app.geocode_run.reset();
  app.offline_geocode_tried.clear();
  app.export_scope = ExportScope::All;
  app.export_person.reset();
  app.export_person_search.clear();
  app.founder_search.clear();
  app.panel_before_inspector.reset();
  app.founder_picker_open = false;
  app.map_empty_dismissed = false;
  app.scrolled_edit_person.reset();
  app.inspector_changed_at.reset();
  app.place_data_recheck_pending = false;
  app.focus_after_full_reload.reset();
}

std::optional<std::string> keep_if_person_exists(std::optional<std::string> id, const FamilyTree& tree) {
  if (id && tree.persons.contains(*id)) return id;
  return std::nullopt;
}

std::optional<std::string> keep_last_person_if_unfocused(std::optional<std::string> remembered,
                                                         const FamilyTree& tree,
                                                         const std::optional<std::string>& kept_focus) {
  if (kept_focus) return std::nullopt;
  return keep_if_person_exists(std::move(remembered), tree);
}


VaultWorkspace build_workspace(LoadedVault vault, const AppConfig& settings, std::optional<std::string> selection,
                               std::vector<std::string> source_category_labels) {
  VaultWorkspace ws;
  ws.vault_root = vault.vault_path;
  ws.tree = std::make_shared<const FamilyTree>(std::move(vault.tree));
  if (vault.watcher) ws.watcher = share_watcher(std::move(*vault.watcher));
  ws.place_index = std::make_shared<const Gazetteer>(std::move(vault.places));
  ws.vocabulary = std::move(vault.vocabulary);
  ws.gap_rules = std::make_shared<const GapRules>(std::move(vault.gap_rules));
  ws.vocab_bytes = std::move(vault.vocab_bytes);
  ws.gap_rules_bytes = std::move(vault.gap_rules_bytes);

  const ArchiveMarks marks = vault_people_settings(settings.archives, ws.vault_root);
  for (const auto& [first, second] : marks.dismissed) ws.dismissed_pairs.emplace(first, second);
  ws.selected_person = std::move(selection);

  // Lists the opening job made on its worker, when made with these labels;
  // else they are made here.
  std::shared_ptr<OpenedLists> lists = std::move(vault.lists);
  if (lists && !opened_lists_fit(*lists, source_category_labels)) lists.reset();

  ws.history_commits = lists ? std::move(lists->history_commits) : git_log_or_empty(git_log_entries(ws.vault_root));
  ws.tree_revision = next_revision();
  ws.place_revision = next_revision();

  ws.people_rows = lists ? std::move(lists->people_rows) : people_list_rows(ws.tree->persons);
  if (lists) {
    ws.recent_people = std::move(lists->recent_people);
    // Chosen from this tree where the job held it: the records are the
    // same ones, the tree itself now lives in the workspace.
    ws.recent_people.tree = ws.tree.get();
  } else {
    ws.recent_people = recent_people_rows(ws.people_rows, *ws.tree);
  }
  ws.people_matches = std::make_shared<PeopleSearchMatches>();
  ws.source_category_labels = std::move(source_category_labels);
  ws.dashboard = lists ? std::move(lists->dashboard) : compute_vault_dashboard(*ws.tree, ws.vault_root.string());
  ws.term_index = lists ? std::move(lists->term_index) : build_vault_term_index(*ws.tree, ws.source_category_labels);
  if (lists) ws.place_state = std::move(lists->place_state);
  ws.data_revision = next_revision();

  ws.panel_layout = panel_slots_from_settings(settings.panels);
  return ws;
}

void update_founder_prompt(App& app) {
  const bool requested = std::exchange(app.founder_picker_after_import, false);
  const VaultWorkspace* ws = app.workspace();
  if (ws == nullptr) return;
  if (!requested) {
    app.founder_picker_open = false;
    return;
  }
  const bool someone_real = std::any_of(ws->tree->persons.begin(), ws->tree->persons.end(),
                                        [](const auto& entry) { return !entry.second.research; });
  const AppConfig settings = load_app_config();
  const auto founder = vault_founder_person(settings.archives, ws->vault_root, [&](std::string_view id) {
    return ws->tree->persons.contains(std::string(id));
  });
  app.founder_picker_open = someone_real && !founder;
}

void show_screen_closing_inspector(App& app, Screen screen) {
  app.founder_picker_open = false;
  VaultWorkspace* ws = app.workspace();
  if (ws == nullptr) {
    app.apply_view_panel_layout();
    return;
  }
  const auto inspector = static_cast<std::uint8_t>(PanelId::Inspector);
  for (PanelSlot& slot : ws->panel_layout)
    if (slot.kind == inspector) {
      slot.open = false;
      break;
    }
  app.show_screen_in_tab(std::move(screen));
  app.apply_view_panel_layout();
}

std::vector<std::string> source_category_labels_of(const App& app) {
  if (!app.profile) return {};
  return translated_label_list([&] { return app.profile->source_categories(); });
}

tk::Task apply_failed_vault_load(App& app, const std::string& error) {
  LOG_ERROR(kApplyLoadedLog, "vault load failed: {}", error);
  show_deferred_status(app, std::nullopt);
  return app.replace_vault_phase(Failed{error});
}

tk::Task apply_loaded_vault(App& app, LoadedVault vault) {
  // The calendar and overlay this vault was read with are installed again,
  // so a later opening that finished first cannot leave its own in place.
  install_vault_slots(vault);
  if (app.profile) set_relation_kinds(app.profile->relation_kinds(), vault.vocabulary.relation_kind);

  std::optional<std::string> watcher_error;
  if (!vault.watcher) {
    watcher_error = vault.watcher.error();
    LOG_WARN(kApplyLoadedLog, "vault opened without a file watcher: {}", *watcher_error);
  }
  const bool needs_migration = vault.needs_migration;
  const std::optional<PassRecovery> recovered = vault.recovered;
  const VaultFileTimes file_times = vault.file_times;
  const std::optional<std::filesystem::path> vocab_kept = vault.vocab_kept;
  std::optional<std::string> counters_before = std::move(vault.counters_before);

  const AppConfig settings = load_app_config();
  const std::optional<std::string> kept_focus =
      keep_if_person_exists(std::exchange(app.focus_after_reload, std::nullopt), vault.tree);
  std::optional<std::string> selection = keep_last_person_if_unfocused(
      vault_people_settings(settings.archives, vault.vault_path).last_person, vault.tree, kept_focus);
  std::vector<std::string> labels = source_category_labels_of(app);

  // Lists made on the job's worker with these labels hold the place state too.
  const bool lists_made = vault.lists && opened_lists_fit(*vault.lists, labels);
  VaultWorkspace ws = build_workspace(std::move(vault), settings, std::move(selection), std::move(labels));
  // The anniversaries panel starts at today's day and this year's feasts.
  const CivilDate today = local_today(*app.clock);
  ws.anniversaries.month = today.month;
  ws.anniversaries.day = today.day;
  ws.anniversaries.feast_year_text = fmt::format("{}", today.year);
  const std::filesystem::path root = ws.vault_root;
  app.derived_lists_revision = ws.data_revision;
  tk::Task freeing = app.replace_vault_phase(Ready{std::move(ws)});

  if (lists_made)
    adopt_computed_place_state(*app.workspace());
  else
    rebuild_place_state_after_open(app);
  app.home_shown_at = app.clock->now();
  update_founder_prompt(app);
  if (kept_focus) {
    app.workspace()->selected_person = kept_focus;
    TreeScreen person = new_tree_screen(app, kept_focus);
    rebuild_tree_screen(person, *app.workspace()->tree, app.workspace()->data_revision);
    show_screen_closing_inspector(app, std::move(person));
  }
  reset_scans_after_open(app);
  show_pending_crash_report(app);

  {
    const FamilyTree& tree = *app.workspace()->tree;
    LOG_INFO(kApplyLoadedLog, "vault loaded: {} persons, {} families, {} sources", tree.persons.size(), tree.families.size(),
             tree.sources.size());
  }

  app.migration_pending = needs_migration;
  check_copy_staleness(app, root, file_times);
  show_deferred_status(app, root);
  tk::Task drift = check_vault_drift(app);
  if (vocab_kept) {
    const std::string copy = display_path(vocab_kept->filename());
    // The drift answer passes over the program's own move of the file and
    // adds what else changed to this line.
    app.drift_check_vocab_kept = copy;
    StatusLine line = StatusLine::ordinary(
        lookup_text_with_args("status.config_kept", {{"file", std::string(kVocabFileName)}, {"copy", copy}}));
    line.persistent = true;
    app.set_status(std::move(line));
  }
  keep_drift_place(app);
  if (recovered) app.set_status(pass_recovery_status_line(*recovered));
  if (watcher_error) {
    StatusLine line = StatusLine::ordinary(lookup_text_with_args("status.no_watcher", {{"err", *watcher_error}}));
    line.persistent = true;
    app.set_status(std::move(line));
  }
  if (app.migration_pending) {
    // The format checks and the places rule wait for an open after the
    // migration.
    tk::Task ask = app.open_confirm_overlay(lookup_text("confirm.migrate_title"), lookup_text("confirm.migrate_body"),
                                            m::MigrateVault{});
    std::vector<tk::Task> all;
    all.push_back(std::move(freeing));
    all.push_back(std::move(ask));
    all.push_back(std::move(drift));
    close_drift_place(app);
    return tk::Task::batch(std::move(all));
  }
  check_counters_format(app, root);
  check_places_rule(app);
  offer_place_database(app);
  tk::Task stamp = commit_open_stamp(app, root, std::move(counters_before), std::move(freeing));
  close_drift_place(app);
  std::vector<tk::Task> all;
  all.push_back(std::move(stamp));
  all.push_back(std::move(drift));
  return tk::Task::batch(std::move(all));
}

}  // namespace corvane::ui
