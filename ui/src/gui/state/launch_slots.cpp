#include "gui/state/launch_slots.hpp"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "model/snapshot.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

std::shared_mutex& geneteka_lock() {
  static std::shared_mutex lock;
  return lock;
}

std::optional<std::string>& geneteka_slot() {
  static std::optional<std::string> slot;
  return slot;
}

// 0 is "unset"; a stored mode is kept as mode + 1.
std::atomic<std::uint16_t> g_map_wrap{0};

}  // namespace

void set_geneteka_voivodeship(std::optional<std::string> region) {
  if (region) {
    std::string_view trimmed = text::trim(*region);
    region = trimmed.empty() ? std::nullopt : std::optional<std::string>(std::string(trimmed));
  }
  std::unique_lock lock(geneteka_lock());
  geneteka_slot() = std::move(region);
}

std::optional<std::string> geneteka_voivodeship() {
  std::shared_lock lock(geneteka_lock());
  return geneteka_slot();
}

bool set_map_wrap_mode(std::uint8_t mode) {
  std::uint16_t unset = 0;
  return g_map_wrap.compare_exchange_strong(unset, static_cast<std::uint16_t>(mode + 1));
}

std::uint8_t map_wrap_mode() {
  std::uint16_t stored = g_map_wrap.load();
  return stored == 0 ? 1 : static_cast<std::uint8_t>(stored - 1);
}

std::int32_t install_presence_settings(std::int32_t span, std::uint8_t mode_code) {
  const auto mode = mode_code <= 3 ? static_cast<PresenceMode>(mode_code) : PresenceMode::All;
  set_presence_settings(span, mode);
  return presence_settings().span;
}

std::int32_t presence_span_in_effect() { return presence_settings().span; }

}  // namespace corvane::ui
