#pragma once
// The export jobs: a data file, a PDF report and a static site, each
// written off the GUI thread from read-only inputs and ending in one
// ExportWritten. A job never writes into the vault, and a file it writes
// lands whole: a failure keeps an older file at the target.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "exporter/exporters.hpp"
#include "model/records.hpp"
#include "reports/report_entry.hpp"
#include "reports/site_export.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// The result of every export job: the written location as display text,
// or why nothing (or not everything) was written.
struct ExportOutcome {
  std::expected<std::string, std::string> result;
};

// A data export: the graph (the vault's shared snapshot or a branch) in the
// picked exporter's format, whatever the target's extension.
struct DataExportJob {
  std::filesystem::path target;
  ExportContext context;
  SharedTree family;
  std::optional<std::int32_t> reference_year;  // none: living persons stay as they are
  ExportWrite write = nullptr;
};

// A PDF report of one person over the whole vault.
struct ReportExportJob {
  std::filesystem::path target;
  std::string person_id;
  std::optional<std::int32_t> reference_year;
  SharedTree family;
  report_render_fn render = nullptr;
};

// The job bodies, run on a worker; public for the tests.
ExportOutcome run_data_export(DataExportJob job);
ExportOutcome run_report_export(ReportExportJob job);
ExportOutcome run_site_export(SiteExportRequest request);

// Runs `job` on a worker and delivers ExportWritten with its outcome; a job
// that throws is logged and delivers the failure "status.export_crashed".
tk::Task export_result_task(std::function<ExportOutcome()> job);

// Whether `target` (a file or folder, existing or not) lies in `vault` or
// is the vault itself, after links are resolved.
bool export_target_inside_vault(const std::filesystem::path& vault, const std::filesystem::path& target);

// The text of a path on the status line.
std::string path_display_text(const std::filesystem::path& path);

}  // namespace corvane::ui
