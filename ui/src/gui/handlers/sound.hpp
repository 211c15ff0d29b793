#pragma once
// The film's sound settings and the user's own sound files: the master
// volume, the five switches, and for each slot a file taken into the
// sounds folder or the built-in sound again. Each change is saved to
// config.toml under the settings lock, and the music follows at once.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "config/sound.hpp"
#include "gui/app/map_options.hpp"
#include "gui/app/message.hpp"
#include "gui/sound/intake.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// SoundSwitch, SoundVolume, SoundPickFile, SoundFilePicked, SoundFileTaken
// and SoundFileDefault; none for any other message.
std::optional<tk::Task> sound_arm(App& app, Message& message);

// The App's sound settings into config.toml (the lock held from the load to
// the save), then the music brought in line.
void save_sound_settings(App& app);
// Not a finite number: 0.7; else limited to 0..1.
void set_sound_volume(App& app, float volume);
void set_sound_switch(App& app, SoundChannel channel, bool on);
// A taken file becomes the slot's (its older copies deleted); an error is
// shown on the status line and changes nothing.
void store_taken_sound_file(App& app, SoundSlot slot, const std::expected<std::string, SoundFileError>& result);
// The slot plays its built-in sound again; its copies are deleted.
void reset_sound_file(App& app, SoundSlot slot);

// The open-file dialog for a sound, with its one filter; answers
// SoundFilePicked (no path when cancelled).
FileDialogRequest pick_sound_file();
tk::Task start_sound_file_pick(SoundSlot slot);
// No path: no task. A path: take_sound_file on the blocking pool, answering
// SoundFileTaken (Copy when the job fails unexpectedly).
std::optional<tk::Task> take_picked_sound_file(SoundSlot slot, std::optional<std::filesystem::path> path);

}  // namespace corvane::ui
