#pragma once
// Reading the open vault again: the reload after the program's own rewrite
// (begin_vault_reload), the full background reload with its numbering
// (start_full_vault_reload; the receipt is the vault handler's), and the
// changed-file batches of the vault watcher.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/message.hpp"
#include "gui/app/tree_event_batch.hpp"
#include "tk/task.hpp"
#include "vault/rewrite.hpp"

namespace corvane::ui {

struct App;

// The number of the next full read: one process-wide counter, first value 1,
// taken by fetch-and-add so that two reads never share a number.
std::uint64_t next_reload_read_number();

// Above this many changed files a batch is read again in full rather than
// note by note.
inline constexpr std::size_t kIncrementalRefreshLimit = 64;

// The request of a whole-vault rewrite pass for `root`: commits the present
// state first ("history.commit_before" with the label), then commits the
// pass with the label itself. No progress reporter; the places stage only
// with `places_step`.
RewriteRequest rewrite_request(const std::filesystem::path& root, const std::string& label, bool places_step);

// The dispatcher's own case for the watcher's batches (TreeEventsReceived);
// none for every other message. A batch that finds the vault's own folder
// gone closes the vault (close_vault_if_gone).
//
std::optional<tk::Task> reload_own_case(App& app, Message& message);

// The vault handler's arm for TreeReloaded: applies a result only while its
// mark is the one in flight and no write landed since the read began. A
// graph read with notes not yet named after their ids asks for the format
// migration; the person waiting in focus_after_full_reload is selected,
// with the inspector open.
tk::Task receive_tree_reloaded(App& app, ReloadResult result);

// When the open vault's folder no longer exists (deleted or moved away while
// open): the vault is closed, the picker shown and the status says
// "status.vault_gone" with the folder, instead of applying what is left of
// it (persons dropped note by note, families kept, the first-steps page
// offering imports into the missing folder, reads failing as saves). None
// while the folder is there, or cannot be looked at.
std::optional<tk::Task> close_vault_if_gone(App& app);

// Whether a note the graph was read from is not named after its record's id
// (the layout the format migration rewrites).
bool graph_has_legacy_notes(const FamilyTree& tree);

}  // namespace corvane::ui
