#include "gui/state/launch_slots.hpp"

#include <atomic>

#include "model/snapshot.hpp"

namespace corvane::ui {

namespace {

// 0 is "unset"; a stored mode is kept as mode + 1.
std::atomic<std::uint16_t> g_map_wrap{0};

}  // namespace

bool set_map_wrap_mode(std::uint8_t mode) {
  std::uint16_t unset = 0;
  return g_map_wrap.compare_exchange_strong(unset, static_cast<std::uint16_t>(mode + 1));
}

std::uint8_t map_wrap_mode() {
  std::uint16_t stored = g_map_wrap.load();
  return stored == 0 ? 1 : static_cast<std::uint8_t>(stored - 1);
}

std::int32_t install_presence_settings(std::int32_t span, std::uint8_t mode_code) {
  // The core's mode, not the window's message enum of the same name.
  using CorePresence = ::corvane::PresenceMode;
  const auto mode = mode_code <= 3 ? static_cast<CorePresence>(mode_code) : CorePresence::All;
  set_presence_settings(span, mode);
  return presence_settings().span;
}

std::int32_t presence_span_in_effect() { return presence_settings().span; }

}  // namespace corvane::ui
