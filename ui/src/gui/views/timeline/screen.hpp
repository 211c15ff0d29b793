#pragma once
// The timeline screen: back and forward, the title (the focus person's name
// or "Timeline"), the span and count, − and + zoom steps over the canvas;
// "timeline.empty" without lanes, the computing notice before a layout.
#include "gui/app/screens/timeline.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

struct TimelineScreenFlags {
  bool back = false;
  bool forward = false;
};

tk::Element timeline_screen_view(const TimelineScreen& screen, TimelineScreenFlags flags);

}  // namespace corvane::ui
