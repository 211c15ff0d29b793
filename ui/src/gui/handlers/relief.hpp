#pragma once
// The terrain relief from the window: one download at a time, fetched,
// checked (every tile the manifest lists) and swapped in by the core's
// data download; the map asks the relief cache, so the new pack shows at
// its next frame.
#include <expected>
#include <optional>
#include <string>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// Blocking: fetch, install into relief_dir(), reload the relief cache.
std::expected<void, std::string> relief_install_job();

// MapInstallRelief; nothing while one runs (App::relief_downloading).
tk::Task start_relief_download(App& app);
// MapReliefInstalled.
void finish_relief_download(App& app, const std::expected<void, std::string>& outcome);

// ReliefTilesReady: the decoded tiles join the relief tables of the map
// they were asked for; the wake-up for a retry when a tile failed.
struct ReliefTiles;
tk::Task take_relief_tiles(App& app, const ReliefTiles& answer);

std::optional<tk::Task> relief_arm(App& app, Message& message);

}  // namespace corvane::ui
