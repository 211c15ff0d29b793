#pragma once
// The one runner of the window's background work: a job runs on the
// toolkit's worker pool and ends in exactly one message, also when it
// throws. The GUI thread never waits for it.
#include <cstdint>
#include <memory>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "gui/app/message.hpp"
#include "gui/app/ui_msg.hpp"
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

// The runner on the application's messages: `work` gives a value,
// `on_done` turns it into a message, `on_crash` makes the message of a job
// that did not complete from the runtime's description.
template <class Work, class Done, class Crash>
tk::Task spawn_job(Work work, Done on_done, Crash on_crash,
                   std::source_location where = std::source_location::current()) {
  auto run = std::make_shared<Work>(std::move(work));
  auto done = std::make_shared<Done>(std::move(on_done));
  auto crash = std::make_shared<Crash>(std::move(on_crash));
  return spawn_tk_job([run, done] { return msg(Message((*done)((*run)()))); },
                      [crash](std::string why) { return msg(Message((*crash)(std::move(why)))); }, where);
}

// Hands a job its progress: each call sends one stage byte (a RewriteStage)
// to the window, in order. Any thread may call it while the job runs.
using ProgressSender = std::function<void(std::uint8_t)>;

// The runner of the imports, which report progress: `work` gets the sender;
// the task yields one RewriteProgress per stage sent, in order, then the
// completion `work` returned. A throw is recorded and logged as by
// spawn_tk_job and ends the stream with `on_crash`'s message instead.
tk::Task spawn_tk_progress_job(std::function<tk::Message(const ProgressSender&)> work,
                               std::function<tk::Message(std::string)> on_crash,
                               std::source_location where = std::source_location::current());

// The same on the application's messages: `work` takes the sender and gives
// a value, `on_done` makes the completion of it; `on_crash` makes the
// completion of a job that did not complete (the imports put the text of
// "status.import_crashed" in it).
template <class Work, class Done, class Crash>
tk::Task spawn_progress_job(Work work, Done on_done, Crash on_crash,
                            std::source_location where = std::source_location::current()) {
  auto run = std::make_shared<Work>(std::move(work));
  auto done = std::make_shared<Done>(std::move(on_done));
  auto crash = std::make_shared<Crash>(std::move(on_crash));
  return spawn_tk_progress_job([run, done](const ProgressSender& send) { return msg(Message((*done)((*run)(send)))); },
                               [crash](std::string why) { return msg(Message((*crash)(std::move(why)))); }, where);
}

}  // namespace corvane::ui
