#pragma once
// The launch: the first application state, built from the settings and the
// product profile, and the first work (opening the last vault, the update
// check, the window's placement).
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "gui/app/app.hpp"
#include "gui/app/clock.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/theme.hpp"
#include "net/update_check.hpp"
#include "tk/task.hpp"
#include "tk/theme.hpp"

namespace corvane::ui {

// The first state, and what the launch starts beside it.
struct FirstState {
  App app;
  std::optional<std::filesystem::path> vault_to_open;  // the first listed vault, when its folder exists
  std::optional<UpdateAsk> update_check;               // when a check is due
};

// Steps of the launch that change nothing but the process-wide slots and
// the crash files: installs the profile's values, reads the settings, picks
// up an earlier run's crash report and builds the App.
FirstState build_first_state(std::shared_ptr<const ProductProfile> profile,
                             std::shared_ptr<Clock> clock = system_clock());

struct Launched {
  App app;
  tk::Task task;
};

// The boot function: the first state and the first task (vault opening and
// update check, the window's default placement, and two re-measurements
// of the window 250 ms and 1200 ms after start).
Launched launch(std::shared_ptr<const ProductProfile> profile, std::shared_ptr<Clock> clock = system_clock());

// The user's first preferred interface language as the system reports it
// ("" when it reports none): LANGUAGE's first entry, else LC_ALL,
// LC_MESSAGES, LANG.
std::string preferred_ui_language();

// The newest crash report in `logs_folder`, read once: when it reads, every
// crash file there is renamed to "<name>.seen" (crash-1.log ->
// crash-1.log.seen), so the next start finds none. Nothing, and nothing
// renamed, when the folder cannot be listed or the newest does not read.
std::optional<std::string> take_crash_report(const std::filesystem::path& logs_folder);

}  // namespace corvane::ui
