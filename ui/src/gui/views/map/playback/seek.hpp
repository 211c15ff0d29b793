#pragma once
// Moving the map view to another moment: the border era it passes into,
// the relayout that keeps the route run only while it fits, the focus
// person's position and the flight that brings them into the frame after a
// seek back to the start.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "gui/views/map/camera.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/tempo.hpp"

namespace corvane::ui {

// The layouts of one prepared record month after month (layout/held.hpp).
struct LayoutTrail;

// An era's first and last year (inclusive).
using EraSpan = std::pair<std::int32_t, std::int32_t>;

// The narrowest era covering the year (the first of equal spans).
std::optional<EraSpan> covering_era(std::span<const EraSpan> eras, std::int32_t year);
// Whether moving from one year to the other changes the covering era.
bool era_changed(std::span<const EraSpan> eras, std::int32_t old_year, std::int32_t new_year);

// The first route point of the person's route, else the position of their
// earliest laid event (year, then stored month, 0 first).
std::optional<tk::Point> find_focus_position(const MapLayout& layout, const std::optional<std::string>& key);

// Every leg of the run has a route of its person whose point segment + 1
// lies in the leg's month; a run with legs never fits a layout without
// routes.
bool route_run_fits_layout(const RouteRun& run, const MapLayout& layout);

// Lays the map out again at the request's moment, dropping a run that no
// longer fits; nothing without a geometry. True when it laid out.
bool relayout_map_view(const MapLayoutRequest& request, const MapGeometry* geometry,
                       std::shared_ptr<const MapLayout>& layout, std::optional<RouteRun>& run);
// The same through a trail of layouts (made on first use) whose prepared
// record serves the geometry and the request at any month, prepared again
// when it no longer serves them: each month is laid out from the last.
bool relayout_map_view(const MapLayoutRequest& request, const std::shared_ptr<const MapGeometry>& geometry,
                       std::shared_ptr<const MapLayout>& layout, std::optional<RouteRun>& run,
                       std::shared_ptr<LayoutTrail>& trail);

// After a seek back to the start: flies the camera to centre the focus
// person unless they already lie 48 px inside the frame (the stage's
// rectangle unless following the centre). True when a flight started.
bool fly_to_focus(MapCamera& camera, const MapLayout& layout, const std::optional<std::string>& focus,
                  bool follow_centre, tk::Size viewport, float time_factor, Instant now);

}  // namespace corvane::ui
