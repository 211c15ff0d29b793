#pragma once
// Layout helpers shared by the built-in containers and custom widgets.
#include <cstddef>
#include <vector>

#include "tk/widget.hpp"

namespace tk {

enum class Axis : std::uint8_t { Horizontal, Vertical };

inline constexpr std::size_t kNoYielding = static_cast<std::size_t>(-1);

// Lays children out one after another along `axis`, sharing free space among
// fill lengths by portion. Children of a shrink length are measured in order,
// each within what the earlier ones left, except the `yielding` one (an index,
// or none): it is measured after the other shrink children, so it takes at
// most what they leave (a scrolling body above a footer that must show).
Node flex_layout(Axis axis, const Limits& limits, Length width, Length height, const Padding& padding, float spacing,
                 Alignment align_items, const std::vector<Element*>& children, std::vector<Tree>& trees,
                 std::size_t yielding = kNoYielding);

// Lays `content` out inside padding and aligns it.
Node padded_layout(const Limits& limits, Length width, Length height, float max_width, float max_height,
                   const Padding& padding, Alignment align_x, Alignment align_y, Element& content, Tree& tree);

// Aligns the nodes [begin, end) of one wrapped line across its height.
void align_line(std::vector<Node>& nodes, std::size_t begin, std::size_t end, float line_height, Alignment align);

}  // namespace tk
