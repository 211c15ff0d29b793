#include "config/settings_file.hpp"

#include <atomic>

#include "app_identity.hpp"
#include "config/legacy_keys.hpp"
#include "config/settings_reader.hpp"
#include "config/settings_writer.hpp"
#include "logging.hpp"
#include "platform/folders.hpp"
#include "files.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsFileLog = "corvane_core::config";

// Set the first time in the run that an unparsable settings file is met.
std::atomic<bool> g_warned{false};

fs::path bad_copy_path(fs::path file) {
  file.replace_extension("toml.bad");
  return file;
}

}  // namespace

fs::path app_data_folder() { return platform::roaming_app_data_dir() / app_identity().short_name; }

fs::path app_config_path() { return app_data_folder() / "config.toml"; }

AppConfig load_app_config_from(const fs::path& file) {
  // Bytes that are not UTF-8 are moved to config.toml.bad here: the next
  // save would otherwise write the defaults over them.
  auto bytes = read_text_or_set_aside(file);
  if (!bytes) return AppConfig{};
  auto config = deserialize_app_config(*bytes);
  if (!config) {
    if (!g_warned.exchange(true)) {
      LOG_WARN(kSettingsFileLog, "config.toml unreadable ({}); backing it up and using defaults", config.error().message);
      (void)write_file_atomically(bad_copy_path(file), *bytes, /*skip_flush=*/true);
    }
    return AppConfig{};
  }
  apply_legacy_settings_keys(*config, *bytes);
  return std::move(*config);
}

AppConfig load_app_config() { return load_app_config_from(app_config_path()); }

Status save_app_config_to(const fs::path& file, const AppConfig& config) {
  auto text = serialize_app_config(config);
  if (!text) {
    // Never dropped in silence: the change is lost, so say why.
    LOG_WARN(kSettingsFileLog, "config: failed to save {}: {}", file.string(), text.error().message);
    return std::unexpected(text.error());
  }
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  auto written = write_file_atomically(file, *text, /*skip_flush=*/true);
  if (!written) {
    LOG_WARN(kSettingsFileLog, "config: failed to save {}: {}", file.string(), written.error().message);
    return written;
  }
  return {};
}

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
