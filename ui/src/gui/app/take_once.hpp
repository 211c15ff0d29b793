#pragma once
// A value that travels inside copyable messages but is handed out once: all
// copies share one slot, the first take() gets the value and every later
// take(), through any copy, gets nothing. Equality is identity of the slot.
// The slot is locked, so copies on different threads may race to take it.
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace corvane::ui {

template <class T>
class TakeOnce {
 public:
  // No slot: take() gives nothing.
  TakeOnce() = default;
  explicit TakeOnce(T value) : slot_(std::make_shared<Slot>()) { slot_->value.emplace(std::move(value)); }

  std::optional<T> take() const {
    if (!slot_) return std::nullopt;
    std::lock_guard lock(slot_->mutex);
    std::optional<T> out = std::move(slot_->value);
    slot_->value.reset();
    return out;
  }

  // Compared as plain addresses: T may be incomplete where messages are
  // compared, and nothing here may need the slot's definition.
  bool operator==(const TakeOnce& o) const {
    return static_cast<const void*>(slot_.get()) == static_cast<const void*>(o.slot_.get());
  }

 private:
  struct Slot {
    std::mutex mutex;
    std::optional<T> value;
  };
  std::shared_ptr<Slot> slot_;
};

}  // namespace corvane::ui
