#pragma once
// The year snapshot: the vault as it stood in one year.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "gui/app/clock.hpp"
#include "gui/app/job_token.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"

namespace corvane::ui {

struct SnapshotScreen {
  // Set while a moved year slider settles; the settle tick runs meanwhile.
  std::optional<Instant> settle_at;
  // The year shown; the job computes the snapshot of this year.
  std::int32_t year = 1900;
  // The year field as typed (text that is no year stays only here).
  std::string year_text = "1900";
  // The slider was let go while its year settled: the next settle tick
  // starts the job at once.
  bool pending = false;
  // The last snapshot (none until the first run delivers it).
  JobSlot<Shared<YearSnapshot>> job;
  // Smallest and largest dated year of the vault; none without dates.
  std::optional<std::pair<std::int32_t, std::int32_t>> year_span;
};

}  // namespace corvane::ui
