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

// The camera from before the cinema set again: the map's and the film's
// (with no flight left).
void restore_map_camera(MapScreen& map, const MapScreen::CameraBefore& before);

}  // namespace corvane::ui
