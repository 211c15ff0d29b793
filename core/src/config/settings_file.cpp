#include "config/settings_file.hpp"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "config/legacy_keys.hpp"
#include "config/settings_reader.hpp"
#include "config/settings_writer.hpp"
#include "logging.hpp"
#include "platform/folders.hpp"
#include "files.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsFileLog = "corvane_core::config";

// Set the first time in the run that an unparsable settings file is met.
std::atomic<bool> g_warned{false};
std::atomic<std::uint64_t> g_settings_reads{0};
// Per thread: a save on a worker must not be named on the window's line.
thread_local std::optional<KeptSettingsCopy> t_kept_settings_copy;

// The first of "<name>.bad", "<name>.bad.1", ... that does not exist yet:
// an older copy of another broken version is never replaced.
fs::path free_bad_copy_path(const fs::path& file) {
  for (std::uint64_t n = 0;; ++n) {
    fs::path candidate = file;
    candidate += (n == 0) ? std::string(".bad") : fmt::format(".bad.{}", n);
    std::error_code ec;
    (void)fs::symlink_status(candidate, ec);
    if (ec) return candidate;
  }
}

// A settings file that exists but does not parse holds the user's words:
// it is moved aside before a save could write the defaults over it. Fails
// when it is there, broken, and cannot be moved.
Status set_broken_settings_aside(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return {};
  // Bytes that are not UTF-8 are moved aside by the read itself.
  auto bytes = read_text_or_set_aside(file);
  if (!bytes) {
    if (!fs::exists(fs::symlink_status(file, ec))) return {};
    return std::unexpected(Error{fmt::format("{} cannot be read; not written over", display_path(file))});
  }
  if (deserialize_app_config(*bytes)) return {};
  auto kept = set_unreadable_file_aside(file);
  if (!kept) return std::unexpected(Error{fmt::format("{} does not parse and cannot be set aside; not written over",
                                                      display_path(file))});
  LOG_WARN(kSettingsFileLog, "config: the unparsable settings were kept as {}", display_path(*kept));
  t_kept_settings_copy = KeptSettingsCopy{file, *kept};
  return {};
}

}  // namespace

fs::path app_data_folder() { return platform::roaming_app_data_dir() / app_identity().short_name; }

fs::path app_config_path() { return app_data_folder() / "config.toml"; }

std::uint64_t settings_file_reads() { return g_settings_reads.load(std::memory_order_relaxed); }

AppConfig load_app_config_quietly(const fs::path& file) {
  g_settings_reads.fetch_add(1, std::memory_order_relaxed);
  auto bytes = platform::read_file_bytes(file);
  if (!bytes || !text::is_valid_utf8(*bytes)) return AppConfig{};
  auto config = deserialize_app_config(*bytes);
  if (!config) return AppConfig{};
  apply_legacy_settings_keys(*config, *bytes);
  return std::move(*config);
}

AppConfig load_app_config_from(const fs::path& file) {
  g_settings_reads.fetch_add(1, std::memory_order_relaxed);
  // Bytes that are not UTF-8 are moved to config.toml.bad here: the next
  // save would otherwise write the defaults over them.
  auto bytes = read_text_or_set_aside(file);
  if (!bytes) return AppConfig{};
  auto config = deserialize_app_config(*bytes);
  if (!config) {
    if (!g_warned.exchange(true)) {
      LOG_WARN(kSettingsFileLog, "config.toml unreadable ({}); backing it up and using defaults", config.error().message);
      (void)write_file_atomically(free_bad_copy_path(file), *bytes);
    }
    return AppConfig{};
  }
  apply_legacy_settings_keys(*config, *bytes);
  return std::move(*config);
}

AppConfig load_app_config() { return load_app_config_from(app_config_path()); }

Status save_app_config_to(const fs::path& file, const AppConfig& config) {
  t_kept_settings_copy.reset();
  auto text = serialize_app_config(config);
  if (!text) {
    // Never dropped in silence: the change is lost, so say why.
    LOG_WARN(kSettingsFileLog, "config: failed to save {}: {}", file.string(), text.error().message);
    return std::unexpected(text.error());
  }
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (auto kept = set_broken_settings_aside(file); !kept) {
    LOG_WARN(kSettingsFileLog, "config: failed to save {}: {}", file.string(), kept.error().message);
    return kept;
  }
  // Flushed before the rename: a power cut must not leave an empty file,
  // which would read as the defaults and forget every vault.
  auto written = write_file_atomically(file, *text);
  if (!written) {
    LOG_WARN(kSettingsFileLog, "config: failed to save {}: {}", file.string(), written.error().message);
    return written;
  }
  return {};
}

std::optional<KeptSettingsCopy> take_kept_settings_copy() { return std::exchange(t_kept_settings_copy, std::nullopt); }

Status save_app_config(const AppConfig& config) { return save_app_config_to(app_config_path(), config); }

std::mutex& settings_lock() {
  static std::mutex lock;
  return lock;
}

Status update_app_config_at(const fs::path& file, const std::function<void(AppConfig&)>& change) {
  std::lock_guard guard(settings_lock());
  AppConfig config = load_app_config_from(file);
  change(config);
  return save_app_config_to(file, config);
}

Status update_app_config(const std::function<void(AppConfig&)>& change) {
  return update_app_config_at(app_config_path(), change);
}

}  // namespace corvane
