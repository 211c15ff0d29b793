#pragma once
// The world place database from the window: its download (fetched,
// checked and swapped in by the core's data download), the outcome on the
// status line with a fresh offline look-up in the new pack, and its
// removal. One download at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gui/app/message.hpp"
#include "places/data_download.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The key's text with {size} = "200" (the pack's download size in MB).
std::string place_data_size_label(std::string_view key);

// Blocking: fetch, install into place_pack_dir(), sweep superseded
// "places-v*" folders, reload the pack slot. The status text of success.
// `meter` (none: not measured) hears how far the fetch has come.
std::expected<std::string, std::string> place_data_install_job(std::shared_ptr<DownloadMeter> meter = nullptr);

// The status line of the download that runs (the place database, else the
// relief, else the era maps), with how far it has come: the bytes of the
// total where the server declared one. Kept on the line until the download
// ends (DownloadTick refreshes it); an error shown meanwhile is not
// replaced, except by a download's start (`starting`).
void show_download_progress(App& app, bool starting);
// The ended download's own line (`key` its start) taken off: it must not
// outstay the download (a pinned line keeps a plain outcome out).
void drop_download_status(App& app, std::string_view key);
std::string download_status_text(std::string_view key, const std::shared_ptr<DownloadMeter>& meter);

// The most a place pack archive may unpack to: a few times the real pack.
inline constexpr std::uint64_t kPlacePackUnpackLimit = 1ull << 30;

// How the download unpacks and checks a place pack: its five files only,
// at most kPlacePackUnpackLimit bytes, then read through by
// check_place_pack.
UnpackRules place_pack_unpack_rules();

// At start-up, before anything reads the data folder: an install of the
// place database or the relief that was cut off is put right (see
// recover_data_install), and what it left behind is removed.
void recover_interrupted_data_installs();

// MapInstallPlaceData and PlaceDataInstall; nothing while one runs
// (App::place_data_downloading).
tk::Task start_place_data_download(App& app);
// MapPlaceDataInstalled: the offline look-up's task when one starts.
tk::Task finish_place_data_download(App& app, std::expected<std::string, std::string> outcome);
// MapRemovePlaceData.
void remove_place_data(App& app);

std::optional<tk::Task> place_data_arm(App& app, Message& message);

}  // namespace corvane::ui
