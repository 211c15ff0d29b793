/*
 * Lays out the timeline in a background job. The starter gathers everything the layout reads into
 * one owned input on the GUI thread; the job then works on that alone and answers with a message
 * carrying the slot's token.
 */
#include "gui/jobs/timeline_job.hpp"

#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/background/spawn.hpp"
#include "gui/jobs/era_bands.hpp"
#include "gui/views/timeline/layout.hpp"

namespace corvane::ui {

tk::Task spawn_timeline_layout_job(TimelineJobInput input, JobToken token) {
  return spawn_job(
      [input = std::move(input)]() mutable {
        // Stands in for a missing index of linked events, as the layout takes a reference. The
        // closure is mutable because the bands are moved out of its input.
        const SharedEventIndex empty;
        return compute_timeline_layout(*input.tree,
                                       input.focus ? std::optional<std::string_view>(*input.focus) : std::nullopt,
                                       input.hidden, std::move(input.bands), input.linked ? *input.linked : empty);
      },
      [token](TimelineLayout layout) {
        return m::TimelineLayoutReady{token, std::make_shared<const TimelineLayout>(std::move(layout))};
      },
      [token](std::string) { return m::TimelineLayoutFailed{token}; });
}

JobStarter timeline_layout_starter() {
  // Shared by `slots` and `job`, which dereference the result untested and so depend on `on_view`
  // having passed.
  auto shown = [](App& app) -> TimelineScreen* {
    VaultWorkspace* ws = app.workspace();
    return ws ? ws->main_tab.as<TimelineScreen>() : nullptr;
  };
  return JobStarter{
      .name = "timeline layout",
      .on_view =
          [](const App& app, const JobPass&) {
            const VaultWorkspace* ws = app.workspace();
            return ws && ws->main_tab.as<TimelineScreen>() != nullptr;
          },
      .slots = [shown](App& app) { return std::vector<SlotHandle>{slot_handle(shown(app)->job)}; },
      .job =
          [shown](App& app, const JobPass&, std::size_t, JobToken token) {
            TimelineScreen& s = *shown(app);
            // Filled by position, so the order must follow the fields of TimelineJobInput. The
            // person and the hidden set are copied; later changes on the screen do not reach this
            // run.
            TimelineJobInput input{installed_era_pack_list(), s.person, s.hidden, app.vault_model_shared_snapshot(),
                                   app.workspace()->dashboard.shared_events};
            return spawn_timeline_layout_job(std::move(input), token);
          },
      .start = {},
  };
}

}  // namespace corvane::ui
