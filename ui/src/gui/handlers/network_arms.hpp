#pragma once
// The views handler's arms of the relationship network: opening it, the
// tick that adopts each step run off the GUI thread and starts the next,
// drags, the highlight, the switches, the depth and the forces (saved).
#include <optional>

#include "gui/app/message.hpp"
#include "gui/views/network/records.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The arm's task when `message` is one of these variants; none otherwise.
std::optional<tk::Task> network_arm(App& app, Message& message);

// On the network in front: the switches (depth clamped to 1 … 8), the
// graph built again around its focus and laid out anew.
void rebuild_network_view_for_focus(App& app, const NetworkOptions& options);
// The App's forces into the network in front (reheated), the tick
// restarted, the forces saved in the settings (also without a network).
void apply_graph_forces(App& app);

// Escape's sixth step: the network in front loses its highlight. True when
// there was one.
bool clear_network_highlight_on_escape(App& app);

}  // namespace corvane::ui
