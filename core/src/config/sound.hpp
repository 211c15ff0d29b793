#pragma once
// The sound settings of the map playback: the volume in use and the user's
// own sound files for the six sound slots.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

enum class SoundSlot : std::uint8_t { Events = 0, Title = 1, End = 2, Lines = 3, Music = 4, Side = 5 };

// "events", "title", "end", "lines", "music", "side".
std::string_view sound_slot_word(SoundSlot slot);

// The volume in use: 0.7 for a value that is not a finite number, else the
// value limited to 0..1.
float effective_sound_volume(float stored);

// A bare file name made of the slot's word, optionally "-" and ASCII
// digits, then ".mp3", ".ogg", ".wav" or ".flac" (all case-sensitive).
bool is_slot_sound_file_name(std::string_view name, SoundSlot slot);

// The slot's entry of `files` when its name is a slot sound name and the
// file exists in `sounds_folder`.
std::optional<std::string> own_sound_file(const std::map<std::string, std::string>& files, SoundSlot slot,
                                                const std::filesystem::path& sounds_folder);

// The data folder's "sounds" folder.
std::filesystem::path sounds_folder();
// The full path of the slot's own file in sounds_folder(), or none (the
// slot then plays its built-in sound).
std::optional<std::filesystem::path> sound_file_for_slot(const std::map<std::string, std::string>& files, SoundSlot slot);

}  // namespace corvane
