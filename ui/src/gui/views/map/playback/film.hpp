#pragma once
// The map tab's film: its playback state and clocks, the film camera and
// what the play, tick and frame handlers keep between messages. The tab
// holds it behind a shared pointer to a forward-declared record, because
// the screen records lie below the map's views; it is made the first time
// a film handler touches the tab.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/job_token.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/views/map/camera.hpp"
#include "gui/views/map/express.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/playback/clocks.hpp"
#include "gui/views/map/playback/length.hpp"
#include "gui/views/map/playback/seek.hpp"

namespace corvane::ui {

// What a film plan was made from: an answer for another selection,
// geometry, filter, moment or film setting is stale.
struct FilmPlanKey {
  const void* selection = nullptr;
  const void* geometry = nullptr;
  MapLayoutRequest request;
  std::optional<std::string> focus;
  MapFilmSettings film;
  bool operator==(const FilmPlanKey&) const = default;
};

// What the film's length from ▶ to the end card was measured from.
struct FilmLengthKey {
  FilmPlanKey plan;
  bool title_card = false;
  std::optional<FilmTimeMap> express_map;
  bool operator==(const FilmLengthKey&) const = default;
};

struct MapFilm {
  MapPlayback playback;
  MapCamera camera;
  // The film-length job; its pending key is the slot's token while it runs.
  JobSlot<FilmTime> length_job;
  // The plan run of a film of fixed seconds, and what it was made from.
  JobSlot<std::shared_ptr<const StoryPlan>> plan_job;
  std::optional<FilmPlanKey> plan_key;
  // When the current month began to show, and its part a pause froze.
  std::optional<Instant> month_started;
  std::optional<FilmTime> month_paused_part;
  // When the border era changed, and from which year (the fade's start).
  std::optional<Instant> era_changed_at;
  std::int32_t era_changed_from = 0;
  bool legacy_card_shown = false;
  // The user moved the camera during the film: the film camera leaves it.
  bool held_by_user = false;
  // The film camera follows a leg from its first sighting, from that
  // zoom; the final framing has been flown.
  bool following = false;
  float base_zoom = 1;
  bool final_framed = false;
  // The express framing schedule, built once per story.
  std::optional<FramingSchedule> framing_cache;
  // The layouts of the tab's geometry and filters, each tick's laid out
  // from the last one's.
  std::shared_ptr<LayoutTrail> layout_trail;
  // The installed border eras, taken when the film record was made.
  std::vector<EraSpan> eras;
  // Whose descendants the per-generation counts are.
  std::optional<std::string> counted_person;
  // The film's length from ▶ to the end card, and what it was measured from.
  std::optional<FilmLengthKey> length_key;
  std::optional<FilmTime> length_to_end_card;
  // A measure that plans the film runs off the GUI thread, and the line
  // keeps the last length until it answers: the key the line waits for,
  // the input the next pass starts a run with, and the key of the run out.
  // An answer for another key than the one waited for is dropped.
  std::optional<FilmLengthKey> measure_for;
  std::optional<FilmLengthJob> measure_request;
  std::optional<FilmLengthKey> measure_asked;
  JobSlot<FilmTime> measure_job;
  // The camera as the tab had it when a handler took it.
  std::optional<CameraPose> pulled;
};

// The film's settings from the tab's switches and filters (the automatic
// length and the per-generation counts are the film's own and kept).
MapFilmSettings film_settings_of_view(const MapViewState& view, const MapFilterState& filters,
                                      const MapFilmSettings& kept);
// The layout request of the tab's current moment and filters.
MapLayoutRequest film_layout_request(const MapScreen& map);
// The map's month index of the tab's year and month (month 0 is January).
std::int32_t film_current_month(const MapScreen& map);

// The identity of the tab's geometry, the express schedule's cache key.
std::pair<std::uint64_t, std::uint64_t> film_geometry_stamp(const MapScreen& map);
// What a plan made now from the tab would be made from.
FilmPlanKey film_plan_key(const MapScreen& map, const MapFilm& film);
// The tab's film record, made on first use.
MapFilm& film_of(MapScreen& map);
// The tab's film record when it has one.
inline MapFilm* film_if(MapScreen& map) { return map.film.get(); }
inline const MapFilm* film_if(const MapScreen& map) { return map.film.get(); }

// The tab's camera into the film camera, and back after a handler: back
// writes the pan and zoom (and clears the drawing) only when they moved.
void pull_film_camera(MapFilm& film, const MapScreen& map);
void push_film_camera(MapScreen& map, MapFilm& film);

// Something on the map moves: a camera flight, a route run, a playing
// film, an era fade or a hold card.
bool film_moving(const MapFilm& film);

}  // namespace corvane::ui
