#pragma once
// What the status line says when a background save comes back: the saved
// text with any old notes that could not be removed, or the notes that
// could not be written.
#include <optional>
#include <string>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The vault handler's arm of SourceSaveDone; none for any other message.
std::optional<tk::Task> save_result_arm(App& app, Message& message);

// One error line for a batch of failed note writes ("status.note_write_failed"
// for one, "status.note_write_failed_many" naming the first of several);
// every failure after the first is logged as a warning. Nothing for none.
void report_note_write_failures(App& app, const TextPairs& failures);

// `message` as an ordinary line, followed by "status.stale_cleanup_warning"
// for the first old note that could not be removed and the count of the
// others.
void show_saved_status(App& app, std::string message, const TextPairs& warnings);

}  // namespace corvane::ui
