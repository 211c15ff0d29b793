/*
 * Walks two frames' op lists in step, pairing ops by index, and gathers the boxes of the pairs
 * that differ into one rectangle. Equality is settled first by content, down through paths, images
 * and nested geometries; a pair that differs is then measured twice, as the old op and as the new,
 * under the translation and clip built up by the ops before it. In the box helpers an empty
 * optional means the reach is unknown, which ends in a repaint of the whole window. From
 * draw_list_damage it means that nothing needs repainting.
 */
#include "tk/damage.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tk/text.hpp"

namespace tk {

namespace {

// Antialiasing and glyph overhang reach a little past an op's box.
constexpr float kDamageBleed = 2.0f;

// Only the fields the kind uses are compared. Floats are compared exactly here and in the helpers
// below: a needless repaint costs time, a missed one leaves stale pixels.
bool damage_same_background(const Background& a, const Background& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Background::Kind::None: return true;
    case Background::Kind::Solid: return a.color == b.color;
    case Background::Kind::Gradient:
      if (a.gradient.angle_radians != b.gradient.angle_radians || a.gradient.stops.size() != b.gradient.stops.size())
        return false;
      for (std::size_t i = 0; i < a.gradient.stops.size(); ++i)
        if (a.gradient.stops[i].offset != b.gradient.stops[i].offset || a.gradient.stops[i].color != b.gradient.stops[i].color)
          return false;
      return true;
  }
  return false;
}

bool damage_same_image(const ImageHandle& a, const ImageHandle& b) {
  const auto* x = a.data();
  const auto* y = b.data();
  if (x == y) return true;
  if (!x || !y) return false;
  // By handle alone: a file read again (changed on disk) gets a new one.
  return x->id == y->id;
}

bool damage_same_command(const Path::Command& a, const Path::Command& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        // The last branch is reached by Close alone, which has no data; a new command with fields
        // needs a branch of its own, or two different ones would pass as equal.
        if constexpr (std::is_same_v<T, Path::MoveTo> || std::is_same_v<T, Path::LineTo>) return x.p == y.p;
        else if constexpr (std::is_same_v<T, Path::QuadTo>) return x.c == y.c && x.p == y.p;
        else if constexpr (std::is_same_v<T, Path::CubicTo>) return x.c1 == y.c1 && x.c2 == y.c2 && x.p == y.p;
        else if constexpr (std::is_same_v<T, Path::Arc>)
          return x.center == y.center && x.radius == y.radius && x.start == y.start && x.end == y.end;
        else if constexpr (std::is_same_v<T, Path::Circle>) return x.center == y.center && x.radius == y.radius;
        else if constexpr (std::is_same_v<T, Path::RectangleCmd>) return x.r == y.r;
        else if constexpr (std::is_same_v<T, Path::RoundedRect>) return x.r == y.r && x.radius == y.radius;
        else return true;
      },
      a);
}

bool damage_same_path(const Path& a, const Path& b) {
  const auto& x = a.commands();
  const auto& y = b.commands();
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!damage_same_command(x[i], y[i])) return false;
  return true;
}

bool damage_same_text(const TextPrimitive& a, const TextPrimitive& b) {
  // Lists every field of TextPrimitive. A field added there has to be added here too, or a change
  // to it alone would leave the old text on screen.
  return a.content == b.content && a.bounds == b.bounds && a.anchor == b.anchor && a.anchored == b.anchored &&
         a.size == b.size && a.line_height == b.line_height && a.font == b.font && a.color == b.color &&
         a.align_x == b.align_x && a.align_y == b.align_y && a.wrapping == b.wrapping;
}

bool damage_same_list(const DrawList& a, const DrawList& b) {
  // The same list needs no walk. Otherwise same_draw_op and this function call each other as deep
  // as geometries are nested, and the layer size counts as content as well.
  if (&a == &b) return true;
  if (a.layer != b.layer || a.ops().size() != b.ops().size()) return false;
  for (std::size_t i = 0; i < a.ops().size(); ++i)
    if (!same_draw_op(a.ops()[i], b.ops()[i])) return false;
  return true;
}

Rect damage_union(const Rect& a, const Rect& b) {
  // An empty side is dropped, so an empty starting box does not stretch the union to its own
  // position. Otherwise {10, 10, 20, 5} and {25, 12, 10, 10} reach right 35 and bottom 22, giving
  // {10, 10, 25, 12}.
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  const float l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

Rect damage_grow(const Rect& r, float d) { return {r.x - d, r.y - d, r.width + 2 * d, r.height + 2 * d}; }

bool damage_finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// Where a text op's glyphs can land: its lines measured as the painter lays them out.
Rect damage_text_box(const TextPrimitive& t) {
  const float max_w = t.anchored ? kInfinity : t.bounds.width;
  const Size m = measure_paragraph(t.content, t.font, t.size, t.line_height, max_w, t.wrapping);
  float x = t.bounds.x, y = t.bounds.y;
  float box_w = std::isinf(t.bounds.width) ? m.width : t.bounds.width;
  if (t.anchored) {
    // The anchor is the aligned point, so the left edge follows from the measured width: with the
    // anchor at x = 100 and text 40 wide, Start gives 100, Center 80 and End 60.
    x = t.anchor.x - (t.align_x == Alignment::Center ? m.width / 2 : t.align_x == Alignment::End ? m.width : 0);
    y = t.anchor.y - (t.align_y == Alignment::Center ? m.height / 2 : t.align_y == Alignment::End ? m.height : 0);
    box_w = m.width;
  } else if (!std::isinf(t.bounds.height)) {
    y += t.align_y == Alignment::Center ? (t.bounds.height - m.height) / 2
         : t.align_y == Alignment::End  ? t.bounds.height - m.height
                                        : 0;
  }
  // Text wider than its box may overflow on either side, depending on alignment, so both are
  // covered. With x = 50, a box of 30 and text of 40, left is 40 and right is 90.
  const float left = std::min(x, x + box_w - m.width);
  const float right = std::max(x + box_w, x + m.width);
  return damage_grow({left, y, right - left, m.height}, t.size / 2);
}

Rect damage_path_box(const Path& path) {
  float l = kInfinity, t = kInfinity, r = -kInfinity, b = -kInfinity;
  auto add = [&](Point p, float reach = 0) {
    l = std::min(l, p.x - reach);
    t = std::min(t, p.y - reach);
    r = std::max(r, p.x + reach);
    b = std::max(b, p.y + reach);
  };
  for (const auto& c : path.commands())
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          // Curves are bounded by their control points, which enclose a Bézier curve, and an arc
          // by its full circle. Both may overshoot the ink, which only widens the repaint.
          if constexpr (std::is_same_v<T, Path::MoveTo> || std::is_same_v<T, Path::LineTo>) add(x.p);
          else if constexpr (std::is_same_v<T, Path::QuadTo>) { add(x.c); add(x.p); }
          else if constexpr (std::is_same_v<T, Path::CubicTo>) { add(x.c1); add(x.c2); add(x.p); }
          else if constexpr (std::is_same_v<T, Path::Arc> || std::is_same_v<T, Path::Circle>) add(x.center, x.radius);
          else if constexpr (std::is_same_v<T, Path::RectangleCmd> || std::is_same_v<T, Path::RoundedRect>) {
            add(x.r.position());
            add({x.r.right(), x.r.bottom()});
          }
        },
        c);
  if (l > r || t > b) return {};
  return {l, t, r - l, b - t};
}

// The painter's state the ops run under: what has been translated and
// clipped, and whether anything but a translation is in effect.
struct DamageState {
  // The sum of the translations so far. Inside a geometry it starts at that op's own translation,
  // and the outer offset is added to the finished box.
  Vector offset;
  // Kept with the offset already applied, so a later Translate moves the ops but not the clip.
  // Empty means unclipped.
  std::optional<Rect> clip;
  // Set by a real scale or rotation and cleared only by a pop that restores an earlier state.
  // While it is set, damage_op_box bounds nothing.
  bool exotic = false;
};

// An op's reach under `state`, in window units; none when it cannot be
// bounded.
std::optional<Rect> damage_op_box(const DrawOp& op, const DamageState& state, Size size);

std::optional<Rect> damage_list_box(const DrawList& list, DamageState state, Size size) {
  // Geometry with a layer is taken to cover that whole size, so its ops are not walked.
  if (list.layer) return Rect(0, 0, list.layer->width, list.layer->height).translated(state.offset);
  std::vector<DamageState> stack;
  Rect box;
  for (const DrawOp& op : list.ops()) {
    if (std::holds_alternative<op::PushTransform>(op) || std::holds_alternative<op::PushClip>(op)) {
      // Clips and transforms share one stack, and each entry is the full state, so a pop also
      // undoes translations made since its push. Pushes and pops must therefore nest properly.
      stack.push_back(state);
      if (const auto* c = std::get_if<op::PushClip>(&op)) {
        const Rect r = c->bounds.translated(state.offset);
        state.clip = state.clip ? state.clip->intersection(r) : r;
      }
      continue;
    }
    if (std::holds_alternative<op::PopTransform>(op) || std::holds_alternative<op::PopClip>(op)) {
      if (!stack.empty()) {
        state = stack.back();
        stack.pop_back();
      }
      continue;
    }
    if (const auto* t = std::get_if<op::Translate>(&op)) {
      state.offset = {state.offset.x + t->v.x, state.offset.y + t->v.y};
      continue;
    }
    if (const auto* s = std::get_if<op::Scale>(&op)) {
      if (s->x != 1 || s->y != 1) state.exotic = true;
      continue;
    }
    if (const auto* r = std::get_if<op::Rotate>(&op)) {
      if (r->radians != 0) state.exotic = true;
      continue;
    }
    const std::optional<Rect> b = damage_op_box(op, state, size);
    if (!b) return std::nullopt;
    box = damage_union(box, *b);
  }
  return box;
}

std::optional<Rect> damage_op_box(const DrawOp& op, const DamageState& state, Size size) {
  if (state.exotic) return std::nullopt;
  std::optional<Rect> box = std::visit(
      [&](const auto& x) -> std::optional<Rect> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, op::Quad>) {
          Rect r = damage_grow(x.bounds, x.border.width);
          // A visible shadow is the bounds moved by its offset and widened by twice the blur plus
          // 1, so a blur of 8 adds 17 on each side.
          if (x.shadow.color.a > 0)
            r = damage_union(r, damage_grow(x.bounds.translated(x.shadow.offset), 2 * x.shadow.blur + 1));
          return r;
        } else if constexpr (std::is_same_v<T, op::Text>) {
          Rect r = damage_text_box(x.text);
          if (damage_finite(x.clip)) r = r.intersection(x.clip);
          return r;
        } else if constexpr (std::is_same_v<T, op::Image> || std::is_same_v<T, op::Svg>) {
          return x.bounds;
        } else if constexpr (std::is_same_v<T, op::FillPath>) {
          return damage_path_box(x.path);
        } else if constexpr (std::is_same_v<T, op::StrokePath>) {
          return damage_grow(damage_path_box(x.path), 2 * x.stroke.width);
        } else if constexpr (std::is_same_v<T, op::DrawGeometry>) {
          if (!x.geometry) return Rect{};
          // Starts from a fresh state, since the outer offset and clip are applied to the returned
          // box further down; carrying the offset in as well would add it twice. The box spans the
          // whole geometry, even when only one op inside it changed.
          DamageState inner;
          inner.offset = x.translation;
          std::optional<Rect> r = damage_list_box(*x.geometry, inner, size);
          if (r && damage_finite(x.clip)) r = r->intersection(x.clip);
          return r;
        } else {
          return Rect{};
        }
      },
      op);
  if (!box) return std::nullopt;
  // The bleed is added before the clip is applied, because nothing painted can leave the clip;
  // growing afterwards would repaint pixels that cannot change.
  Rect r = damage_grow(box->translated(state.offset), kDamageBleed);
  if (!damage_finite(r)) return std::nullopt;
  if (state.clip) r = r.intersection(*state.clip);
  return r;
}

}  // namespace

bool same_draw_op(const DrawOp& a, const DrawOp& b) {
  if (a.index() != b.index()) return false;
  // As with text, a field missing from its branch would let a change go unpainted. Pops and
  // PushTransform carry no data and fall to the last branch.
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, op::Quad>)
          return x.bounds == y.bounds && damage_same_background(x.background, y.background) &&
                 x.border.color == y.border.color && x.border.width == y.border.width &&
                 x.border.radius == y.border.radius && x.shadow.color == y.shadow.color &&
                 x.shadow.offset == y.shadow.offset && x.shadow.blur == y.shadow.blur;
        else if constexpr (std::is_same_v<T, op::Text>) return x.clip == y.clip && damage_same_text(x.text, y.text);
        else if constexpr (std::is_same_v<T, op::Image>)
          return x.bounds == y.bounds && x.radius == y.radius && x.opacity == y.opacity &&
                 damage_same_image(x.handle, y.handle);
        else if constexpr (std::is_same_v<T, op::Svg>)
          return x.bounds == y.bounds && x.tint == y.tint && x.opacity == y.opacity &&
                 (x.handle.data() == y.handle.data() || x.handle.id() == y.handle.id());
        else if constexpr (std::is_same_v<T, op::PushClip>) return x.bounds == y.bounds;
        else if constexpr (std::is_same_v<T, op::Translate>) return x.v == y.v;
        else if constexpr (std::is_same_v<T, op::Rotate>) return x.radians == y.radians;
        else if constexpr (std::is_same_v<T, op::Scale>) return x.x == y.x && x.y == y.y;
        else if constexpr (std::is_same_v<T, op::FillPath>)
          return x.fill.rule == y.fill.rule && damage_same_background(x.fill.style, y.fill.style) &&
                 damage_same_path(x.path, y.path);
        else if constexpr (std::is_same_v<T, op::StrokePath>)
          return x.stroke.color == y.stroke.color && x.stroke.width == y.stroke.width && x.stroke.cap == y.stroke.cap &&
                 x.stroke.join == y.stroke.join && x.stroke.dash == y.stroke.dash &&
                 x.stroke.dash_offset == y.stroke.dash_offset && damage_same_path(x.path, y.path);
        else if constexpr (std::is_same_v<T, op::DrawGeometry>)
          return x.translation == y.translation && x.clip == y.clip &&
                 (x.geometry == y.geometry || (x.geometry && y.geometry && damage_same_list(*x.geometry, *y.geometry)));
        else return true;
      },
      a);
}

std::optional<Rect> draw_list_damage(const DrawList& before, const DrawList& after, Size size) {
  const Rect whole(0, 0, size.width, size.height);
  // Ops are paired by index, which means nothing once one is added or removed, so a differing
  // count gives up at once.
  if (before.ops().size() != after.ops().size()) return whole;
  std::vector<DamageState> stack;
  DamageState state;
  Rect damage;
  bool any = false;
  for (std::size_t i = 0; i < after.ops().size(); ++i) {
    const DrawOp& a = before.ops()[i];
    const DrawOp& b = after.ops()[i];
    if (!same_draw_op(a, b)) {
      // A changed clip or transform moves whatever follows it.
      if (a.index() != b.index() || std::holds_alternative<op::PushClip>(b) || std::holds_alternative<op::Translate>(b) ||
          std::holds_alternative<op::Scale>(b) || std::holds_alternative<op::Rotate>(b))
        return whole;
      // Both places need repainting: the new op's, and the old one's to wipe what it left. A caret
      // 1 wide moving from x = 10 to x = 18 gives a box from 10 to 19, plus the bleed on each
      // side.
      const std::optional<Rect> x = damage_op_box(a, state, size);
      const std::optional<Rect> y = damage_op_box(b, state, size);
      // Reached only for pairs that differ, so unchanged ops under a rotation do not force a full
      // repaint.
      if (!x || !y) return whole;
      damage = damage_union(damage, damage_union(*x, *y));
      any = true;
    }
    // Both lists are alike up to here, so one state serves both.
    if (std::holds_alternative<op::PushTransform>(b) || std::holds_alternative<op::PushClip>(b)) {
      // Follows the same state rules as damage_list_box, so a change to one walk has to be made in
      // the other.
      stack.push_back(state);
      if (const auto* c = std::get_if<op::PushClip>(&b)) {
        const Rect r = c->bounds.translated(state.offset);
        state.clip = state.clip ? state.clip->intersection(r) : r;
      }
    } else if (std::holds_alternative<op::PopTransform>(b) || std::holds_alternative<op::PopClip>(b)) {
      if (!stack.empty()) {
        state = stack.back();
        stack.pop_back();
      }
    } else if (const auto* t = std::get_if<op::Translate>(&b)) {
      state.offset = {state.offset.x + t->v.x, state.offset.y + t->v.y};
    } else if (const auto* s = std::get_if<op::Scale>(&b)) {
      if (s->x != 1 || s->y != 1) state.exotic = true;
    } else if (const auto* r = std::get_if<op::Rotate>(&b)) {
      if (r->radians != 0) state.exotic = true;
    }
  }
  if (!any) return std::nullopt;
  // Changes that lie wholly outside the window, or are clipped away, need no repaint either.
  const Rect cut = damage.intersection(whole);
  if (cut.width <= 0 || cut.height <= 0) return std::nullopt;
  return cut;
}

}  // namespace tk
