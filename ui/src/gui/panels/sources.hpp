#pragma once
// The sources panel's share of the workspace: the list's search and
// filters, the source shown, and the editable copy of the source being
// edited with the copy taken when editing began. The dispatcher's source
// cases change it; saving turns the editable copy into a Source and hands
// its note to a background job.
#include <optional>
#include <string>
#include <vector>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/panel_drafts.hpp"
#include "model/records.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;
class Message;

// `text` trimmed of Unicode white space; absent when nothing is left.
std::optional<std::string> trimmed_nonempty(std::string text);

// The Source the editor's fields describe, under `id` (the editor's own id
// is not read): the title trimmed, the other texts trimmed and absent when
// blank, aliases, media and extra fields copied.
Source source_from_editor_fields(SourceEditorFields fields, std::string id);

// The dispatcher's cases of the sources panel: the search text, the panel's
// settings, and creating, editing, saving and deleting sources. None for a
// message that is not one of them.
std::optional<tk::Task> sources_own_case(App& app, Message& message);

}  // namespace corvane::ui
