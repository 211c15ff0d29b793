#pragma once
// The camera a canvas chose for itself while the user had not moved it
// (the tree, the network): fitted to the canvas's size, kept so that the
// first pan or zoom starts from what was shown, and so that the canvas can
// tell whether its content was larger than its view at the smallest scale
// it fits to (then the content is a surface to pan over).
#include <cstdint>
#include <memory>
#include <optional>

#include "tk/geometry.hpp"

namespace corvane::ui {

struct FittedCamera {
  std::optional<tk::Size> size;  // the canvas it was fitted to; none: not yet
  tk::Vector pan;
  float zoom = 1;
  bool wider = false;   // the content runs past the view's left or right edge
  bool taller = false;  // past its top or bottom edge
  std::uint64_t made_of = 0;  // what it was fitted to besides the size (the network's simulation step)
};

// Shared by the copies of a screen record, written by its canvas as it
// draws (GUI thread only).
using FittedCameraMemo = std::shared_ptr<FittedCamera>;

}  // namespace corvane::ui
