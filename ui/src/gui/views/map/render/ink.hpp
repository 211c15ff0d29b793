#pragma once
// Whether a kept canvas layer draws anything at all: a layer of transforms
// and clips only would still be rastered and laid over the whole canvas in
// every frame, for no pixel.
#include "tk/canvas.hpp"

namespace corvane::ui {

// False for a missing geometry and for one holding only transforms and
// clips; nested geometry counts as drawing.
bool map_layer_has_ink(const tk::Geometry& geometry);

}  // namespace corvane::ui
