#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "gui/app/messages/define.hpp"

namespace corvane::ui {

// The window sizes the settings page offers, in this order.
CV_ENUM(WindowPreset, Maximized, Landscape, Feed, Square, Portrait, Custom)

// The custom width and height: each trimmed, a decimal unsigned number (an
// optional leading "+"), 200 to 8192; none unless both pass.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_custom_window_size(std::string_view width,
                                                                                 std::string_view height);


}  // namespace corvane::ui
