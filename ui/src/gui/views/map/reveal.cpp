/*
 * Turns a film's schedule and a film time into a share from 0 to 1 for an event or a route leg,
 * and from the events' shares derives the place groups on show. event_reveal_instant finds when an
 * event starts; event_reveal_progress divides the time since then by the beat of its month's
 * marker. The canvas overloads add the case without a film, where everything counts as revealed.
 * Nothing is kept between calls, so each query searches the run's lists again.
 */
#include "gui/views/map/reveal.hpp"

#include <algorithm>

#include "gui/views/map/order.hpp"

namespace corvane::ui {

namespace {

// Whole seconds plus nanoseconds, in 32-bit floats.
float reveal_seconds(FilmTime d) {
  const auto n = d.count();
  return static_cast<float>(n / 1'000'000'000) + static_cast<float>(n % 1'000'000'000) / 1e9f;
}

const RouteMarker* reveal_marker_of(const RouteRun& run, std::int32_t month) {
  for (const RouteMarker& m : run.markers)
    if (m.month == month) return &m;
  return nullptr;
}

}  // namespace

bool map_playing(const MapCanvas& canvas) { return canvas.run && canvas.film_time; }

std::optional<FilmTime> event_reveal_instant(const RouteRun& run, const LaidOutEvent& event) {
  const std::int32_t k = month_number(event.year, event.month);
  const RouteMarker* marker = reveal_marker_of(run, k);
  if (!marker) return std::nullopt;
  std::optional<FilmTime> first_match;
  for (const SettledLeg& s : run.settled) {
    // Positions are compared for exact equality, without tolerance: an event whose coordinates
    // differ in the last bit falls through to the flashes or the marker.
    if (s.month != k || s.to_x != event.x || s.to_y != event.y) continue;
    if (s.person == event.person_id) return s.arrival;
    if (!first_match) first_match = s.arrival;
  }
  for (const RouteLeg& leg : run.legs) {
    if (leg.month != k || leg.to_x != event.x || leg.to_y != event.y) continue;
    if (leg.person == event.person_id) return leg_arrival(leg);
    if (!first_match) first_match = leg_arrival(leg);
  }
  if (first_match) return first_match;
  for (const RouteFlash& f : run.flashes)
    if (f.month == k && f.person == event.person_id) return f.at;
  if (marker->spare) return std::nullopt;
  return marker->at;
}

float event_reveal_progress(const RouteRun& run, const LaidOutEvent& event, FilmTime t) {
  const RouteMarker* marker = reveal_marker_of(run, month_number(event.year, event.month));
  if (!marker) return 1;
  const auto start = event_reveal_instant(run, event);
  if (!start) return 1;
  if (t < *start) return 0;
  // Keeps the division below from a zero divisor: without a beat the event is whole at its
  // instant. With a beat of 2 s, a time 0.5 s after the start gives 0.25.
  if (marker->beat <= FilmTime{0}) return 1;
  return std::min(reveal_seconds(t - *start) / reveal_seconds(marker->beat), 1.0f);
}

float event_reveal_progress(const MapCanvas& canvas, const LaidOutEvent& event) {
  if (!map_playing(canvas)) return 1;
  return event_reveal_progress(*canvas.run, event, *canvas.film_time);
}

bool event_revealed(const MapCanvas& canvas, const LaidOutEvent& event) {
  return event_reveal_progress(canvas, event) >= 1;
}

std::optional<float> plan_step_progress(const std::vector<RouteLeg>& legs, std::string_view person,
                                        std::uint64_t segment, FilmTime t) {
  for (const RouteLeg& leg : legs) {
    if (leg.segment != segment || leg.person != person) continue;
    if (t < leg.start) return std::nullopt;
    if (leg.travel <= FilmTime{0}) return 1.0f;
    return std::min(reveal_seconds(t - leg.start) / reveal_seconds(leg.travel), 1.0f);
  }
  return std::nullopt;
}

std::shared_ptr<const std::vector<MapPlaceGroup>> current_place_groups(const MapCanvas& canvas) {
  if (!canvas.layout) return std::make_shared<const std::vector<MapPlaceGroup>>();
  const MapLayout& layout = *canvas.layout;
  // Without a film the returned pointer aliases the layout's: it points at the groups but keeps
  // the whole layout alive, so the caller may hold it after the canvas is gone.
  if (!map_playing(canvas))
    return std::shared_ptr<const std::vector<MapPlaceGroup>>(canvas.layout, &layout.place_groups);
  return std::make_shared<const std::vector<MapPlaceGroup>>(map_place_groups(
      layout.events, [&](std::size_t i) { return event_revealed(canvas, layout.events[i]); }));
}

}  // namespace corvane::ui
