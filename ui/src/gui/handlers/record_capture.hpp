#pragma once
// Record capture and the small cases of the sources panel, taken by the
// dispatcher itself: the link field, capturing an index record for a person
// (a new source note written at once, cited in the person's unsaved edit),
// preparing a source from the link, showing a source, the source form's
// fields, the category filter, and logging an archive search for a person
// in the research log's editor. Also the common question before deleting a
// named record.
#include <optional>
#include <string>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// The capture and source-panel messages; none for any other message.
std::optional<tk::Task> record_capture_own_case(App& app, Message& message);

}  // namespace corvane::ui
