#pragma once
// The one source of "now" for the application state. Handlers and the
// dispatcher ask App::clock, never the system, so tests can hold time still
// and step it exactly.
#include <chrono>
#include <memory>

namespace corvane::ui {

// A monotonic time stamp (status line ages, animations, double clicks).
using Instant = std::chrono::steady_clock::time_point;
// A calendar time stamp (settings days, file names).
using WallTime = std::chrono::system_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
  virtual WallTime wall_now() const = 0;
};

class SystemClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
  WallTime wall_now() const override { return std::chrono::system_clock::now(); }
};

// Stands still until told to move; both clocks move together.
class FakeClock final : public Clock {
 public:
  FakeClock() = default;
  FakeClock(Instant start, WallTime wall_start) : now_(start), wall_(wall_start) {}
  Instant now() const override { return now_; }
  WallTime wall_now() const override { return wall_; }
  template <class Rep, class Period>
  void advance(std::chrono::duration<Rep, Period> d) {
    now_ += std::chrono::duration_cast<Instant::duration>(d);
    wall_ += std::chrono::duration_cast<WallTime::duration>(d);
  }

 private:
  // A start well away from the epoch, so "a minute ago" is never before it.
  Instant now_ = Instant{} + std::chrono::hours(1000);
  WallTime wall_ = WallTime{} + std::chrono::hours(24 * 365 * 50);
};

inline std::shared_ptr<Clock> system_clock() { return std::make_shared<SystemClock>(); }

}  // namespace corvane::ui
