/*
 * Exports a pane's finished result in two rounds: query_csv_arm answers the export request with a
 * save dialog, then answers the dialog's reply with start_csv_export, which runs write_query_csv
 * as a job. The reply carries the result itself, so the second round needs no pane and still works
 * if the active one has changed. App is used only while a message is handled; the job has its own
 * copies of the path and the shared result.
 */
#include "gui/handlers/query_csv.hpp"

#include <string>
#include <utility>

#include "app_identity.hpp"
#include "files.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/background/export_jobs.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "query/csv.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

tk::Task csv_save_dialog_task(Shared<QueryResult> result) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::SaveFile;
  request.filters.push_back(tk::FileFilter{"CSV", {"csv"}});
  request.file_name = text::to_lower(app_identity().short_name) + "-kartoteka.csv";
  return file_dialog_task(std::move(request), [result = std::move(result)](std::optional<fs::path> path) -> Message {
    if (!path) return m::QueryExportCsvTo{std::nullopt};
    return m::QueryExportCsvTo{CsvTarget{std::move(*path), result}};
  });
}

std::expected<std::string, std::string> write_query_csv(const fs::path& path, const QueryResult& result) {
  const Status written = write_out_file(path, query_result_csv(result));
  if (!written) return std::unexpected(written.error().message);
  return path_display_text(path);
}

tk::Task start_csv_export(App& app, const fs::path& path, Shared<QueryResult> result) {
  // An export never changes the vault; one still written after the vault
  // closed has no vault to keep out of.
  if (const VaultWorkspace* ws = app.workspace(); ws && export_target_inside_vault(ws->vault_root, path)) {
    app.set_status(status_line_error(
        lookup_text_with_args("status.export_failed", {{"err", lookup_text("status.export_inside_vault")}})));
    return tk::Task{};
  }
  app.replace_status(StatusLine::ordinary(lookup_text("status.exporting")));
  // The lambda owns what it uses, since it runs after this function has returned. A null result is
  // written as the CSV of an empty QueryResult, so it is never dereferenced.
  return export_result_task([path, result = std::move(result)] {
    return ExportOutcome{result ? write_query_csv(path, *result) : write_query_csv(path, QueryResult{})};
  });
}

std::optional<tk::Task> query_csv_arm(App& app, Message& message, QueryPane* pane) {
  if (message.get_if<m::QueryExportCsv>()) {
    if (!pane) return tk::Task{};
    // Checked before the dereference below: a query still running gets a status line and no
    // dialog.
    if (!pane->result_ready()) {
      app.set_status(StatusLine::ordinary(lookup_text("query.export_pending")));
      return tk::Task{};
    }
    return csv_save_dialog_task(*pane->job.result);
  }
  if (auto* m = message.get_if<m::QueryExportCsvTo>()) {
    if (!m->v0) return tk::Task{};
    return start_csv_export(app, m->v0->first, std::move(m->v0->second));
  }
  return std::nullopt;
}

}  // namespace corvane::ui
