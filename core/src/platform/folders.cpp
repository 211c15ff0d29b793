/*
 * Finds the per-user data folders: on Windows by asking the shell, elsewhere from an XDG variable,
 * then the home folder, then ".". Callers get a path in each case, never an error.
 */
#include "platform/folders.hpp"

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#endif

namespace corvane::platform {

#ifdef _WIN32

namespace {
std::filesystem::path known_folder(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  std::filesystem::path out(".");
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw)) && raw) out = std::filesystem::path(raw);
  // The buffer is the caller's to free even when the lookup failed; freeing null does nothing.
  CoTaskMemFree(raw);
  return out;
}
}  // namespace

std::filesystem::path roaming_app_data_dir() { return known_folder(FOLDERID_RoamingAppData); }
std::filesystem::path local_app_data_dir() { return known_folder(FOLDERID_LocalAppData); }

#else

namespace {

std::filesystem::path home_dir() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  // Reached when HOME is unset, empty or relative: the password database decides.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
  return {};
}

// XDG asks that relative values be ignored.
std::filesystem::path xdg_dir(const char* variable, const char* fallback_under_home) {
  // With HOME=/home/u, an XDG_CONFIG_HOME of "conf" is passed over and the result is
  // /home/u/.config.
  if (const char* value = std::getenv(variable); value && *value == '/') return value;
  auto home = home_dir();
  if (home.empty()) return ".";
  return home / fallback_under_home;
}

}  // namespace

std::filesystem::path roaming_app_data_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path local_app_data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }

#endif

}  // namespace corvane::platform
