/*
 * Plays the film's cues as far as the settings allow, and changes those settings. A change goes
 * into app.sound first and is then written out by save_sound_settings, which also brings the music
 * in line. A user's own file passes through three messages: SoundPickFile opens the dialog,
 * SoundFilePicked starts the background job that takes the file in, and SoundFileTaken stores its
 * result for the slot.
 */
#include "gui/handlers/sound.hpp"

#include <cmath>
#include <utility>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/background/spawn.hpp"
#include "gui/handlers/geocode.hpp"
#include "gui/handlers/sound_cues.hpp"
#include "gui/views/map/tempo.hpp"
#include "gui/state/panels.hpp"
#include "i18n/locale.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

// The slot of a cue's own file, and the switch that silences it.
SoundSlot slot_of_cue(const SoundCue& cue) {
  if (std::holds_alternative<cue::Event>(cue)) return SoundSlot::Events;
  if (std::holds_alternative<cue::Line>(cue)) return SoundSlot::Lines;
  if (std::holds_alternative<cue::Title>(cue)) return SoundSlot::Title;
  if (std::holds_alternative<cue::End>(cue)) return SoundSlot::End;
  return SoundSlot::Side;
}

// Title and End share the cards switch here, although slot_of_cue gives each its own file slot.
bool cue_switch_on(const SoundConfig& sound, const SoundCue& cue) {
  if (std::holds_alternative<cue::Event>(cue)) return sound.events;
  if (std::holds_alternative<cue::Line>(cue)) return sound.lines;
  if (std::holds_alternative<cue::Side>(cue)) return sound.side;
  return sound.cards;  // Title, End
}

// Points into `sound` itself so that the caller can write the switch; null for a value that is
// none of the listed channels.
bool* sound_switch(SoundConfig& sound, SoundChannel channel) {
  switch (channel) {
    case SoundChannel::Events: return &sound.events;
    case SoundChannel::Cards: return &sound.cards;
    case SoundChannel::Lines: return &sound.lines;
    case SoundChannel::Music: return &sound.music;
    case SoundChannel::Side: return &sound.side;
  }
  return nullptr;
}

}  // namespace

void App::play_sound_cue(const SoundCue& cue) {
  if (!life_story_sound) return;
  const VaultWorkspace* ws = workspace();
  // Cues stay silent while a geocode import or run is under way.
  if (!ws || geocode_import_running(*this) || geocode_run) return;
  if (!main_life_story_of(*ws, life_story_sound_person)) return;
  if (!cue_switch_on(sound, cue)) return;
  // Written as a negated comparison so that a volume that is not a number is refused along with
  // zero.
  if (!(sound.volume > 0.0f)) return;
  std::optional<fs::path> file = sound_file_for_slot(sound.files, slot_of_cue(cue));
  // The slot's own file wins; without one the cue's built-in tone is played.
  CueSource source = file ? CueSource(CueFile{std::move(*file)}) : CueSource(CueSamples{tone_for_cue(cue)});
  sound_output->play(cue, std::move(source), sound.volume);
}

void play_frame_sound_cues(App& app, RouteRun& run, const MapLayout& layout, FilmTime now) {
  FrameSoundCues frame = scan_frame_sound_cues(run, layout, run.last_cue_scan, now);
  // The scan time moves on whether or not play_sound_cue lets the cues through, so cues passed
  // while muted are not made up for later.
  run.last_cue_scan = frame.scanned_to;
  for (const SoundCue& c : frame.cues) app.play_sound_cue(c);
}

void save_sound_settings(App& app) {
  // Just the sound part of the loaded settings is replaced. The result of the save is ignored:
  // app.sound keeps the change and the music is synced either way.
  SoundConfig copy = app.sound;
  (void)update_app_config([&](AppConfig& c) { c.sound = copy; });
  app.sync_map_sound();
}

void set_sound_volume(App& app, float volume) {
  app.sound.volume = effective_sound_volume(volume);
  save_sound_settings(app);
}

void set_sound_switch(App& app, SoundChannel channel, bool on) {
  bool* flag = sound_switch(app.sound, channel);
  if (!flag) return;
  *flag = on;
  save_sound_settings(app);
}

void store_taken_sound_file(App& app, SoundSlot slot, const std::expected<std::string, SoundFileError>& result) {
  if (!result) {
    app.set_status(status_line_error(lookup_text(sound_file_error_key(result.error()))));
    return;
  }
  app.sound.files[std::string(sound_slot_word(slot))] = *result;
  save_sound_settings(app);
  // The older copies go last, after the settings have been pointed at the new file; passing the
  // new name spares it from the removal.
  remove_slot_sound_files(sounds_folder(), slot, *result);
}

void reset_sound_file(App& app, SoundSlot slot) {
  app.sound.files.erase(std::string(sound_slot_word(slot)));
  save_sound_settings(app);
  remove_slot_sound_files(sounds_folder(), slot, std::nullopt);
}

FileDialogRequest pick_sound_file() {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::OpenFile;
  request.filters.push_back(tk::FileFilter{"MP3 / OGG / WAV / FLAC", {"mp3", "ogg", "wav", "flac"}});
  return request;
}

tk::Task start_sound_file_pick(SoundSlot slot) {
  // The slot travels inside the answer, since the dialog replies later and the App keeps no note
  // of which slot was asked for.
  return file_dialog_task(pick_sound_file(), [slot](std::optional<fs::path> path) -> Message {
    return m::SoundFilePicked{slot, std::move(path)};
  });
}

std::optional<tk::Task> take_picked_sound_file(SoundSlot slot, std::optional<fs::path> path) {
  if (!path) return std::nullopt;
  // The message carries the error as its text key.
  return spawn_job([source = std::move(*path), slot] { return take_sound_file(source, slot); },
                   [slot](std::expected<std::string, SoundFileError> taken) -> Message {
                     if (taken) return m::SoundFileTaken{slot, std::move(*taken)};
                     return m::SoundFileTaken{slot, std::unexpected(std::string(sound_file_error_key(taken.error())))};
                   },
                   [slot](std::string) -> Message {
                     // This branch is for a job that broke off without a result of its own; the
                     // text it brings is dropped and the user sees the copy error.
                     return m::SoundFileTaken{
                         slot, std::unexpected(std::string(sound_file_error_key(SoundFileError::Copy)))};
                   });
}

std::optional<tk::Task> sound_arm(App& app, Message& message) {
  if (const auto* m = message.get_if<m::SoundSwitch>()) {
    set_sound_switch(app, m->v0, m->v1);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::SoundVolume>()) {
    set_sound_volume(app, m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::SoundPickFile>()) return start_sound_file_pick(m->v0);
  if (auto* m = message.get_if<m::SoundFilePicked>()) {
    // The path is moved out of the message, which is why this variant is fetched as non-const.
    auto task = take_picked_sound_file(m->v0, std::move(m->v1));
    // A cancelled dialog still counts as taken: it yields an empty task, as nullopt would mean the
    // message is not a sound message.
    return task ? std::move(*task) : tk::Task{};
  }
  if (const auto* m = message.get_if<m::SoundFileTaken>()) {
    // The message holds the error as a text key, so it is turned back into a SoundFileError before
    // storing.
    if (m->v1) store_taken_sound_file(app, m->v0, *m->v1);
    else store_taken_sound_file(app, m->v0, std::unexpected(sound_file_error_of_key(m->v1.error())));
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::SoundFileDefault>()) {
    reset_sound_file(app, m->v0);
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
