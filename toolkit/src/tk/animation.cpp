/*
 * Turns elapsed time into an eased value. A move is stored as its two ends and a start time, and
 * value and is_animating work out the rest from the time passed in, so nothing needs updating per
 * frame.
 */
#include "tk/animation.hpp"

#include <algorithm>
#include <cmath>

namespace tk {

float ease(Easing e, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (e) {
    case Easing::Linear: return t;
    case Easing::EaseIn: return t * t;
    case Easing::EaseOut: return 1 - (1 - t) * (1 - t);
    case Easing::EaseInOut: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Easing::EaseOutCubic: return 1 - std::pow(1 - t, 3.f);
    case Easing::EaseInOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Easing::EaseInOutSine: return (1 - std::cos(float(M_PI) * t)) / 2;
  }
  return t;
}

void Animation::go(float target, Instant now) {
  // Must come before to_ and start_ change: value reads both, and a move cut short continues from
  // where it stands.
  from_ = value(now);
  to_ = target;
  start_ = now;
}

void Animation::set(float v) {
  from_ = to_ = v;
  start_ = {};
}

float Animation::value(Instant now) const {
  if (from_ == to_) return to_;
  auto begin = start_ + delay_;
  if (now <= begin) return from_;
  if (duration_.count() <= 0) return to_;
  float runs = std::chrono::duration<float, std::milli>(now - begin).count() / float(duration_.count());
  if (runs >= float(repeat_)) {
    bool backwards_at_end = auto_reverse_ && repeat_ % 2 == 0;
    return backwards_at_end ? from_ : to_;
  }
  auto run = unsigned(runs);
  float t = runs - float(run);
  // For example, runs = 1.25 is run 1 at t = 0.25, which reversed eases at 0.75.
  if (auto_reverse_ && run % 2 == 1) t = 1 - t;
  return from_ + (to_ - from_) * ease(easing_, t);
}

bool Animation::is_animating(Instant now) const {
  return from_ != to_ && now < start_ + delay_ + duration_ * repeat_;
}

}  // namespace tk
