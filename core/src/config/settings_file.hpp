#pragma once
// Where config.toml lives, loading it, saving it, and the settings lock.
//
// Nothing is cached: every load reads and parses the file again and every
// save writes the whole file from the record it is given. A caller that
// changes settings holds the settings lock from before its load until after
// its save (update_app_config does exactly that), so two changes made at
// the same time cannot undo each other. Readers that only look load without
// the lock; saving replaces the file in one rename, so they never see half
// a file.
#include <filesystem>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "config/app_config.hpp"
#include "result.hpp"

namespace corvane {

// The roaming folder joined with the program's short name.
std::filesystem::path app_data_folder();
// app_data_folder() / "config.toml".
std::filesystem::path app_config_path();

// The settings from app_config_path(). Never fails:
// - a missing file gives the defaults silently;
// - a file that cannot be read (no access, not a regular file, too large)
//   gives the defaults with a warning and stays where it is;
// - a file that is not UTF-8 gives the defaults, is logged and set aside
//   (renamed to config.toml.bad, or .bad.1, ...), so that the next save
//   cannot write over it;
// - a file that does not parse as the record gives the defaults; the first
//   time in the run it is also copied to the first free config.toml.bad
//   (.bad.1, ...) and a warning is logged;
// - otherwise the older keys of earlier versions are carried into their
//   current fields.
// Loading never writes config.toml (setting it aside only renames it).
AppConfig load_app_config();
AppConfig load_app_config_from(const std::filesystem::path& file);
// The settings as the file holds them, or the defaults: nothing logged,
// set aside or copied (for views that look again and again).
AppConfig load_app_config_quietly(const std::filesystem::path& file);
// How many times this process has read a settings file (both loads): the
// tests' check that drawing reads none.
std::uint64_t settings_file_reads();

// Writes the whole record (folder created when missing, flushed before its
// rename) through the atomic write. A file in its place that does not parse
// is first set aside (.bad, .bad.1, ..., never replacing one), every time;
// when it cannot be moved nothing is written. A record that cannot be rendered or written is
// logged with the reason, and the file keeps its previous content; the
// error is also returned for callers that want it.
Status save_app_config(const AppConfig& config);
Status save_app_config_to(const std::filesystem::path& file, const AppConfig& config);
// A broken settings file a save moved aside, and where it went.
struct KeptSettingsCopy {
  std::filesystem::path file;
  std::filesystem::path copy;
};
// What the latest save on this thread set aside, once: the caller names it
// on the status line (none when nothing was set aside).
std::optional<KeptSettingsCopy> take_kept_settings_copy();

// The process-wide lock around every load-change-save of config.toml.
std::mutex& settings_lock();

// Lock, load, change, save, unlock: the one way to change settings.
Status update_app_config(const std::function<void(AppConfig&)>& change);
Status update_app_config_at(const std::filesystem::path& file, const std::function<void(AppConfig&)>& change);

}  // namespace corvane
