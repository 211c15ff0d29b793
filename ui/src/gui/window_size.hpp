#pragma once
// The window's size: presets for screen recordings, a custom size, the
// record of size, scale and monitor, and side panels kept narrower than
// half the window.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "config/panel_layout.hpp"
#include "gui/app/app.hpp"
#include "gui/app/handler.hpp"
#include "tk/task.hpp"

namespace corvane::ui {


// The widest a side panel may be in a window of this width.
float panel_width_cap(float window_width);
// Narrows every panel wider than the cap; true when one changed.
bool cap_panel_widths(std::vector<PanelSlot>& panels, float window_width);

// Resizes the window and, 600 ms after asking, measures it again.
tk::Task resize_then_remeasure(tk::Size logical);

// The physical size a preset asks for; none for Maximized and for a custom
// size whose texts are refused.
std::optional<std::pair<std::uint32_t, std::uint32_t>> preset_physical_size(const WindowState& window);

// The logical size for a physical one at a reported scale (a scale that is
// not a finite number above zero counts as 1).
tk::Size logical_window_size(std::uint32_t width, std::uint32_t height, float scale);

// While a vault loads: the frame that will show it made ready on a worker
// at the window's size (tk::prepare_frame), once for each size; the fonts
// it draws in are then loaded on this thread too. Nothing once it is open.
tk::Task prepare_first_frame(App& app);

HandlerOutcome handle_window_message(App& app, Message message);

}  // namespace corvane::ui
