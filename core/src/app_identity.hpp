#pragma once
// The program's identity, installed once per process by the program entry.
#include <optional>
#include <string>

namespace corvane {

struct AppIdentity {
  std::string short_name = "corvane";    // names the data folder, log file, in-vault backup folder
  std::string display_name = "Corvane";  // shown to people
  std::string version = "0.0.0";
  // Paths on the maker's web site (the host is a setting); absent when the
  // program has no such page.
  std::optional<std::string> docs_page_path;
  std::optional<std::string> migration_guide_page_path;
  std::optional<std::string> getting_started_page_path;
  std::optional<std::string> download_page_path;
  bool operator==(const AppIdentity&) const = default;
};

// Installs the identity. Only the first call in a process takes effect;
// it returns false for every later call.
bool install_app_identity(AppIdentity identity);

// The installed identity, or the defaults before installation. Any thread
// may call it without locking; the reference stays valid for the process.
const AppIdentity& app_identity();

}  // namespace corvane
