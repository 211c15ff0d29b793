/*
 * Turns size limits and length settings into final sizes and child positions for boxes. The
 * narrowing methods work on copies of the limits, and resolve then picks one size from them and
 * the content's own size. flex_layout and padded_layout narrow the limits, lay the children out
 * within them, and place the resulting nodes relative to their container's corner. A child's
 * position depends on sizes found earlier, so measuring has to finish before placing.
 */
#include "tk/layout.hpp"

namespace tk {

Limits Limits::width(Length l) const {
  Limits r = *this;
  if (l.kind == Length::Kind::Fixed) {
    // The upper bound is raised to the minimum because std::clamp is undefined when its bounds
    // cross. With limits 50 to 200, a fixed 300 becomes 200 and a fixed 20 becomes 50.
    float w = std::clamp(l.value, min.width, std::max(min.width, max.width));
    r.min.width = r.max.width = w;
  }
  return r;
}
Limits Limits::height(Length l) const {
  Limits r = *this;
  if (l.kind == Length::Kind::Fixed) {
    float h = std::clamp(l.value, min.height, std::max(min.height, max.height));
    r.min.height = r.max.height = h;
  }
  return r;
}
Limits Limits::max_width(float w) const {
  Limits r = *this;
  // The minimum wins over the cap: with a minimum of 100, a cap of 80 gives 100, so the range
  // never inverts here.
  r.max.width = std::max(r.min.width, std::min(r.max.width, w));
  return r;
}
Limits Limits::max_height(float h) const {
  Limits r = *this;
  r.max.height = std::max(r.min.height, std::min(r.max.height, h));
  return r;
}
Limits Limits::shrink(const Padding& p) const {
  Limits r = *this;
  // Padding larger than the space gives zero, not a negative size; an infinite maximum stays
  // infinite.
  r.min.width = std::max(0.f, min.width - p.horizontal());
  r.min.height = std::max(0.f, min.height - p.vertical());
  r.max.width = std::max(0.f, max.width - p.horizontal());
  r.max.height = std::max(0.f, max.height - p.vertical());
  return r;
}

namespace {
float resolve_axis(Length l, float mn, float mx, float intrinsic) {
  switch (l.kind) {
    case Length::Kind::Fill:
    case Length::Kind::FillPortion:
      // Filling an unbounded axis has no finite answer, so the content's own size is used, raised
      // to the minimum.
      return std::isinf(mx) ? std::max(mn, intrinsic) : mx;
    case Length::Kind::Fixed:
      return std::clamp(l.value, mn, std::max(mn, mx));
    case Length::Kind::Shrink:
      break;
  }
  return std::clamp(intrinsic, mn, std::max(mn, mx));
}

float align_offset(Alignment a, float space, float size) {
  switch (a) {
    case Alignment::Start: return 0;
    case Alignment::Center: return (space - size) / 2;
    // Negative when the item is larger than its space, so it overhangs at the start.
    case Alignment::End: return space - size;
  }
  return 0;
}
}  // namespace

Size Limits::resolve(Length w, Length h, Size intrinsic) const {
  return {resolve_axis(w, min.width, max.width, intrinsic.width),
          resolve_axis(h, min.height, max.height, intrinsic.height)};
}

// Adds to the current position, so set that first and align once; a second call would shift the
// node again.
Node& Node::align(Alignment h, Alignment v, Size space) {
  position.x += align_offset(h, space.width, size.width);
  position.y += align_offset(v, space.height, size.height);
  return *this;
}

// Children are measured, then fill shares are handed out, then cross sizes are evened out, and
// only then are positions set. trees must hold an entry for each child, at the same index.
Node flex_layout(Axis axis, const Limits& outer, Length width, Length height, const Padding& padding, float spacing,
                 Alignment align_items, const std::vector<Element*>& children, std::vector<Tree>& trees,
                 std::size_t yielding) {
  const bool horiz = axis == Axis::Horizontal;
  auto main_of = [&](Size s) { return horiz ? s.width : s.height; };
  auto cross_of = [&](Size s) { return horiz ? s.height : s.width; };
  auto make = [&](float main, float cross) { return horiz ? Size{main, cross} : Size{cross, main}; };
  auto main_len = [&](Widget& w) { return horiz ? w.width_hint() : w.height_hint(); };
  auto cross_len = [&](Widget& w) { return horiz ? w.height_hint() : w.width_hint(); };

  Limits limits = outer.width(width).height(height).shrink(padding);
  const std::size_t n = children.size();
  // n is unsigned, so n - 1 would wrap round for an empty list.
  const float total_spacing = n > 1 ? spacing * float(n - 1) : 0;
  const float max_cross = cross_of(limits.max);
  const Length own_cross = horiz ? height : width;
  // A container that fills (or is fixed) across offers children its whole cross size.
  const bool cross_is_given = own_cross.kind != Length::Kind::Shrink && !std::isinf(max_cross);
  float available = main_of(limits.max) - total_spacing;
  float cross = cross_is_given ? max_cross : cross_of(limits.min);
  float fill_sum = 0;
  std::vector<Node> nodes(n);

  auto measure = [&](std::size_t i) {
    Widget& w = children[i]->widget();
    float factor = main_len(w).fill_factor();
    // On a bounded main axis a fill child only registers its portion here and is laid out later.
    // On an unbounded one there is no free space to share, so it is measured like a shrink child.
    if (factor > 0 && !std::isinf(main_of(limits.max))) { fill_sum += factor; return; }
    Limits cl(Size{0, 0}, make(std::max(0.f, available), max_cross));
    nodes[i] = w.layout(trees[i], cl);
    available -= main_of(nodes[i].size);
    // A child that fills across has no say in a cross size still being worked out from its
    // siblings.
    if (!cross_len(w).is_fill() || cross_is_given) cross = std::max(cross, cross_of(nodes[i].size));
  };
  for (std::size_t i = 0; i < n; ++i)
    if (i != yielding) measure(i);
  // kNoYielding is the largest size_t, so it fails this test and nothing is measured twice.
  if (yielding < n) measure(yielding);
  if (fill_sum > 0) {
    float remaining = std::max(0.f, available);
    for (std::size_t i = 0; i < n; ++i) {
      Widget& w = children[i]->widget();
      float factor = main_len(w).fill_factor();
      if (factor <= 0) continue;
      // Shares are cut to whole units and the rest stays unused: 100 left among three equal
      // portions gives 33 each, with 1 over.
      float share = std::floor(remaining * factor / fill_sum);
      Limits cl(make(share, 0), make(share, max_cross));
      nodes[i] = w.layout(trees[i], cl);
      if (!cross_len(w).is_fill() || cross_is_given) cross = std::max(cross, cross_of(nodes[i].size));
    }
  }
  // Children that fill across take the final cross size.
  for (std::size_t i = 0; i < n; ++i) {
    Widget& w = children[i]->widget();
    if (!cross_len(w).is_fill() || cross_of(nodes[i].size) == cross) continue;
    float main = main_of(nodes[i].size);
    Limits cl(make(main_len(w).is_fill() ? main : 0, cross), make(main_len(w).is_fill() ? main : std::max(0.f, main_of(limits.max)), cross));
    // This second layout can change the child's main size, so positions are computed after it.
    nodes[i] = w.layout(trees[i], cl);
  }
  float pos = horiz ? padding.left : padding.top;
  float cross_start = horiz ? padding.top : padding.left;
  for (std::size_t i = 0; i < n; ++i) {
    float c = cross_start + align_offset(align_items, cross, cross_of(nodes[i].size));
    nodes[i].position = horiz ? Point{pos, c} : Point{c, pos};
    pos += main_of(nodes[i].size) + spacing;
  }
  // The loop adds spacing after the last child too, which is taken off here. Children of 30 and 40
  // with spacing 5 and padding 10 give pos 90, then 90 - 5 + 10 = 95.
  float used_main = pos - (n > 0 ? spacing : 0) + (horiz ? padding.right : padding.bottom);
  Size intrinsic = make(used_main, cross + (horiz ? padding.vertical() : padding.horizontal()));
  Size size = outer.width(width).height(height).resolve(width, height, intrinsic);
  return Node(size, std::move(nodes));
}

Node padded_layout(const Limits& outer, Length width, Length height, float max_width, float max_height,
                   const Padding& padding, Alignment align_x, Alignment align_y, Element& content, Tree& tree) {
  Limits limits = outer.loose().max_width(max_width).max_height(max_height).width(width).height(height);
  // Loosened again because a fixed width or height has just set minimum and maximum equal, which
  // would force the content to fill the box instead of being aligned in it.
  Limits inner = limits.shrink(padding).loose();
  Widget& w = content.widget();
  Node child = w.layout(tree, inner);
  Size intrinsic = child.size.expand(padding.horizontal(), padding.vertical());
  // Built from outer without loosening, so the box still honours the minimum its parent asked for.
  Limits own = outer.max_width(max_width).max_height(max_height).width(width).height(height);
  Size size = own.resolve(width, height, intrinsic);
  child.position = {padding.left, padding.top};
  child.align(align_x, align_y, Size{std::max(0.f, size.width - padding.horizontal()),
                                     std::max(0.f, size.height - padding.vertical())});
  return Node(size, {std::move(child)});
}

// Offsets are added to y, so the line's nodes must already be placed, and each line aligned once.
// Centring a node 12 high in a line of 20 moves it down by 4.
void align_line(std::vector<Node>& nodes, std::size_t begin, std::size_t end, float line_height, Alignment align) {
  for (std::size_t k = begin; k < end; ++k) {
    const float off = align == Alignment::Center ? (line_height - nodes[k].size.height) / 2
                      : align == Alignment::End  ? line_height - nodes[k].size.height
                                                 : 0;
    nodes[k].position.y += off;
  }
}

}  // namespace tk
