/*
 * Works out which sounds fall into one frame of the film. The run's legs and markers are first
 * gathered as timed records, then sorted by film time, then turned into cues with the help of the
 * laid-out events, and last stripped of repeats. Nothing passed in is changed; the caller must
 * store scanned_to and hand it back as `last_scan` next time, or happenings would sound twice.
 */
#include "gui/handlers/sound_cues.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/tempo.hpp"

namespace corvane::ui {

namespace {

// One happening of the frame, at its film time.
struct FrameCueRecord {
  enum class Kind : std::uint8_t { Departure, Arrival, StopMarker };
  Kind kind = Kind::Departure;
  FilmTime at{0};
  // One of the two pointers is set, according to `kind`. They point into the run's own lists, so a
  // record must not outlive the scan.
  const RouteLeg* leg = nullptr;        // departure, arrival
  const RouteMarker* marker = nullptr;  // stop marker
};

std::int32_t laid_event_month(const LaidOutEvent& e) {
  // Months are counted from year 0, and a missing month (0) counts as January: March 1900 is 1900
  // * 12 + 2 = 22802, and 1900 alone is 22800. The sum is made in 64 bits and then limited, so
  // extreme years cannot overflow.
  const std::int64_t m = std::int64_t(e.year) * 12 + (std::max<std::uint8_t>(e.month, 1) - 1);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(m, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

std::uint8_t laid_event_group(const LaidOutEvent& e) {
  // The kind is a plain number, checked before the cast; one outside the known kinds falls into
  // group 4.
  return e.kind < kEventKindCount ? event_sound_group(static_cast<EventKind>(e.kind)) : 4;
}

// The group of the event a story leg arrives at; 4 when none lies there.
std::uint8_t arrival_group(const MapLayout& layout, const RouteLeg& leg) {
  // The first match wins. Positions are compared exactly, so a leg's end must carry the very
  // coordinates of its event.
  for (const LaidOutEvent& e : layout.events)
    if (e.person_id == leg.person && laid_event_month(e) == leg.month && e.x == leg.to_x && e.y == leg.to_y)
      return laid_event_group(e);
  return 4;
}

const std::string* focus_route_person(const MapLayout& layout) {
  for (const MapRoute& r : layout.routes)
    if (r.role.kind == MapRole::Kind::Focus) return &r.person_id;
  return nullptr;
}

}  // namespace

FrameSoundCues scan_frame_sound_cues(const RouteRun& run, const MapLayout& layout, std::optional<FilmTime> last_scan,
                                     FilmTime now) {
  const FilmTime floor = last_scan.value_or(FilmTime::min());
  std::vector<FrameCueRecord> records;
  for (const RouteLeg& leg : run.legs) {
    // With a last scan at 100 and now at 200, a leg starting at 100 departs in this scan and one
    // starting at 200 in the next; an arrival at 200 belongs to this scan.
    const bool departs = last_scan ? (*last_scan <= leg.start && leg.start < now) : leg.start < now;
    // A leg without travel time gets no departure, but its arrival is still recorded.
    if (leg.travel != FilmTime::zero() && departs)
      records.push_back({FrameCueRecord::Kind::Departure, leg.start, &leg, nullptr});
    const FilmTime arrival = leg_arrival(leg);
    if ((!last_scan || floor < arrival) && arrival <= now)
      records.push_back({FrameCueRecord::Kind::Arrival, arrival, &leg, nullptr});
  }
  for (const RouteMarker& marker : run.markers)
    if (marker.spare == 0 && (!last_scan || floor < marker.at) && marker.at <= now)
      records.push_back({FrameCueRecord::Kind::StopMarker, marker.at, nullptr, &marker});
  // The sort is stable, so at equal times legs keep their order and come before markers.
  std::ranges::stable_sort(records, {}, &FrameCueRecord::at);

  const std::string* focus = focus_route_person(layout);
  std::vector<SoundCue> cues;
  for (const FrameCueRecord& r : records) {
    switch (r.kind) {
      case FrameCueRecord::Kind::Departure:
        if (r.leg->story) cues.push_back(cue::Line{r.leg->travel});
        break;
      case FrameCueRecord::Kind::Arrival:
        if (r.leg->story) cues.push_back(cue::Event{arrival_group(layout, *r.leg)});
        else cues.push_back(cue::Side{});
        break;
      case FrameCueRecord::Kind::StopMarker: {
        if (!r.marker->in_story || !focus) break;
        for (const LaidOutEvent& e : layout.events) {
          if (e.person_id != *focus || laid_event_month(e) != r.marker->month) continue;
          // An event at the end of one of the focus person's legs of this
          // month is sounded by that leg's arrival.
          const bool arrived = std::ranges::any_of(run.legs, [&](const RouteLeg& leg) {
            return leg.month == r.marker->month && leg.person == *focus && leg.to_x == e.x && leg.to_y == e.y;
          });
          if (!arrived) cues.push_back(cue::Event{laid_event_group(e)});
        }
        break;
      }
    }
  }
  std::vector<SoundCue> kept;
  // The first of equal cues stays, which keeps the time order: two side legs arriving in one frame
  // give one tick.
  for (SoundCue& c : cues)
    if (std::ranges::find(kept, c) == kept.end()) kept.push_back(std::move(c));
  // Film time that jumps back does not lower the mark: after a scan to 500, a frame at 300 returns
  // 500, so the stretch is not sounded again.
  return {std::move(kept), last_scan ? std::max(*last_scan, now) : now};
}

}  // namespace corvane::ui
