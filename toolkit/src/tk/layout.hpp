#pragma once
// Layout helpers shared by the built-in containers and custom widgets.
#include <vector>

#include "tk/widget.hpp"

namespace tk {

enum class Axis : std::uint8_t { Horizontal, Vertical };

// Lays children out one after another along `axis`, sharing free space among
// fill lengths by portion.
Node flex_layout(Axis axis, const Limits& limits, Length width, Length height, const Padding& padding, float spacing,
                 Alignment align_items, const std::vector<Element*>& children, std::vector<Tree>& trees);

// Lays `content` out inside padding and aligns it.
Node padded_layout(const Limits& limits, Length width, Length height, float max_width, float max_height,
                   const Padding& padding, Alignment align_x, Alignment align_y, Element& content, Tree& tree);

}  // namespace tk
