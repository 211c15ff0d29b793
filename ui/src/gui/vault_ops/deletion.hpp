#pragma once
// Deleting a person from the window: the question, the change of the open
// graph at once, the disk writes in a background job, and its outcome. A
// failed job leaves the graph ahead of the disk; a full reload from disk
// brings the person back and focuses them again.
#include <optional>
#include <string>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;
struct PersonDeletionInput;

// The vault handler's arm of DeletePerson, DeletePersonConfirmed and
// DeleteDone; none for any other message.
std::optional<tk::Task> deletion_arm(App& app, Message& message);

// Runs the deletion job in the background and delivers DeleteDone with the
// person's id and the job's outcome; a job that did not complete gives the
// runner's description of it as the error.
tk::Task delete_result_task(PersonDeletionInput input);

}  // namespace corvane::ui
