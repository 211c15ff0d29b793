/*
 * Computes the year snapshot in a background job, from a tree, year and presence settings fixed
 * when it is spawned.
 */
#include <memory>
#include <string>
#include <utility>

#include "gui/app/messages/views.hpp"
#include "gui/background/spawn.hpp"
#include "gui/jobs/screen_jobs.hpp"
#include "model/snapshot.hpp"

namespace corvane::ui {

tk::Task spawn_year_snapshot_job(SharedTree tree, std::int32_t year, JobToken token) {
  const PresenceSettings presence = presence_settings();
  // The mode crosses as a plain number and is cast to the core's enum inside the job, so the two
  // PresenceMode enums must number their values alike.
  SnapshotJobInput input{std::move(tree), year, presence.span, static_cast<std::uint8_t>(presence.mode)};
  return spawn_job(
      [input = std::move(input)] {
        return compute_year_snapshot(*input.tree, input.year, input.span, static_cast<::corvane::PresenceMode>(input.mode));
      },
      [token](YearSnapshot snapshot) {
        return m::SnapshotReady{token, std::make_shared<const YearSnapshot>(std::move(snapshot))};
      },
      [token](std::string) { return m::SnapshotFailed{token}; });
}

}  // namespace corvane::ui
