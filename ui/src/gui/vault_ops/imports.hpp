#pragma once
// The vault handler's arms for bringing a file into the open vault: the
// replacing import and the merge import, from the file dialog through the
// question and the job's stages to the reopened vault; and the texts the
// user sees on the way.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane {
struct ImporterEntry;
struct MediaReport;
}  // namespace corvane

namespace corvane::ui {

struct App;
struct ImportResult;
struct ImportOverlay;

// The arm's task when `message` is one of the import variants (each is
// taken, also when its arm does nothing); none for any other message.
std::optional<tk::Task> import_arm(App& app, Message& message);

// The one line that tells what an import brought, joined with " · ";
// `pick_yourself` appends the hint to pick oneself in the tree.
std::string import_summary_text(const ImportResult& result, bool pick_yourself);

// `text` with a piece for each non-zero media count: photos brought in,
// not found, web links kept, files skipped.
std::string merge_import_status_text(std::string text, const MediaReport& media);


// The open dialog's one filter for an importer's extensions: named by
// their capitals joined with " / ", each offered as written and in
// capitals ("GED / GEDZ": ged, GED, gedz, GEDZ).
tk::FileFilter import_file_filter(std::span<const std::string_view> extensions);

// The file dialogs of the two imports; they answer ImportFilePicked and
// MergeFilePicked with the importer's id.
tk::Task open_import_file_dialog(BuiltinId importer, std::span<const std::string_view> extensions);
tk::Task open_merge_file_dialog(BuiltinId importer, std::span<const std::string_view> extensions);

// With the settings page open: the pending import becomes its nested
// question and the answer is true. Otherwise false (the caller asks in
// the ordinary confirmation).
bool offer_import_in_settings(App& app, ImportOverlay pending);

// Starts the replacing import of `file` into `vault_root`, the folder
// marked busy until it ends; stages arrive as RewriteProgress, the end as
// DataImported. With `vault_persons` (the open vault's), a file of fewer
// persons is held back and DataImported asks first.
tk::Task start_import_job(const ImporterEntry& importer, std::filesystem::path file,
                          std::filesystem::path vault_root, std::optional<std::uint64_t> vault_persons);

}  // namespace corvane::ui
