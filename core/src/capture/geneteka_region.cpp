/*
 * Holds one optional string for the process behind a reader-writer lock; both are function-local
 * statics, built at first use, so calls from other units' static initialisers work too.
 */
#include "capture/geneteka_region.hpp"

#include <mutex>
#include <shared_mutex>
#include <utility>

#include "text.hpp"

namespace corvane {

namespace {

std::shared_mutex& region_lock() {
  static std::shared_mutex lock;
  return lock;
}

std::optional<std::string>& region_slot() {
  static std::optional<std::string> slot;
  return slot;
}

}  // namespace

std::optional<std::string> geneteka_voivodeship_setting() {
  std::shared_lock lock(region_lock());
  return region_slot();
}

void set_geneteka_voivodeship(std::optional<std::string> region) {
  if (region) {
    const std::string_view trimmed = text::trim(*region);
    // The trimmed view points into region's own text, so a new string is made before region is
    // overwritten.
    region = trimmed.empty() ? std::nullopt : std::optional<std::string>(std::string(trimmed));
  }
  std::unique_lock lock(region_lock());
  region_slot() = std::move(region);
}

}  // namespace corvane
