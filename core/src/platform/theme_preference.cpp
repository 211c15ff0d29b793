/*
 * Reads the desktop's light or dark choice, from the registry on Windows and from an environment
 * variable elsewhere, and falls back to Light on each path that yields no clear answer.
 */
#include "platform/theme_preference.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <string_view>
#endif

namespace corvane::platform {

#ifdef _WIN32

ThemePreference system_theme_preference() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return ThemePreference::Light;
  DWORD type = 0;
  BYTE data[4] = {};
  DWORD size = sizeof(data);
  LONG rc = RegQueryValueExW(key, L"AppsUseLightTheme", nullptr, &type, data, &size);
  RegCloseKey(key);
  // Both DWORD types hold four bytes, so another size is refused before data is read as a number.
  // The bytes 01 00 00 00 give 1 as REG_DWORD and 0x01000000 as big endian.
  if (rc != ERROR_SUCCESS || size != 4) return ThemePreference::Light;
  DWORD value = 0;
  if (type == REG_DWORD)
    value = static_cast<DWORD>(data[0]) | (static_cast<DWORD>(data[1]) << 8) | (static_cast<DWORD>(data[2]) << 16) |
            (static_cast<DWORD>(data[3]) << 24);
  else if (type == REG_DWORD_BIG_ENDIAN)
    value = static_cast<DWORD>(data[3]) | (static_cast<DWORD>(data[2]) << 8) | (static_cast<DWORD>(data[1]) << 16) |
            (static_cast<DWORD>(data[0]) << 24);
  else
    return ThemePreference::Light;
  return value == 0 ? ThemePreference::Dark : ThemePreference::Light;
}

#else

ThemePreference system_theme_preference() {
  // GTK_THEME is "Name" or "Name:variant"; only the dark variant counts.
  const char* gtk = std::getenv("GTK_THEME");
  if (gtk) {
    std::string_view theme(gtk);
    auto colon = theme.rfind(':');
    // The match is exact and case-sensitive: "Name:dark" gives Dark, while "Name-dark" and
    // "Name:Dark" stay Light.
    if (colon != std::string_view::npos && theme.substr(colon + 1) == "dark") return ThemePreference::Dark;
  }
  return ThemePreference::Light;
}

#endif

}  // namespace corvane::platform
