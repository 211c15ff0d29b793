#pragma once
// The moments of the map film that sound, and their built-in tones: soft
// bells, two chords, a noise sweep, a tick, and the drone under the film.
// Every buffer is mono, 44,100 samples a second, floats in -1..1.
#include <chrono>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "model/records.hpp"

namespace corvane::ui {

inline constexpr unsigned kToneSampleRate = 44100;

namespace cue {
// The story reaches an event of one of the five groups (event_sound_group).
struct Event {
  std::uint8_t group = 4;
  bool operator==(const Event&) const = default;
};
// A line of the story sets off; it draws for `travel`.
struct Line {
  std::chrono::nanoseconds travel{0};
  bool operator==(const Line&) const = default;
};
// A title card comes up (the opening card or the legacy card).
struct Title {
  bool operator==(const Title&) const = default;
};
// The film ends.
struct End {
  bool operator==(const End&) const = default;
};
// Someone else's journey arrives.
struct Side {
  bool operator==(const Side&) const = default;
};
}  // namespace cue
using SoundCue = std::variant<cue::Event, cue::Line, cue::Title, cue::End, cue::Side>;

// 0 birth, baptism, adoption; 1 the unions and their ends; 2 death and what
// follows it; 3 moves and residence; 4 everything else.
std::uint8_t event_sound_group(EventKind kind);

// The most of a user's sound file a cue plays: the file is cut there.
std::chrono::nanoseconds longest_play(const SoundCue& cue);

// The cue's tone, computed afresh, with the master gain applied.
std::vector<float> synthesize_tone(const SoundCue& cue);
// The same from the process-wide cache (filled once per cue kind, each
// under its own once-lock); a Line sweep is made on every call.
std::vector<float> tone_for_cue(const SoundCue& cue);
// The 8-second drone the music player repeats when no music file plays.
std::shared_ptr<const std::vector<float>> built_in_music_loop();

}  // namespace corvane::ui
