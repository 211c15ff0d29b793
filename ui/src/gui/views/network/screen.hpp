#pragma once
// The network screen: back and forward, the title, hint and counts over
// the canvas, or the notice for a focus person who is gone.
#include "gui/app/screens/graph.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

struct NetworkScreenFlags {
  bool back = false;
  bool forward = false;
  bool dim_dead_ends = true;
};

tk::Element network_screen_view(const GraphScreen& screen, NetworkScreenFlags flags);

}  // namespace corvane::ui
