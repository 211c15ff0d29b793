#pragma once
// The query screen's CSV export: the export button asks for a file (the
// pane's result travels with the dialog's answer), the answer starts the
// write job, and its outcome comes back as ExportWritten. The text is made
// on a worker from the shared result, so a large table never holds up the
// window; the file is written whole or not at all, and never into the open
// vault.
#include <filesystem>
#include <optional>

#include "gui/app/app.hpp"
#include "query/eval_run.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// The save dialog ("CSV": csv, "<program>-kartoteka.csv" proposed);
// answers QueryExportCsvTo with the path and `result`, or without when
// cancelled.
tk::Task csv_save_dialog_task(Shared<corvane::QueryResult> result);

// "Exporting…" and the write job of `result` to `path`; none (after the
// refusal on the status line) for a target inside the open vault.
tk::Task start_csv_export(App& app, const std::filesystem::path& path, Shared<corvane::QueryResult> result);

// The job's body: the CSV text of `result` written to `path` by the out-file
// rule; the path's display text or why it failed. Public for the tests.
std::expected<std::string, std::string> write_query_csv(const std::filesystem::path& path,
                                                        const corvane::QueryResult& result);

// QueryExportCsv and QueryExportCsvTo for the active pane `pane` (none
// without one); none for every other message.
std::optional<tk::Task> query_csv_arm(App& app, Message& message, QueryPane* pane);

}  // namespace corvane::ui
