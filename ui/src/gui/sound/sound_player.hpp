#pragma once
// The map playback's music, as the App asks for it. The player behind the
// interface owns its audio device; until one is built the output is silent.
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

namespace corvane::ui {

struct MusicStop {
  bool operator==(const MusicStop&) const = default;
};
// Music at a volume (0–1], from a chosen file or the player's own music.
struct MusicPlay {
  float volume = 0.0f;
  std::optional<std::filesystem::path> file;
  bool operator==(const MusicPlay&) const = default;
};
using MusicRequest = std::variant<MusicStop, MusicPlay>;

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Called with the current request whenever the screen or the panels
  // change; a request equal to the running one must not restart it.
  virtual void set_music(const MusicRequest& request) = 0;
};

// Accepts every request and plays nothing.
std::unique_ptr<SoundPlayer> silent_sound_player();

}  // namespace corvane::ui
