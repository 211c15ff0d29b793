#pragma once
// The research log's share of the workspace: the question list's search,
// scope and status filter, the question shown, and the editable copy of the
// question being edited with the copy taken when editing began. The
// dispatcher's research cases change it; saving writes the research note.
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/panel_drafts.hpp"
#include "model/records.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;
class Clock;
class Message;

// A new search attempt, dated with the local day of `clock` (the day the
// user's calendar shows, not the UTC one).
AttemptRowDraft new_attempt_row(const Clock& clock);

LogEntry log_entry_from_row(const LogRowDraft& row);
SearchAttempt search_attempt_from_row(const AttemptRowDraft& row);

// Takes the draft out of the research log, gives a new question the next
// research id, shows it read-only, puts it into the graph and writes its
// note into `vault_root` in one vault write; the outcome goes to the status
// line. A note not written (a failure, or its file changed on disk) brings
// the editor back with the draft, and the task reads the note back as the
// file is. Nothing happens without a vault or a draft.
tk::Task save_research_note(App& app, const std::filesystem::path& vault_root);

// The dispatcher's cases of the research log: search, scope and filter,
// opening, editing, saving and deleting questions. None for a message that
// is not one of them.
std::optional<tk::Task> research_log_own_case(App& app, Message& message);

}  // namespace corvane::ui
