#pragma once
// The terrain relief from the window: one download at a time, fetched,
// checked (every tile the manifest lists) and swapped in by the core's
// data download; the map asks the relief cache, so the new pack shows at
// its next frame.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "gui/app/message.hpp"
#include "places/data_download.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The most a relief archive may unpack to: a few times the real pack (its
// PNG tiles do not shrink in the archive).
inline constexpr std::uint64_t kReliefUnpackLimit = 256ull << 20;

// How the download unpacks a relief pack: its manifest and tiles only, at
// most kReliefUnpackLimit bytes.
UnpackRules relief_unpack_rules();

// At start-up: a cut-off relief install put right (recover_data_install
// with check_relief_pack), its leftovers removed.
void recover_relief_install();

// Blocking: fetch, install into relief_dir(), reload the relief cache.
std::expected<void, std::string> relief_install_job(std::shared_ptr<DownloadMeter> meter = nullptr);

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
