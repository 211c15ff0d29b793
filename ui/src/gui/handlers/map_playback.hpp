#pragma once
// The map film's handlers: play and pause, the 120 ms tick, the display
// frame, the seek of the year slider, the length and plan jobs' answers and
// the upkeep after every message. They act on the main tab's map while a
// vault is open, and change its film in place.
#include <cstdint>
#include <optional>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/views/map/playback/film.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// MapPlayPause, SpaceKey on the map, MapTick, MapAnimFrame, MapYearChanged,
// MapSetSpeed, StoryPlanReady and StoryPlanFailed, FilmPlanReady and
// FilmPlanFailed; the user's own pans and zooms are noted and passed on.
std::optional<tk::Task> map_playback_arm(App& app, Message& message);

void map_play_pause(App& app);
void map_tick(App& app);
void map_anim_frame(App& app, Instant at);
// Moves the main tab's map to a month, keeping the film's clocks in step
// with the jump (a life story never goes before its film's start).
void seek_map_to_month(App& app, std::int32_t year, std::uint8_t month);
// After every message: a life story standing before its film's start is
// sought back to it, and an express film's time map is kept current.
void map_playback_upkeep(App& app);

// The film-option reset of the tab: the film takes the tab's switches, and
// its plan, budget, film clock, fit and length request are reset.
void reset_map_playback(MapScreen& map);

// The lineage span of the focus person: unavailable without an open vault
// or a map, none without a lineage root.
struct LineageSpanAnswer {
  bool available = false;
  std::optional<std::pair<std::int32_t, std::int32_t>> span;
};
LineageSpanAnswer map_focus_lineage_span(App& app, bool afterlife, bool without_legacy, std::uint8_t generations);

// --- Shared by the film's handlers (the express step among them).

// The main tab's map while a vault is open.
MapScreen* playback_map(App& app);
// The film takes the tab's switches and camera.
MapFilm& take_film(MapScreen& map);
// The focus person's descendants per generation, counted once per person.
void count_film_descendants(App& app, MapScreen& map, MapFilm& film);
// The tab takes the film's camera and read-outs back.
void give_film(MapScreen& map, MapFilm& film);
// Lays the map out at the tab's current moment; the drawing is cleared.
bool relayout_film_map(MapScreen& map, MapFilm& film);
// The border era the move from one year to the other passes into.
void note_film_era_change(MapFilm& film, std::int32_t old_year, std::int32_t new_year, Instant now);
// Puts the tab at a month index.
void set_film_month(MapScreen& map, std::int32_t month);
// The express film's time map of the tab's story; none for an unlimited
// film or without a layout.
std::optional<FilmTimeMap> film_express_time_map(MapScreen& map, MapFilm& film);
// The run upkeep and the automatic camera of a frame or a tick.
void direct_film_camera(App& app, MapScreen& map, MapFilm& film, Instant now);
// The express camera placed at once; false when it does not apply.
bool frame_express_camera_now(MapScreen& map, MapFilm& film, Instant now);

// The moments the film sounds, through the cue player.
enum class FilmCue : std::uint8_t { Title, End };
void film_sound_cue(App& app, FilmCue cue);
// The frame's scan of departures, arrivals and stops of the main tab's
// film for their cues.
void film_frame_sound_scan(App& app, Instant now);

}  // namespace corvane::ui
