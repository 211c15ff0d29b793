#pragma once
// The daily question to the maker's version service, and what the window
// does with its answers: a newer release is remembered in the settings and
// announced once; failures only reach the log.
#include <expected>
#include <optional>
#include <string>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/app/handler.hpp"
#include "net/update_check.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// What one check answers: the latest version (none when the service named
// none), or why it did not complete.
using UpdateResult = std::expected<std::optional<std::string>, std::string>;

// Days since 1970-01-01 (UTC) of the App's wall clock; 0 before 1970.
std::uint64_t update_day(const App& app);

// The switch of the settings dialog: stores it, clears an announcement not
// yet shown when it goes off, and answers the check that tells the service
// (TurnedOn / TurnedOff); none when no identity with a download page is
// installed.
std::optional<UpdateAsk> toggle_update_check(App& app, bool on);

// One answer: an error is logged and changes nothing; an answer to
// TurnedOff, or one arriving while the check is off, clears update_latest;
// any other stores it (and today, except for TurnedOn) and announces a
// newer version unless that same version was stored before.
void apply_update_answer(App& app, UpdateAsk ask, const UpdateResult& result);

// Runs the check for `ask` on the worker pool; yields exactly one
// UpdateAnswered with the same ask (a job that throws answers its
// description as the error).
tk::Task start_update_check(UpdateAsk ask);

// The handler of ToggleUpdateCheck and UpdateAnswered (the follow-up task,
// perhaps none); every other message passes on unchanged.
HandlerOutcome handle_update_check_message(App& app, Message message);

}  // namespace corvane::ui
