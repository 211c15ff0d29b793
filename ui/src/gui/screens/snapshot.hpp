#pragma once
// The year snapshot: the vault as it stood in one year.
#include <cstdint>
#include <optional>
#include <utility>

#include "gui/app/clock.hpp"

namespace corvane::ui {

struct SnapshotScreen {
  // Set while a moved year slider settles; the settle tick runs meanwhile.
  std::optional<Instant> settle_at;
  bool stale = false;
  // Smallest and largest dated year of the vault; none without dates.
  std::optional<std::pair<std::int32_t, std::int32_t>> year_span;
};

}  // namespace corvane::ui
