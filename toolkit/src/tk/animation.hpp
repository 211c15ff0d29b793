#pragma once
// An eased value moving towards a target over a duration. Time is always
// passed in, so any clock (the frame tick, a test's fake) drives it.
#include <algorithm>
#include <chrono>

#include "tk/event.hpp"

namespace tk {

enum class Easing : std::uint8_t { Linear, EaseIn, EaseOut, EaseInOut, EaseOutCubic, EaseInOutCubic, EaseInOutSine };

float ease(Easing easing, float t);

class Animation {
 public:
  explicit Animation(float initial = 0) : from_(initial), to_(initial) {}
  Animation& duration(std::chrono::milliseconds d) { duration_ = d; return *this; }
  Animation& delay(std::chrono::milliseconds d) { delay_ = d; return *this; }
  Animation& easing(Easing e) { easing_ = e; return *this; }
  // Runs `times` times (at least once); with auto_reverse every other run goes backwards.
  Animation& repeat(unsigned times) { repeat_ = std::max(1u, times); return *this; }
  Animation& auto_reverse(bool on) { auto_reverse_ = on; return *this; }
  // Starts moving to `target` from wherever the value is at `now`.
  void go(float target, Instant now);
  // Jumps to `value` at once.
  void set(float value);
  float value(Instant now) const;
  bool is_animating(Instant now) const;
  float target() const { return to_; }

 private:
  float from_, to_;
  Instant start_{};
  std::chrono::milliseconds duration_{200}, delay_{0};
  Easing easing_ = Easing::EaseOut;
  unsigned repeat_ = 1;
  bool auto_reverse_ = false;
};

}  // namespace tk
