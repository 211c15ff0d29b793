#pragma once
// What the job tests read of a year snapshot and the presence settings. The
// core's snapshot header cannot share a file with the App's headers (both
// name a PresenceMode), so its use sits in its own file.
#include <cstddef>
#include <cstdint>
#include <utility>

namespace corvane {
struct YearSnapshot;
}

namespace corvane::ui::testing {

struct SnapshotFigures {
  std::int32_t year = 0;
  std::size_t alive = 0;
};
SnapshotFigures snapshot_figures(const YearSnapshot& snapshot);

// Sets the process-wide presence span and mode (0 All, 1 birth required,
// ...); gives the previous ones.
std::pair<std::int32_t, std::uint8_t> set_presence(std::int32_t span, std::uint8_t mode);

}  // namespace corvane::ui::testing
