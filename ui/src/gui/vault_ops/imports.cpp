/*
 * Brings a chosen file into the open vault, replacing its content or merging into it, as a chain
 * of messages: dialog, picked file, confirmation, background job, stages, result, reload.
 * import_arm routes each message to its step, and the step returns the task that leads on. The
 * steps share the status line and app.import_progress, whose busy flag is raised as a job starts
 * and decides whether stages are still shown. The confirmed steps check that the vault is idle
 * before they start a job. A finished or failed job leads to a reload, while a refused replacement
 * asks the user first.
 */
#include "gui/vault_ops/imports.hpp"

#include <utility>
#include <variant>
#include <vector>

#include "duplicates/import_merge.hpp"
#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/status.hpp"
#include "gui/background/import_jobs.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "gui/vault_ops/handler_helpers.hpp"
#include "gui/vault_ops/picker_arms.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "importer/import_file.hpp"
#include "logging.hpp"
#include "text.hpp"
#include "vault/git.hpp"
#include "vault/media.hpp"
#include "vault/rewrite.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kImportsLog = "corvane_ui::gui::handlers::vault";
constexpr std::string_view kSeparator = " \u00B7 ";

// Null without a profile, or when the profile has no importer with this id; the callers then do
// nothing. The row belongs to the profile's table, and the jobs keep its address.
const ImporterEntry* importer_of(const App& app, std::string_view id) {
  if (!app.profile) return nullptr;
  return find_importer(app.profile->import_actions(), id);
}

// A note the load could not read is someone's work too: it keeps the
// question.
bool graph_empty(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  // Persons, families and sources must all be absent. No workspace counts as not empty, so the
  // caller asks instead of replacing unasked.
  return ws && vault_person_count(*ws->tree) == 0 && ws->tree->families.empty() && ws->tree->sources.empty();
}

// `file`: the chosen file, which the merge's question names.
std::string confirm_body(std::string_view with_git, std::string_view without_git, const fs::path& file = {}) {
  // Git's presence picks the wording, and both wordings get the same arguments. The replacing
  // import passes no file, so that argument is blank for it.
  return lookup_text_with_args(git_available() ? with_git : without_git,
                               {{"backup", vault_backup_folder_name()}, {"file", file.filename().string()}});
}

// The imports end in a reopen that drops every edit form: unsaved edits
// are asked about first.
tk::Task open_dialog(App& app, Message& message, BuiltinId id, bool replace) {
  // Asked before the file dialog, so nobody chooses a file only to be stopped afterwards by
  // unsaved edits. The message is moved away here, hence the immediate return.
  if (any_edit_unsaved(app)) return confirm_discard_changes_then(app, std::move(message));
  const ImporterEntry* importer = importer_of(app, id);
  if (!importer) return {};
  return replace ? open_import_file_dialog(importer->id, importer->extensions)
                 : open_merge_file_dialog(importer->id, importer->extensions);
}

// Takes the answer of both file dialogs. No file means the dialog was left without a choice, and
// the vault may have been closed while it was open; in both cases nothing happens. A merge always
// asks, a replacement unless the vault is empty. A yes comes back as ImportConfirmed or
// MergeConfirmed.
tk::Task file_picked(App& app, BuiltinId id, const OptPath& file, bool replace) {
  if (!file || !app.vault_open()) return {};
  // With nothing to lose the question is skipped. The confirmation is sent as a message, so this
  // case passes the same checks in import_confirmed as an answered question.
  if (replace && graph_empty(app)) return message_now_task(m::ImportConfirmed{id, *file});
  std::string body = replace ? confirm_body("confirm.import_body", "confirm.import_body_nogit")
                             : confirm_body("confirm.merge_import_body", "confirm.merge_import_body_nogit", *file);
  // The body is copied into the overlay, not moved: when the settings page is not open, the
  // ordinary confirmation below still needs it.
  if (offer_import_in_settings(app, ImportOverlay{*file, id, replace, body})) return {};
  if (replace)
    return app.open_confirm_overlay(lookup_text("confirm.import_title"), std::move(body), m::ImportConfirmed{id, *file});
  return app.open_confirm_overlay(lookup_text("confirm.merge_import_title"), std::move(body),
                                  m::MergeConfirmed{id, *file});
}

// The common start of both jobs. Closing the settings page also removes a question nested in it.
// Busy must be set before the job's first stage arrives, or rewrite_progress would drop that
// stage; there is no stage yet.
void show_importing(App& app) {
  close_settings_dialog(app);
  app.replace_status(StatusLine::ordinary(lookup_text("status.importing")));
  app.import_progress = ImportProgress{true, std::nullopt};
}

// `forced`: the user has confirmed that the file brings fewer persons than
// the vault holds.
tk::Task import_confirmed(App& app, BuiltinId id, fs::path file, bool forced) {
  // Another write may have begun while the question stood open, so idleness is tested now, at the
  // answer.
  if (!check_vault_idle(app)) return {};
  const ImporterEntry* importer = importer_of(app, id);
  const VaultWorkspace* ws = app.workspace();
  if (!ws || !importer) return {};
  std::optional<std::uint64_t> vault_persons;
  // The count is what lets the job hold the file back: with 120 persons in the vault and 80 in the
  // file, the result comes back refused. A forced run passes no count and so cannot be refused
  // again.
  if (!forced) vault_persons = vault_person_count(*ws->tree);
  fs::path root = ws->vault_root;
  show_importing(app);
  return start_import_job(*importer, std::move(file), std::move(root), vault_persons);
}

tk::Task merge_confirmed(App& app, BuiltinId id, fs::path file) {
  RootOrTask root = vault_root_unless_migration_pending(app);
  // The helper gives either the vault's folder or a task to run in its place; the latter ends the
  // merge before a guard is made or a status shown.
  if (auto* task = std::get_if<tk::Task>(&root)) return std::move(*task);
  const ImporterEntry* importer = importer_of(app, id);
  if (!importer || !check_vault_idle(app)) return {};
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  // The job reads this graph as it is now; the window's later changes copy
  // it first (tree_mut), so the job never sees them.
  fs::path vault_root = std::get<fs::path>(std::move(root));
  // Made before the next line moves the path away. It travels inside the request, so it outlives
  // this function and lasts as long as the job keeps it.
  auto guard = std::make_shared<VaultImportGuard>(vault_root);
  MergeImportRequest request{std::move(file), ws->tree, std::move(vault_root), importer, std::move(guard)};
  show_importing(app);
  return merge_import_task(std::move(request));
}

void rewrite_progress(App& app, RewriteStage stage) {
  if (!app.import_progress.busy) return;  // a late stage of an import that ended
  app.import_progress.stage = stage;
  app.replace_status(StatusLine::ordinary(rewrite_stage_label(static_cast<std::uint8_t>(stage))));
}

// A failed import has put the vault back as it was; the window reads it
// again (the watcher's batches were dropped meanwhile) and shows the error
// once more after the reload.
tk::Task reopen_after_failure(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  return app.begin_vault_reload(ws->vault_root, lookup_text("status.reloading"));
}

// The file brings fewer persons than the vault holds: nothing was written,
// and the replacement goes ahead only when the user says so.
tk::Task ask_before_losing(App& app, const ImportResult& result) {
  // The caller has checked that result.refused is set, as it is read unchecked below. The
  // importing line is taken down because the job has ended and no reload follows to replace it.
  app.status.reset();
  std::string body = lookup_text_with_args("confirm.import_loss_body",
                                           {{"vault", format_count(result.refused->vault_persons)},
                                            {"file", format_count(result.refused->file_persons)},
                                            {"backup", vault_backup_folder_name()}});
  // A yes sends the same importer and file again, so the import starts over from the file, this
  // time without the person count.
  return app.open_confirm_overlay(lookup_text("confirm.import_loss_title"), std::move(body),
                                  m::ImportForced{result.importer_id, result.file});
}

// Ends a replacing import in one of three ways: an error and a reload, a refusal and a question,
// or a summary and a reload. Progress is cleared first for all three.
tk::Task data_imported(App& app, const Res<Shared<ImportResult>>& outcome) {
  app.import_progress = {};
  // A successful outcome may still hold a null pointer. It has no error text to read then, so it
  // is reported as "no result".
  if (!outcome || !*outcome) {
    std::string err = outcome ? std::string("no result") : outcome.error();
    app.set_status(status_line_error(lookup_text_with_args("status.import_failed", {{"err", err}})));
    return reopen_after_failure(app);
  }
  const ImportResult& result = **outcome;
  // Must come before the summary and the reload: a refused import wrote nothing, so there is
  // nothing to count or to read again.
  if (result.refused) return ask_before_losing(app, result);
  LOG_INFO(kImportsLog, "imported: {} persons, {} families, {} skipped lines", result.persons, result.families,
           result.warnings);
  std::string text = import_summary_text(result, !result.nobody);
  // One line is shown: a failed place write hides a failed history, and either hides the summary.
  // The import itself has landed in all three cases, so the reload goes ahead.
  if (result.place_mirror_error)
    app.set_status(
        status_line_error(lookup_text_with_args("status.place_write_failed", {{"err", *result.place_mirror_error}})));
  else if (result.history_error)
    app.set_status(status_line_error(lookup_text_with_args("status.history_failed", {{"err", *result.history_error}})));
  else
    app.set_status(StatusLine::ordinary(std::move(text)));
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  // Reached only by an import that landed; failures and refusals have returned above.
  app.founder_picker_after_import = true;
  return app.begin_vault_reload(ws->vault_root, lookup_text("status.reloading"));
}

// The separator goes in front of the piece, so the text must already hold its first part.
void append(std::string& text, std::string_view piece) {
  text += kSeparator;
  text += piece;
}

// The merge's summary, with what the file held and the vault has no place
// for, and how many facts the vault kept against the file; the list of
// those facts and of the possible duplicates, line for line as the command
// line gives them, is the line's detail.
StatusLine merge_result_status(const ImportMergeReport& report, const MediaReport& media, std::uint64_t not_kept,
                               const std::string& not_kept_tags, std::uint64_t rows_not_read) {
  // Counts of zero add no piece after this first one: 12 merged, 3 added and 2 disagreements give
  // two parts, the base text and the disagreements.
  std::string text = lookup_text_with_args(
      "status.import_merged", {{"merged", format_count(report.merged)}, {"added", format_count(report.added)}});
  if (not_kept != 0)
    append(text, lookup_text_with_args("status.imported_not_kept", {{"n", format_count(not_kept)}, {"tags", not_kept_tags}}));
  if (rows_not_read != 0) append(text, lookup_plural_text("status.imported_rows_not_read", rows_not_read));
  if (!report.disagreements.empty())
    append(text, lookup_plural_text("status.import_merge_differs", report.disagreements.size()));
  if (!report.possible_duplicates.empty())
    append(text, lookup_plural_text("status.import_merge_duplicates", report.possible_duplicates.size()));
  StatusLine line = StatusLine::ordinary(merge_import_status_text(std::move(text), media));
  std::string detail;
  // Line breaks go between entries only. An empty report leaves the detail empty, and the line
  // then stays an ordinary one that need not be closed.
  for (const auto& entry : merge_report_lines(report)) {
    if (!detail.empty()) detail += '\n';
    detail += entry;
  }
  if (!detail.empty()) {
    line.detail = std::move(detail);
    line.persistent = true;  // stays until read or closed
  }
  return line;
}

tk::Task merge_import_done(App& app, const Res<MergeImportReports>& outcome) {
  // Both reports are read through pointers below, so a null in either is treated as a failure and
  // ends in the same reload as a real error.
  if (!outcome || !outcome->v0 || !outcome->v1) {
    app.import_progress = {};
    std::string err = outcome ? std::string("no result") : outcome.error();
    app.set_status(status_line_error(lookup_text_with_args("duplicates.merge_failed", {{"err", err}})));
    return reopen_after_failure(app);
  }
  // Busy until the reopened vault is applied.
  app.import_progress = ImportProgress{true, std::nullopt};
  const ImportMergeReport& report = *outcome->v0;
  // As after the replacing import: the merge landed, but a history that
  // did not record it is said instead of the summary.
  if (outcome->v3) {
    app.set_status(status_line_error(lookup_text_with_args("status.history_failed", {{"err", *outcome->v3}})));
  } else {
    app.set_status(merge_result_status(report, *outcome->v1, outcome->v4, outcome->v5, outcome->v6));
  }
  // The folder comes from the job's own answer and not from the workspace, so the vault that was
  // merged into is the one read again.
  return app.begin_vault_reload(outcome->v2, lookup_text("status.reloading"));
}

}  // namespace

// Shared steps get a flag: true for replacing and false for merging in the dialog steps, and in
// import_confirmed whether the user has accepted the loss of persons.
std::optional<tk::Task> import_arm(App& app, Message& message) {
  if (auto* x = message.get_if<m::OpenImport>()) return open_dialog(app, message, x->v0, true);
  if (auto* x = message.get_if<m::OpenMergeImport>()) return open_dialog(app, message, x->v0, false);
  if (auto* x = message.get_if<m::ImportFilePicked>()) return file_picked(app, x->v0, x->v1, true);
  if (auto* x = message.get_if<m::MergeFilePicked>()) return file_picked(app, x->v0, x->v1, false);
  if (auto* x = message.get_if<m::ImportConfirmed>()) return import_confirmed(app, x->v0, x->v1, false);
  if (auto* x = message.get_if<m::ImportForced>()) return import_confirmed(app, x->v0, x->v1, true);
  if (auto* x = message.get_if<m::MergeConfirmed>()) return merge_confirmed(app, x->v0, x->v1);
  if (auto* x = message.get_if<m::RewriteProgress>()) {
    rewrite_progress(app, x->v0);
    // An empty task still says the message was taken; nullopt would tell the caller that it
    // belongs to another arm.
    return tk::Task{};
  }
  if (auto* x = message.get_if<m::DataImported>()) return data_imported(app, x->v0);
  if (auto* x = message.get_if<m::MergeImportDone>()) return merge_import_done(app, x->v0);
  return std::nullopt;
}

// Skipped lines are named only when there were some. The place counts are added even when both are
// zero, while the later counts appear only above zero.
std::string import_summary_text(const ImportResult& result, bool pick_yourself) {
  std::string text =
      result.warnings != 0
          ? lookup_text_with_args("status.imported_with_warnings", {{"persons", format_count(result.persons)},
                                                                     {"families", format_count(result.families)},
                                                                     {"warnings", format_count(result.warnings)}})
          : lookup_text_with_args("status.imported", {{"persons", format_count(result.persons)},
                                                      {"families", format_count(result.families)}});
  if (result.not_kept != 0)
    append(text, lookup_text_with_args("status.imported_not_kept",
                                       {{"n", format_count(result.not_kept)}, {"tags", result.not_kept_tags}}));
  // As the command line says it on its counts' line.
  if (result.rows_not_read != 0) append(text, lookup_plural_text("status.imported_rows_not_read", result.rows_not_read));
  append(text, lookup_text_with_args("status.imported_places", {{"created", format_count(result.places_created)},
                                                                {"bound", format_count(result.places_bound)}}));
  if (result.research_kept != 0) append(text, lookup_plural_text("status.imported_research_kept", result.research_kept));
  if (result.places_to_review != 0)
    append(text, lookup_text_with_args("status.imported_to_review",
                                       {{"places", lookup_plural_text("places_review.waiting", result.places_to_review)}}));
  if (result.place_conflicts != 0)
    append(text, lookup_text_with_args("status.imported_conflicts",
                                       {{"names", lookup_plural_text("places_dups.header", result.place_conflicts)}}));
  text = merge_import_status_text(std::move(text), result.media);
  // The hint is no count, so it follows after a space and without the separator.
  if (pick_yourself) {
    text += ' ';
    text += lookup_text("status.imported_pick_yourself");
  }
  return text;
}

std::string merge_import_status_text(std::string text, const MediaReport& media) {
  // The order of this table is the order of the pieces in the text.
  const std::pair<std::string_view, std::uint64_t> pieces[] = {
      {"status.imported_media", media.copied},
      {"status.imported_media_missing", media.missing.size()},
      {"status.imported_media_external", media.external},
      {"status.imported_media_skipped", media.skipped},
  };
  // With 4 copied, 0 missing, 1 external and 0 skipped, two pieces are added: the copied and the
  // external one.
  for (const auto& [key, count] : pieces)
    if (count > 0) append(text, lookup_plural_text(key, count));
  return text;
}

tk::FileFilter import_file_filter(std::span<const std::string_view> extensions) {
  tk::FileFilter filter;
  for (std::string_view extension : extensions) {
    std::string upper = text::to_upper(extension);
    if (!filter.name.empty()) filter.name += " / ";
    filter.name += upper;
    filter.extensions.emplace_back(extension);
    // Both spellings are listed because a file picker may match case exactly, and "TREE.GED" would
    // then be hidden by "ged" alone. The name has taken its copy above, so the capitals can be
    // moved.
    filter.extensions.push_back(std::move(upper));
  }
  return filter;
}

namespace {

// The filter is built at once, so the span of extensions need not outlive the call. The two
// imports differ only in the message that the answer function makes.
tk::Task import_dialog(std::span<const std::string_view> extensions,
                       std::function<Message(std::optional<fs::path>)> answer) {
  return file_dialog_task({FileDialogRequest::Kind::OpenFile, {import_file_filter(extensions)}}, std::move(answer));
}

}  // namespace

// The id is captured by value, since the answer runs after this function has returned. An empty
// optional is passed on as it is, and file_picked ends the chain there.
tk::Task open_import_file_dialog(BuiltinId importer, std::span<const std::string_view> extensions) {
  return import_dialog(extensions,
                       [importer](std::optional<fs::path> file) -> Message { return m::ImportFilePicked{importer, std::move(file)}; });
}

tk::Task open_merge_file_dialog(BuiltinId importer, std::span<const std::string_view> extensions) {
  return import_dialog(extensions,
                       [importer](std::optional<fs::path> file) -> Message { return m::MergeFilePicked{importer, std::move(file)}; });
}

bool offer_import_in_settings(App& app, ImportOverlay pending) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->overlay) return false;
  auto* settings = std::get_if<SettingsOverlay>(&*ws->overlay);
  if (!settings) return false;
  // Overwrites a question already nested there; the settings page itself stays open beneath it.
  settings->nested = std::move(pending);
  return true;
}

// The request keeps the address of the importer's row, so that row must outlive the job. No idle
// check is made here: import_confirmed does it before calling, and another caller has to do the
// same.
tk::Task start_import_job(const ImporterEntry& importer, fs::path file, fs::path vault_root,
                          std::optional<std::uint64_t> vault_persons) {
  // The guard needs the folder before the request takes it by move.
  auto guard = std::make_shared<VaultImportGuard>(vault_root);
  return replace_import_task(
      ReplaceImportRequest{std::move(file), std::move(vault_root), &importer, vault_persons, std::move(guard)});
}

}  // namespace corvane::ui
