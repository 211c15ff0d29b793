#pragma once
#include "gui/app/messages/define.hpp"

namespace corvane::ui {

// The window sizes the settings page offers, in this order.
CV_ENUM(WindowPreset, Maximized, Landscape, Feed, Square, Portrait, Custom)

}  // namespace corvane::ui
