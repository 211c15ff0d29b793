#pragma once
// The era maps from the window: adding a pack from the user's own GeoJSON
// file, removing one, downloading the public eras, and what the open views
// take afresh after each change. The file work runs as jobs; a pack folder
// is there whole (both files) or not at all.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gui/app/message.hpp"
#include "result.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The folder name for a pack's name: lower-cased, every run of characters
// that are not ASCII letters or digits one "-", none at either end; "pack"
// when nothing is left ("Kingdom of Poland (1815)" -> "kingdom-of-poland-1815").
std::string map_pack_folder_slug(std::string_view name);

// The month a pack's preview shows: December of the middle of its years.
struct MapPackPreviewMonth {
  std::int32_t year = 0;
  std::uint8_t month = 12;
  bool operator==(const MapPackPreviewMonth&) const = default;
};
MapPackPreviewMonth map_pack_preview_month(std::int32_t from, std::int32_t to);

// How a pack's files are written; tests put a failing one here.
using MapPackFileWriter = std::function<::corvane::Status(const std::filesystem::path&, std::string_view)>;

// Blocking. A new folder in `maps` (made when missing) named by the slug,
// with "-2", "-3"... while the name is taken by any entry; in it the
// source's text as admin0.geojson and the manifest, each written
// atomically, the manifest last. The source must be UTF-8 GeoJSON with at
// least one ring and at most the pack reader's limit; any failure removes
// the folder it made. The folder's name, or the failure's text.
std::expected<std::string, std::string> create_map_pack_folder(const std::filesystem::path& maps,
                                                               std::string_view name, std::int32_t from,
                                                               std::int32_t to, const std::filesystem::path& source,
                                                               const MapPackFileWriter& write = {});

// Blocking. Deletes the pack folder `folder` of `maps`: a plain name (not
// empty, ".", "..", nor with a slash or backslash) of a folder that holds
// a manifest.toml.
std::expected<void, std::string> remove_map_pack_folder(const std::filesystem::path& maps, std::string_view folder);


// MapPackCreate: checks the form's years and starts the folder's job.
tk::Task add_map_pack(App& app);
// InstallEraPacks: every missing public era, one run at a time.
tk::Task start_era_pack_download(App& app);
// The job that renews the era store, then EraPacksReloaded.
tk::Task start_era_store_reload();

// The era-map messages; none for any other.
std::optional<tk::Task> map_packs_arm(App& app, Message& message);

}  // namespace corvane::ui
