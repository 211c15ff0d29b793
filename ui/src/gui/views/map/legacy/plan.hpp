#pragma once
// The linear time map of the legacy part, the fitting of legs to a
// deadline, and what the film plan reads back from a route run: its end,
// the windows still to play, the per-person totals and the story's couple.
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/legacy.hpp"
#include "gui/views/map/tempo.hpp"

namespace corvane::ui {

// The story months of a layout: every dated event's month, the months the
// film stops at (both ascending), and the month from which stops belong to
// the legacy part.
inline const std::vector<std::int32_t>& story_event_months(const MapLayout& l) { return l.appearance_moments; }
inline const std::vector<std::int32_t>& story_stop_months(const MapLayout& l) { return l.root_stops; }
inline std::optional<std::int32_t> story_legacy_bound(const MapLayout& l) { return l.root_afterlife; }
// The last stop below the legacy bound (the last stop without one).
std::optional<std::int32_t> last_stop_below_bound(const MapLayout& l);

// One leg being timed before it joins a run.
struct LegSlot {
  FilmTime start{0};
  FilmTime travel{0};
  FilmTime travel_floor{0};
};

// Squeezes the slots' travel so that they end by the deadline, each at
// least its floor; nothing when base is at or after the deadline.
void fit_legs_to_deadline(FilmTime deadline, FilmTime base, std::span<LegSlot> slots);

// The linear map of the legacy part from the last story stop (or the
// explicit `from`) to month t: with a hold its steps, otherwise frames
// counted stretch by stretch, 0.12 s each.
FilmTimeMap plan_legacy_time_map(FilmTime start, std::optional<std::int32_t> explicit_from, const MapLayout& layout,
                                 std::int32_t film_start, std::int32_t t, std::int32_t months_per_step,
                                 float roll_scale, const std::optional<LegacyHold>& hold);

// When everything of the run has arrived (dwells not counted).
FilmTime run_end(const RouteRun& run);
// The windows of the run still to play after film time t.
std::vector<FadeWindow> run_windows_after(const RouteRun& run, FilmTime t);
// Per (person, kind) sums of the legs, in order of first appearance: kind
// 0 (travel, dwell, floor), kind 1 (arrival beat).
std::vector<StopTiming> person_time_totals(std::span<const RouteLeg> legs, bool story_only);
// The person with the largest arrival + dwell, ties to the later key.
std::optional<StopTiming> busiest_person_totals(std::span<const StopTiming> rows);
// The focused person and their own partners.
std::set<std::string> story_couple_keys(const std::vector<MapRoute>& routes);

// (person, month, x bits, y bits) of events already seen; the person's id
// is a view into a layout that outlives the set.
struct SeenEvent {
  std::string_view person;
  std::int32_t month = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  bool operator==(const SeenEvent&) const = default;
};
struct SeenEventHash {
  std::size_t operator()(const SeenEvent& e) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(e.person);
    for (const std::uint64_t v : {std::uint64_t(std::uint32_t(e.month)), std::uint64_t{e.x} << 32 | e.y})
      h = (h ^ std::hash<std::uint64_t>{}(v)) * 1099511628211u;
    return h;
  }
};
using SeenEvents = std::unordered_set<SeenEvent, SeenEventHash>;
// The events at or before `bound` not yet seen (they are added) and not
// of a person in `leave_out`, in layout order.
std::vector<const LaidOutEvent*> side_events(const std::vector<LaidOutEvent>& events, std::int32_t bound,
                                             SeenEvents& seen, const std::set<std::string>& leave_out);

}  // namespace corvane::ui
