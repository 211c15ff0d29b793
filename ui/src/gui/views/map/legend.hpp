#pragma once
// The map's legend: the box at the bottom left that explains the colours,
// for a lineage (focus, spouse, lines, event) or for the event groups.
#include <optional>
#include <vector>

#include "gui/app/screens/map_view.hpp"
#include "gui/views/map/cards.hpp"
#include "gui/views/map/legacy.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct MapLayout;
struct RouteRun;

struct MapLegendInputs {
  const MapViewState* view = nullptr;
  const MapFilmSettings* film = nullptr;  // the film's card style; none outside a film
  const MapLayout* layout = nullptr;
  const FamilyTree* vault = nullptr;
  const RouteRun* run = nullptr;
  std::optional<FilmTime> playback_time;
  bool clean_frame = false;
  bool life_story_mode = false;
};

// None without the legend switch or in the clean frame; present and empty
// for an event legend without events.
std::optional<std::vector<MapLegendEntry>> build_map_legend(const MapLegendInputs& in);
// (n + 1) × 15.6 + 4n + 28 for n entries, 0 for none.
float map_legend_height(std::size_t entries);
// The legend's layer over the map area (the box at the bottom left); none
// without a legend.
std::optional<tk::Element> map_legend_layer(const std::optional<std::vector<MapLegendEntry>>& entries);

}  // namespace corvane::ui
