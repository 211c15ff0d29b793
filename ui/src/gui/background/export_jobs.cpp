/*
 * Runs the data, report and site exports and reduces each result to a display path or an error
 * text. Data and report exports first build a privacy view of the family graph and hand only that
 * view to the writer or renderer. The task wrapper at the end runs any such job on a worker and
 * turns its outcome, or a crash, into one message.
 */
#include "gui/background/export_jobs.hpp"

#include <iterator>
#include <memory>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "files.hpp"
#include "gui/background/spawn.hpp"
#include "i18n/locale.hpp"
#include "model/privacy.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

ExportOutcome failed(std::string why) { return ExportOutcome{std::unexpected(std::move(why))}; }

}  // namespace

// Decoding is lossy, so the text is for display and should not be turned back into a path.
std::string path_display_text(const std::filesystem::path& path) { return text::decode_utf8_lossy(path.native()); }

bool export_target_inside_vault(const std::filesystem::path& vault, const std::filesystem::path& target) {
  std::error_code error;
  const std::filesystem::path root = std::filesystem::weakly_canonical(std::filesystem::absolute(vault, error), error);
  if (error || root.empty()) return false;
  // The weak form also resolves a target that does not exist yet, which is usual for a new export.
  const std::filesystem::path place = std::filesystem::weakly_canonical(std::filesystem::absolute(target, error), error);
  if (error) return false;
  auto r = root.begin(), re = root.end();
  // A trailing separator leaves an empty last component; it names nothing.
  if (r != re && std::prev(re)->empty()) --re;
  auto p = place.begin(), pe = place.end();
  // Compares whole components: for the vault /a/tree, /a/tree/x.pdf and /a/tree itself are inside,
  // /a/tree2 and /a are not.
  for (; r != re; ++r, ++p)
    if (p == pe || *p != *r) return false;
  return true;
}

ExportOutcome run_data_export(DataExportJob job) {
  if (!job.write || !job.family) return failed("no exporter");
  // Moves the family out of the job, so the null check has to come first and later code must use
  // the view.
  SharedTree view = build_privacy_view(std::move(job.family), job.reference_year);
  // The writers go through a temporary file renamed into place, so a
  // failure here leaves an older file at the target as it was.
  Status written = job.write(*view, job.context, job.target);
  // Drops the job's hold on the graph early: an edit has to copy a tree that a job still holds.
  view.reset();
  if (!written) return failed(written.error().message);
  return ExportOutcome{path_display_text(job.target)};
}

ExportOutcome run_report_export(ReportExportJob job) {
  if (!job.render || !job.family) return failed("no report");
  SharedTree view = build_privacy_view(std::move(job.family), job.reference_year);
  auto document = job.render(*view, job.person_id);
  // Rendering is done, so the graph is not held during the file write.
  view.reset();
  if (!document) return failed(document.error().message);
  // A person gone from the vault meanwhile renders nothing: an empty file
  // reported as written would hide that.
  if (document->empty()) return failed(fmt::format("nothing to render for {}", job.person_id));
  if (Status written = write_file_atomically(job.target, *document); !written)
    return failed(written.error().message);
  return ExportOutcome{path_display_text(job.target)};
}

ExportOutcome run_site_export(SiteExportRequest request) {
  auto exported = export_site(std::move(request));
  if (!exported) return failed(exported.error().message);
  return ExportOutcome{std::move(*exported)};
}

tk::Task export_result_task(std::function<ExportOutcome()> job) {
  // A failure the job returns takes the normal path; only an exception reaches the last callback.
  return spawn_job(
      [job = std::move(job)] { return std::make_shared<const ExportOutcome>(job()); },
      [](std::shared_ptr<const ExportOutcome> outcome) { return m::ExportWritten{std::move(outcome)}; },
      [](const std::string&) {
        return m::ExportWritten{std::make_shared<const ExportOutcome>(failed(lookup_text("status.export_crashed")))};
      });
}

}  // namespace corvane::ui
