#pragma once
// How long a life-story film runs from the press of ▶ to its end card, the
// title card, the stops, the tail and the legacy part included: the one
// measure the Cinema tab's length line and the vault tool show.
#include <memory>
#include <optional>
#include <string>

#include "gui/app/screens/map_playback.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/legacy.hpp"

namespace corvane::ui {

struct MapGeometry;

inline constexpr FilmTime kFilmTitleCardTime = std::chrono::milliseconds(2500);

struct FilmLengthInput {
  const MapFilmSettings* film = nullptr;
  // The title card opens the film.
  bool title_card = false;
  // The map request; the film is measured from its first month, where ▶
  // after a restart puts it.
  MapLayoutRequest options;
  std::optional<std::string> focus;
  std::shared_ptr<const MapGeometry> geometry;
  const MapLayout* layout = nullptr;
  // An express film's time map, as measured for the frame it plays in.
  std::optional<FilmTimeMap> express_map;
};

// None when the film cannot be measured (no layout or geometry, an express
// film without its time map, a sum that overflows).
std::optional<FilmTime> film_length_to_end_card(const FilmLengthInput& in);

// Whether the measure plans the film (a film that is not express, or the
// legacy part of an express one): too slow for the GUI thread.
bool film_length_plans(const FilmLengthInput& in);

// The input of a measure run off the GUI thread: its own copies of what
// FilmLengthInput borrows.
struct FilmLengthJob {
  MapFilmSettings film;
  bool title_card = false;
  MapLayoutRequest options;
  std::optional<std::string> focus;
  std::shared_ptr<const MapGeometry> geometry;
  std::shared_ptr<const MapLayout> layout;
  std::optional<FilmTimeMap> express_map;
};
std::optional<FilmTime> film_length_to_end_card(const FilmLengthJob& job);

}  // namespace corvane::ui
