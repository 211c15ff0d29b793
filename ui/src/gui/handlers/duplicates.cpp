#include "gui/handlers/duplicates.hpp"

#include <filesystem>
#include <utility>

#include "config/people_marks.hpp"
#include "duplicates/person_merge.hpp"
#include "gui/app/status.hpp"
#include "gui/app/screens/compare.hpp"
#include "gui/vault_ops/reload.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "model/labels.hpp"
#include "vault/git.hpp"
#include "vault/rewrite.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kDuplicatesLog = "corvane_ui::gui::handlers::duplicates";
constexpr const char* kDuplicatesStartupLog = "corvane_ui::gui::startup";

tk::Task ask_merge(App& app, std::string keep, std::string drop) {
  // Without git there is no snapshot to undo the merge with; the text says
  // where the replaced notes go instead.
  const std::string body = git_available()
                               ? lookup_text("duplicates.confirm_body")
                               : lookup_text_with_args("duplicates.confirm_body_nogit",
                                                       {{"backup", vault_backup_folder_name()}});
  return app.open_confirm_overlay(lookup_text("duplicates.confirm_title"), body,
                                  m::MergeDuplicateConfirmed{std::move(keep), std::move(drop)});
}

tk::Task merge(App& app, const std::string& keep, const std::string& drop) {
  RootOrTask root_or_task = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&root_or_task)) return std::move(*task);
  const std::filesystem::path root = std::get<std::filesystem::path>(root_or_task);
  if (!check_vault_idle(app)) return {};
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  // Held from before the graph is merged to the end of the rewrite: a pass
  // of another process begun since the look above is refused here, with
  // nothing merged, instead of failing the rewrite and reloading the vault.
  std::optional<PassLock> held = take_pass_lock_or_refuse(app);
  if (!held) return {};

  const std::string label = lookup_text_with_args(
      "history.commit_merge_duplicate",
      {{"drop", person_label(*ws->tree, drop)}, {"keep", person_label(*ws->tree, keep)}});
  if (!merge_duplicate_pair(app.tree_mut(), keep, drop)) return {};
  if (ws->selected_person == drop) ws->selected_person = keep;

  // Runs on the GUI thread: nothing else may touch the vault or the graph
  // until the notes on disk match the merged graph.
  RewriteRequest request = rewrite_request(root, label, false);
  request.pass_lock = &*held;
  auto outcome = rewrite_vault(app.tree_mut(), std::nullopt, request, [](corvane::RewriteStage) {});
  if (!outcome) {
    app.set_status(status_line_error(lookup_text_with_args("duplicates.merge_failed", {{"err", outcome.error().message}})));
    // The merged graph no longer matches a half-rewritten vault; reading the
    // files again keeps later snapshots from committing the graph's view.
    app.full_reload_pending = true;
    return {};
  }
  if (outcome->place_mirror_error)
    LOG_WARN(kDuplicatesStartupLog, "rewrite: the place notes did not land: {}", *outcome->place_mirror_error);
  LOG_INFO(kDuplicatesLog, "merged duplicate {} into {}", drop, keep);
  app.import_progress = ImportProgress{true, std::nullopt};
  app.focus_after_reload = keep;
  if (outcome->history_error)
    app.set_status(status_line_error(lookup_text_with_args("status.history_failed", {{"err", *outcome->history_error}})));
  else
    app.set_status(StatusLine::ordinary(lookup_text("duplicates.merged")));
  return app.begin_vault_reload(root, lookup_text("status.reloading"));
}

bool shows_compare_of(const ViewTab& tab, const std::string& keep, const std::string& drop) {
  const CompareScreen* screen = tab.as<CompareScreen>();
  return screen && screen->keep == keep && screen->drop == drop;
}

void dismiss(App& app, const std::string& keep, const std::string& drop) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  bool compare_open = shows_compare_of(ws->main_tab, keep, drop);
  for (const ViewTab& tab : ws->extra_tabs) compare_open = compare_open || shows_compare_of(tab, keep, drop);

  ws->dismissed_pairs.insert(ordered_pair(keep, drop));
  // A failed save is logged by the save; the pair stays hidden for this run.
  (void)dismiss_duplicate_pair(ws->vault_root, keep, drop);
  if (compare_open) app.close_view(ViewKind{view::Compare{}});
}

void restore(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || ws->dismissed_pairs.empty()) return;
  ws->dismissed_pairs.clear();
  (void)restore_dismissed_duplicates(ws->vault_root);
}

}  // namespace

std::string person_label(const FamilyTree& tree, std::string_view id) { return person_label_or_id(tree, id); }

std::pair<std::string, std::string> ordered_pair(std::string_view a, std::string_view b) {
  return ordered_person_pair(a, b);
}

std::optional<tk::Task> duplicates_own_case(App& app, Message& message) {
  if (auto* m = message.get_if<m::MergeDuplicate>()) return ask_merge(app, std::move(m->keep), std::move(m->drop));
  if (const auto* m = message.get_if<m::MergeDuplicateConfirmed>()) return merge(app, m->keep, m->drop);
  if (const auto* m = message.get_if<m::DismissDuplicate>()) {
    dismiss(app, m->keep, m->drop);
    return tk::Task{};
  }
  if (message.get_if<m::RestoreDismissedDuplicates>()) {
    restore(app);
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
