#pragma once
// The family tree's arms of the views handler: opening a tree on a person
// or on the founder, the nine switches and the marker (kept as the App's
// defaults, in the tab and in the settings), view, depth and filters, the
// spouse the tree follows, the SVG export, and pan and zoom of the tree.
#include <filesystem>
#include <optional>
#include <string>

#include "gui/app/message.hpp"
#include "gui/views/tree/records.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The arm's task when `message` is a tree message (or CanvasPan / Zoom on a
// tree tab); none for any other message, which is left as it was.
std::optional<tk::Task> tree_arm(App& app, Message& message);

// Closes the edit (keeping changed drafts), selects the person and shows a
// new tree tab on them from the App's defaults. Nothing without a vault.
void show_tree_for_person(App& app, std::string person_id);
// The vault's founder, else the root person the graph suggests; an empty
// vault says "status.no_founder". Records the visit in the tree's history.
void show_founder_tree(App& app);
// The main tab's tree again from its options; nothing unless it shows one.
void rebuild_tree_view(App& app);
void set_tree_surname_filter(App& app, std::string text);
void set_tree_tag_filter(App& app, std::string text);
// Records person -> family for the main tab's tree, resets its pan and
// rebuilds it; nothing unless the main tab shows a tree.
void set_tree_spouse_choice(App& app, const std::string& family, const std::string& person);

// The reference year of an export's privacy view: the App clock's calendar
// year (UTC) when the settings file hides living persons, none otherwise.
std::optional<std::int32_t> tree_export_reference_year(const App& app);

tk::Task tree_svg_save_dialog();
tk::Task map_svg_save_dialog();

// With the settings read anew (privacy), "Exporting…" on the status line,
// the job on a worker; the task yields ExportWritten.
tk::Task start_tree_svg_export(App& app, std::filesystem::path target, TreeOptions options,
                               std::optional<std::string> focus, SharedTree family);

}  // namespace corvane::ui
