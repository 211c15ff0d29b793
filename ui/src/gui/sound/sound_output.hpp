#pragma once
// The one way sound leaves the program: the film's cues and its music. The
// App keeps one for the life of the process, behind this interface (tests
// put a recorder here). Every call returns at once on the GUI thread.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gui/sound/tones.hpp"

namespace tk::audio {
class Mixer;
}  // namespace tk::audio

namespace corvane::ui {

struct MusicStop {
  bool operator==(const MusicStop&) const = default;
};
// Music at a volume (0–1], from a chosen file or the built-in loop.
struct MusicPlay {
  float volume = 0.0f;
  std::optional<std::filesystem::path> file;
  bool operator==(const MusicPlay&) const = default;
};
using MusicRequest = std::variant<MusicStop, MusicPlay>;

// What a cue plays: the user's own file of its slot, or a tone buffer.
struct CueFile {
  std::filesystem::path path;
  bool operator==(const CueFile&) const = default;
};
struct CueSamples {
  std::vector<float> samples;  // mono, kToneSampleRate
  bool operator==(const CueSamples&) const = default;
};
using CueSource = std::variant<CueFile, CueSamples>;

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // One cue's sound at `volume` (0..1). A file that cannot be played gives
  // the cue's tone instead, with a warning.
  virtual void play(const SoundCue& cue, CueSource source, float volume) = 0;
  // Starts, re-levels, restarts or stops the music; a request for what
  // already plays only changes its volume.
  virtual void set_music(const MusicRequest& request) = 0;
  // Opens the device now, when it was never tried.
  virtual void prepare() = 0;
};

// Accepts every request and plays nothing.
std::unique_ptr<SoundOutput> silent_sound_output();

// Where the sound worker's mixer comes from when the output is first
// wanted: the system's default device, or a test's own mixer.
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  virtual tk::audio::Mixer& mixer() = 0;
};
using SoundDeviceOpener = std::function<std::expected<std::unique_ptr<SoundDevice>, std::string>()>;

// The output of the program: one sound worker opens the device, decodes
// the files and feeds the mixer, so that neither the GUI thread nor the
// audio callback waits on a disk or a device. Cues sent before the device
// has answered are dropped (prepare opens it early). Without a device:
// one warning, then silence for the rest of the run.
class WorkerSoundOutput : public SoundOutput {
 public:
  // Waits until the worker has done everything asked of it so far (tests).
  virtual void wait_idle() = 0;
};
std::unique_ptr<WorkerSoundOutput> worker_sound_output(SoundDeviceOpener open);
// The same on the system's default audio device.
std::unique_ptr<SoundOutput> device_sound_output();

}  // namespace corvane::ui
