#pragma once
// The sound of one frame of the film: what happened in the route run since
// the previous scan (legs setting off and arriving, stop months reached),
// as the cues the cue player sounds. A happening at film time t belongs to
// the first scan whose interval (previous, now] holds it (a departure:
// [previous, now)), so each sounds once whatever the frame rate.
#include <optional>
#include <vector>

#include "gui/sound/tones.hpp"
#include "gui/views/map/legacy.hpp"

namespace corvane::ui {

struct App;
struct MapLayout;
struct RouteRun;

struct FrameSoundCues {
  std::vector<SoundCue> cues;  // in film-time order, repeats dropped
  FilmTime scanned_to{0};      // the run's next last-scan time
  bool operator==(const FrameSoundCues&) const = default;
};

// Pure: the cues between `last_scan` (none before the run's first scan)
// and `now`, both film times of the run. Story legs sound a line when they
// set off and a bell of their event's group when they arrive; side legs a
// tick on arrival; a story stop month the focus person's other events there.
FrameSoundCues scan_frame_sound_cues(const RouteRun& run, const MapLayout& layout, std::optional<FilmTime> last_scan,
                                     FilmTime now);

// The scan at film time `now` played through App::play_sound_cue (with the
// cue player, in gui/handlers/sound), and the run's last scan time moved on.
void play_frame_sound_cues(App& app, RouteRun& run, const MapLayout& layout, FilmTime now);

}  // namespace corvane::ui
