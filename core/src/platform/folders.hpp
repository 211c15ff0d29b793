#pragma once
// The user's known folders.
#include <filesystem>

namespace corvane::platform {

// The roaming application-data folder: on Linux $XDG_CONFIG_HOME, else
// ~/.config. "." when the system cannot tell. Creates nothing.
std::filesystem::path roaming_app_data_dir();

// The local (non-roaming) application-data folder: on Linux $XDG_DATA_HOME,
// else ~/.local/share. "." when the system cannot tell. Creates nothing.
std::filesystem::path local_app_data_dir();

}  // namespace corvane::platform

namespace corvane {
using platform::local_app_data_dir;
using platform::roaming_app_data_dir;
}  // namespace corvane
