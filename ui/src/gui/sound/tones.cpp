/*
 * Computes the built-in tones and the music loop as mono float samples. raw_tone() chooses the
 * generator and its numbers for a cue, synthesize_tone() applies the master gain, and
 * tone_for_cue() keeps the tones of fixed length for the life of the process. The cached tones and
 * the loop are filled under once flags, so several threads may ask for them at the same time. The
 * remaining functions sort events into sound groups and limit how much of a file a cue plays.
 */
#include "gui/sound/tones.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <optional>

namespace corvane::ui {

namespace {

// Everything is single precision, as the tones were tuned: a double here
// would shift the last bits of every sample.
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;
constexpr float kMasterGain = 0.72f;

float tone_time(std::size_t k) { return static_cast<float>(k) / 44100.0f; }
float angular(float hz) { return kTwoPi * hz; }

// samples and seconds belong together: 0.7 * 44,100 = 30,870. The first sets where the buffer
// ends, the second how fast the bell fades, so change both.
struct BellShape {
  std::size_t samples;
  float seconds;
  float base;
  float octave;
  float gain;
};

// A struck bell: a fast attack, an exponential decay, a partial an octave up.
std::vector<float> bell_samples(const BellShape& b, bool doubled_decay = false) {
  std::vector<float> out(b.samples);
  const float w1 = angular(b.base);
  const float w2 = angular(b.octave);
  for (std::size_t k = 0; k < b.samples; ++k) {
    const float t = tone_time(k);
    // Rises from 0 to 1 over 265 samples, about 6 ms, so the bell does not start with a click.
    const float a = std::min(static_cast<float>(k) / 265.0f, 1.0f);
    // Where the buffer ends, t is about seconds and the level about e^-7, or 0.001. The doubled
    // form ignores seconds and fades as a 0.5 s bell does.
    const float e = doubled_decay ? std::exp((t * -7.0f) * 2.0f) : std::exp((t * -7.0f) / b.seconds);
    const float s = 0.3f * std::sin(t * w2) + std::sin(t * w1);
    // The partials add up to 1.3 at most, so dividing by it keeps the peak within gain.
    out[k] = ((e * a) * b.gain) * s / 1.3f;
  }
  return out;
}

std::vector<float> chord_bell_samples() {
  const std::vector<float> a = bell_samples({39690, 0.9f, 523.3f, 1046.6f, 0.4f});
  const std::vector<float> b = bell_samples({39690, 0.9f, 659.3f, 1318.6f, 0.4f});
  const std::vector<float> c = bell_samples({39690, 0.9f, 784.0f, 1568.0f, 0.4f});
  std::vector<float> out(a.size());
  // Three bells of gain 0.4 average 0.4 at most, so 1.6 gives at most 0.64 before the master gain.
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = (a[k] + b[k] + c[k]) / 3.0f * 1.6f;
  return out;
}

// A swell and fade over the whole chord.
std::vector<float> chord_samples(std::size_t n, std::initializer_list<float> notes, bool title) {
  std::vector<float> out(n);
  const float nf = static_cast<float>(n);
  for (std::size_t k = 0; k < n; ++k) {
    const float t = tone_time(k);
    // k stays below n, so the sine is not negative; a negative base would make pow() give NaN.
    const float v = std::pow(std::sin((static_cast<float>(k) / nf) * kPi), 1.5f);
    float sum = 0.0f;
    for (float f : notes) sum += std::sin(t * angular(f));
    const float sample = (v * 0.35f) * sum;
    // Both branches divide by the number of notes, three for the title and four for the end, so
    // the peak stays within 0.35.
    out[k] = title ? sample / 3.0f : sample * 0.25f;
  }
  return out;
}

// Low-passed xorshift noise under a sine envelope; the same travel always
// gives the same samples.
std::vector<float> sweep_samples(std::chrono::nanoseconds travel) {
  using namespace std::chrono;
  const nanoseconds d = std::min<nanoseconds>(travel, milliseconds(2500));
  std::size_t n = 6615;
  // Travel of 150 ms or less, zero included, keeps 6,615 samples; 1.2 s gives 52,920, and the 2.5
  // s cap gives 110,250.
  if (d > milliseconds(150)) {
    const auto whole = duration_cast<seconds>(d);
    const double secs = static_cast<double>((d - whole).count()) / 1e9 + static_cast<double>(whole.count());
    n = static_cast<std::size_t>(std::llround(secs * 44100.0));
  }
  std::vector<float> out(n);
  const float nf = static_cast<float>(n);
  // The start must not be 0, a value xorshift never leaves.
  std::uint32_t x = 0x9E3779B9u;
  float y = 0.0f;
  for (std::size_t k = 0; k < n; ++k) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    float w = static_cast<float>(x) * 0x1p-32f;
    w = w + w;
    w = w + -1.0f;
    // Moves 6 % of the way to the new noise value, which damps fast changes and keeps y within
    // -1..1.
    y = y + (w - y) * 0.06f;
    out[k] = std::sin((static_cast<float>(k) / nf) * kPi) * 0.25f * y * 3.0f;
  }
  return out;
}

std::vector<float> raw_tone(const SoundCue& cue) {
  if (const auto* e = std::get_if<cue::Event>(&cue)) {
    switch (e->group) {
      case 0: return bell_samples({30870, 0.7f, 1046.5f, 2093.0f, 0.5f});
      case 1: return chord_bell_samples();
      case 2: return bell_samples({52920, 1.2f, 220.0f, 440.0f, 0.55f});
      case 3: return bell_samples({26460, 0.6f, 587.3f, 1174.6f, 0.45f});
      default: return bell_samples({22050, 0.5f, 784.0f, 1568.0f, 0.4f}, true);
    }
  }
  if (const auto* l = std::get_if<cue::Line>(&cue)) return sweep_samples(l->travel);
  if (std::holds_alternative<cue::Title>(cue)) return chord_samples(97020, {261.6f, 329.6f, 392.0f}, true);
  if (std::holds_alternative<cue::End>(cue)) return chord_samples(123480, {174.6f, 220.0f, 261.6f, 349.2f}, false);
  return bell_samples({5292, 0.12f, 1568.0f, 3136.0f, 0.08f});  // Side
}

// The cache slot of a cue: the five bells, Title, End, Side; Line has none.
std::optional<std::size_t> tone_cache_slot(const SoundCue& cue) {
  // Groups above 4 share slot 4, just as raw_tone() gives them the default bell.
  if (const auto* e = std::get_if<cue::Event>(&cue)) return std::min<std::size_t>(e->group, 4);
  if (std::holds_alternative<cue::Title>(cue)) return 5;
  if (std::holds_alternative<cue::End>(cue)) return 6;
  if (std::holds_alternative<cue::Side>(cue)) return 7;
  return std::nullopt;
}

}  // namespace

std::uint8_t event_sound_group(EventKind kind) {
  using K = EventKind;
  switch (kind) {
    case K::Birth: case K::Baptism: case K::Adoption: return 0;
    case K::Marriage: case K::Divorce: case K::Engagement: case K::MarriageBann: case K::MarriageContract:
    case K::MarriageLicense: case K::MarriageSettlement: case K::Separation: case K::Annulment: return 1;
    case K::Death: case K::Burial: case K::Cremation: case K::Exhumation: case K::Reburial: case K::Will:
    case K::Probate: return 2;
    case K::Emigration: case K::Immigration: case K::Naturalization: case K::Residence: return 3;
    default: return 4;
  }
}

std::chrono::nanoseconds longest_play(const SoundCue& cue) {
  using namespace std::chrono;
  if (std::holds_alternative<cue::Event>(cue)) return seconds(3);
  // The same 2.5 s cap as the sweep, but no lower limit: 100 ms of travel plays at most 100 ms of
  // a file.
  if (const auto* l = std::get_if<cue::Line>(&cue)) return std::min<nanoseconds>(l->travel, milliseconds(2500));
  if (std::holds_alternative<cue::Side>(cue)) return milliseconds(500);
  return seconds(6);  // Title, End
}

std::vector<float> synthesize_tone(const SoundCue& cue) {
  std::vector<float> out = raw_tone(cue);
  for (float& s : out) s *= kMasterGain;
  return out;
}

std::vector<float> tone_for_cue(const SoundCue& cue) {
  static std::array<std::once_flag, 8> filled;
  static std::array<std::vector<float>, 8> tones;
  const std::optional<std::size_t> slot = tone_cache_slot(cue);
  if (!slot) return synthesize_tone(cue);
  std::call_once(filled[*slot], [&] { tones[*slot] = synthesize_tone(cue); });
  // Returned as a copy, so the caller may scale it in place without changing the cache.
  return tones[*slot];
}

std::shared_ptr<const std::vector<float>> built_in_music_loop() {
  static std::once_flag made;
  static std::shared_ptr<const std::vector<float>> loop;
  std::call_once(made, [] {
    auto samples = std::make_shared<std::vector<float>>(352800);
    const float w1 = angular(130.8f), w2 = angular(196.0f), w3 = angular(329.6f);
    for (std::size_t k = 0; k < samples->size(); ++k) {
      const float t = tone_time(k);
      // One cosine cycle takes 8 s, the length of the loop: the level falls from 1 to 0.5 at 4 s
      // and is back at 1 where the loop starts over.
      const float v = std::cos((t * kTwoPi) * 0.125f) * 0.25f + 0.75f;
      const float sum = (std::sin(t * w1) + std::sin(t * w2)) + std::sin(t * w3);
      (*samples)[k] = ((v * 0.0864f) * sum) / 3.0f;
    }
    loop = std::move(samples);
  });
  return loop;
}

}  // namespace corvane::ui
