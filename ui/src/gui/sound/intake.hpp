#pragma once
// The user's own sound files: taking one in (tested, then copied into the
// sounds folder under a fresh name) and clearing a slot's old copies. The
// program plays only its own copies, never a file where the user keeps it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/sound.hpp"

namespace corvane::ui {

enum class SoundFileError : std::uint8_t { Kind, Unreadable, Copy };

// "status.sound_file_kind", "status.sound_file_unreadable", "status.sound_file_copy".
std::string_view sound_file_error_key(SoundFileError error);
// The error of a key above (Copy for any other text).
SoundFileError sound_file_error_of_key(std::string_view key);

// "<slot>-<stamp>.<extension>": the stamp is the system time in whole
// milliseconds since 1970 followed by a process-wide counter modulo 1000 in
// three digits, so two names made in one millisecond differ.
std::string new_sound_file_name(SoundSlot slot, std::string_view extension);

// Tests `source` (an extension of mp3, ogg, wav or flac in any ASCII case:
// else Kind; at least one decoded sample: else Unreadable) and copies it
// into the sounds folder (made when missing) under a new name, through a
// temporary name of the atomic write, flushed, then renamed: a copy that
// fails or is killed never leaves a file under the final name. The source
// is read a piece at a time. Gives the new name.
std::expected<std::string, SoundFileError> take_sound_file(const std::filesystem::path& source, SoundSlot slot);

// Deletes every file of `folder` whose name belongs to the slot
// (is_slot_sound_file_name), except `keep`; names of no slot are never
// touched, and a failure is ignored.
void remove_slot_sound_files(const std::filesystem::path& folder, SoundSlot slot,
                             std::optional<std::string_view> keep);

}  // namespace corvane::ui
