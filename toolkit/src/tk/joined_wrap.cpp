/*
 * Places children left to right and breaks the line when the next one would pass the inner width,
 * dropping a joiner that cannot stay on the line with its right-hand neighbour. The dropped
 * joiner's zero size is the only record of that decision. Drawing and operating read it back from
 * the layout to skip the child, so they rely on layout having run first.
 */
#include "tk/joined_wrap.hpp"

#include <algorithm>

#include "tk/layout.hpp"

namespace tk {

Node JoinedWrap::layout(Tree& tree, const Limits& limits) {
  Limits inner = limits.width(width_).shrink(padding_);
  const float max_w = inner.max.width;
  const std::size_t n = children_.size();
  std::vector<Node> nodes(n);
  for (std::size_t i = 0; i < n; ++i)
    nodes[i] = children_[i]->layout(tree.children[i], Limits({0, 0}, {max_w, inner.max.height}));
  float x = 0, y = 0, line_h = 0, used_w = 0;
  std::size_t line_start = 0;
  bool line_empty = true;
  auto finish_line = [&](std::size_t end) { align_line(nodes, line_start, end, line_h, align_); };
  auto place = [&](std::size_t i) {
    nodes[i].position = {padding_.left + x, padding_.top + y};
    x += nodes[i].size.width;
    used_w = std::max(used_w, x);
    x += spacing_;
    line_h = std::max(line_h, nodes[i].size.height);
    line_empty = false;
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (joiner(i)) {
      // Between the child before it and the one after it, on one line.
      const bool next = i + 1 < n && !joiner(i + 1);
      // x already holds the gap after the child before. With x 60, joiner 5, spacing 5, next child
      // 30 and max_w 100 the sum is exactly 100 and fits; that child then starts at 70 and stays
      // here too.
      const bool fits = !line_empty && next &&
                        x + nodes[i].size.width + spacing_ + nodes[i + 1].size.width <= max_w;
      if (!fits) {
        // The node keeps its place because nodes match children by index; x and line_h stay as
        // they were, so no gap is left.
        nodes[i] = Node(Size{0, 0});
        nodes[i].position = {padding_.left + x, padding_.top + y};
        continue;
      }
      place(i);
      continue;
    }
    // A child wider than max_w on an empty line is placed anyway, overflowing instead of leaving a
    // blank line.
    if (!line_empty && x + nodes[i].size.width > max_w) {
      finish_line(i);
      y += line_h + line_spacing_;
      x = 0;
      line_h = 0;
      line_start = i;
      line_empty = true;
    }
    place(i);
  }
  finish_line(n);
  Size intrinsic{used_w + padding_.horizontal(), (line_empty && y == 0 ? 0 : y + line_h) + padding_.vertical()};
  return Node(limits.width(width_).resolve(width_, Length::shrink(), intrinsic), std::move(nodes));
}

void JoinedWrap::draw(const Tree& tree, Renderer& r, const Theme& theme, Color tc, Layout layout, Cursor cursor,
                      const Rect& viewport) const {
  for (std::size_t i = 0; i < children_.size() && i < tree.children.size() && i < layout.child_count(); ++i) {
    const Layout child = layout.child(i);
    if (left_out(i, child) || !child.bounds().intersects(viewport)) continue;
    children_[i]->draw(tree.children[i], r, theme, tc, child, cursor, viewport);
  }
}

void JoinedWrap::operate(Tree& tree, Layout layout, Operation& operation) {
  for (std::size_t i = 0; i < children_.size() && i < tree.children.size() && i < layout.child_count(); ++i) {
    const Layout child = layout.child(i);
    if (left_out(i, child)) continue;
    children_[i]->operate(tree.children[i], child, operation);
  }
}

}  // namespace tk
