#pragma once
// Exports from the window: a data file (GEDCOM or bundle), a static site
// and PDF reports, each asked through a native dialog and written by a
// background job; the reports card that picks a report; the branch rule of
// data and site exports. An export never changes the vault: a target that
// lies inside the open vault is refused.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "gui/app/message.hpp"
#include "gui/app/tree_options.hpp"
#include "gui/background/export_jobs.hpp"  // export_target_inside_vault
#include "model/records.hpp"
#include "tk/task.hpp"

namespace corvane {
struct SiteExportRequest;
}

namespace corvane::ui {

struct App;

// The vault handler's arms of the exports (ExportData, ExportDataTo,
// ExportSite, ExportSiteTo, ExportReport, ExportReportTo, ExportWritten)
// and of NoteWriteErrors; none for any other message.
std::optional<tk::Task> export_arm(App& app, Message& message);

// The shell handler's arm of OpenReports: the reports card for the person
// in the modal slot (with a vault open). None for any other message.
std::optional<tk::Task> open_reports_arm(App& app, Message& message);

// --- The branch rule of data and site exports

struct WholeVault {};
struct BranchGraph {
  FamilyTree tree;
};
struct PersonNeeded {};
using ExportScopeSelection = std::variant<WholeVault, BranchGraph, PersonNeeded>;

// The whole vault for `All` (with or without a person), else the branch
// around `person`: the person with descendants and their partners, or
// with all ancestors, with the families of at least two kept members and
// the sources they cite. PersonNeeded without a usable person.
ExportScopeSelection export_scope_selection(ExportScope scope, const std::optional<std::string>& person,
                                            const FamilyTree& tree);

// --- Dialogs

// The save dialog of a data export: one filter named by the extension in
// upper case, "<program>-export.<ext>" proposed; answers ExportDataTo.
tk::Task open_export_data_dialog(BuiltinId exporter_id, std::string_view extension);
// The folder of a site export; answers ExportSiteTo.
tk::Task open_site_folder_dialog();
// The save dialog of a PDF report ("PDF": pdf, the report's file name
// proposed); answers ExportReportTo.
tk::Task open_report_save_dialog(std::string person_id, BuiltinId report_id, std::string_view default_file_name);

// --- Site export inputs

// The inputs of a site export into `folder`; none, after the status that
// says why, when the folder lies in the vault or the branch lacks its
// person (or no vault is open).
std::optional<SiteExportRequest> site_export_request(App& app, const std::filesystem::path& folder);

// Generations of the site's small trees: the setting capped at 3, 2 when unset.
std::uint32_t site_tree_generations(std::optional<std::uint32_t> setting);

}  // namespace corvane::ui
