#pragma once
// The one runner of the window's background work: a job runs on the
// toolkit's worker pool and ends in exactly one message, also when it
// throws. The GUI thread never waits for it.
#include <cstdint>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tk/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// What the log says of a job that did not complete: it names the job by
// its run number and quotes the exception's text when there is one.
// "task 7 panicked with message \"disk full\"", "task 7 panicked".
std::string job_panic_text(std::uint64_t run, std::string_view what);
std::string job_panic_text(std::uint64_t run);

// The runner on toolkit messages. `work` runs once on a worker. An
// exception escaping it is recorded as a panic (crash file and "PANIC at
// <spawn site>: <text>"), logged as "background task panicked: ..." and
// handed to `on_crash` as that description; the program goes on.
tk::Task spawn_tk_job(std::function<tk::Message()> work, std::function<tk::Message(std::string)> on_crash,
                      std::source_location where = std::source_location::current());

}  // namespace corvane::ui
