/*
 * Copies two figures out of a year snapshot and swaps the presence settings, reading the old ones
 * first so that a caller can restore them.
 */
#include "snapshot_probe.hpp"

#include "model/snapshot.hpp"

namespace corvane::ui::testing {

SnapshotFigures snapshot_figures(const YearSnapshot& snapshot) { return {snapshot.year, snapshot.alive_count}; }

std::pair<std::int32_t, std::uint8_t> set_presence(std::int32_t span, std::uint8_t mode) {
  const PresenceSettings before = presence_settings();
  set_presence_settings(span, static_cast<::corvane::PresenceMode>(mode));
  return {before.span, static_cast<std::uint8_t>(before.mode)};
}

}  // namespace corvane::ui::testing
