#pragma once
// The map tab's own messages until the map screen has its full handler:
// showing the map, its geometry arriving (laid out at the map clock), and
// the canvas's pan, zoom and stage reports.
#include <cstdint>
#include <optional>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

std::optional<tk::Task> map_screen_arm(App& app, Message& message);

struct MapPlayback;
struct MapFilmSettings;
// The tab's playback record to change (none until the tab holds one).
MapPlayback* map_screen_playback_mut(MapScreen& map);
// The slider's month index (year × 12 + month − 1, floor division): the
// map's year and month, laid out again when they changed.
void move_map_to_month(MapScreen& map, std::int32_t index);
// The speed of an unlimited film; 0 counts as 1.
void set_map_speed(MapFilmSettings& film, std::uint8_t speed);

}  // namespace corvane::ui
