/*
 * Finds the user's own sound file for a playback slot. The path runs from the slot's entry in the
 * settings map through a strict name check to a test on disk, and a failure at one of these steps
 * yields no file. As the name is checked before it is joined to the folder, an entry holding a
 * path separator does not reach the disk.
 */
#include "config/sound.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "config/settings_file.hpp"

namespace corvane {

namespace fs = std::filesystem;

std::string_view sound_slot_word(SoundSlot slot) {
  static constexpr std::array<std::string_view, 6> words = {"events", "title", "end", "lines", "music", "side"};
  return words[static_cast<std::size_t>(slot)];
}

// The finite test has to come first, because std::clamp hands NaN back unchanged. 1.7 gives 1.0,
// infinity gives 0.7.
float effective_sound_volume(float stored) { return std::isfinite(stored) ? std::clamp(stored, 0.0f, 1.0f) : 0.7f; }

bool is_slot_sound_file_name(std::string_view name, SoundSlot slot) {
  std::string_view stem = sound_slot_word(slot);
  if (!name.starts_with(stem)) return false;
  std::string_view rest = name.substr(stem.size());
  if (rest.starts_with('-')) {
    rest.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    // "events-.mp3" ends here; "events2.mp3" skips this branch and fails the extension comparison.
    if (digits == 0) return false;
    rest.remove_prefix(digits);
  }
  return rest == ".mp3" || rest == ".ogg" || rest == ".wav" || rest == ".flac";
}

std::optional<std::string> own_sound_file(const std::map<std::string, std::string>& files, SoundSlot slot,
                                                const fs::path& folder) {
  auto it = files.find(std::string(sound_slot_word(slot)));
  if (it == files.end() || !is_slot_sound_file_name(it->second, slot)) return std::nullopt;
  // With the error code, a folder that cannot be queried counts as no file instead of throwing.
  std::error_code ec;
  if (!fs::is_regular_file(folder / it->second, ec)) return std::nullopt;
  return it->second;
}

fs::path sounds_folder() { return app_data_folder() / "sounds"; }

std::optional<fs::path> sound_file_for_slot(const std::map<std::string, std::string>& files, SoundSlot slot) {
  fs::path folder = sounds_folder();
  auto name = own_sound_file(files, slot, folder);
  if (!name) return std::nullopt;
  return folder / *name;
}

}  // namespace corvane
