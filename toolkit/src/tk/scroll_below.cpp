/*
 * Lays content out at no less than a minimum size and, when the room offered falls short, shows it
 * through a viewport that scrolls both ways. Layout picks between the two modes and records the
 * viewport, the content size and a clamped offset in the BelowState kept in the widget tree;
 * drawing, events, operations and overlays read that state, so a layout must have run before them.
 * With scrolling off they pass everything to the content unchanged. With it on they shift the
 * content's layout by the negated offset, and the bars are worked out from the state each time
 * instead of being stored.
 */
#include "tk/scroll_below.hpp"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// Being a Scrollable lets an operation scroll this state, but that interface is vertical only:
// snap_to, scroll_to and offset deal with at.y and leave at.x alone.
struct BelowState final : Scrollable {
  bool scrolls = false;  // false: the content has all the room it asks for
  Vector at;             // how far the content is scrolled, right and down
  Size content, port;
  // Distance from the scroller's leading edge to the press; holding a value also means that a drag
  // is under way.
  std::optional<float> grab_x, grab_y;  // where on a scroller its drag started
  bool hovered_bar = false;
  // Never negative, so content smaller than the port gives a range of 0 and clamp() returns the
  // offset to 0.
  float max_x() const { return std::max(0.f, content.width - port.width); }
  float max_y() const { return std::max(0.f, content.height - port.height); }
  void clamp() {
    at.x = std::clamp(at.x, 0.f, max_x());
    at.y = std::clamp(at.y, 0.f, max_y());
  }
  void snap_to(float rel) override { at.y = std::clamp(rel, 0.f, 1.f) * max_y(); }
  void scroll_to(float y) override { at.y = y; clamp(); }
  float offset() const override { return at.y; }
};

// One axis's scroll bar: the rail beside the viewport and the scroller on it.
struct Bar {
  Rect rail, scroller;
  bool visible = false;
};

// Length and place of a scroller on a rail of `rail` px showing `port` of
// `content` px scrolled by `at`.
std::pair<float, float> scroller_span(float rail, float port, float content, float at) {
  // The scroller takes the share of the rail that the port takes of the content, but at least 16
  // px. Rail 200, port 200, content 800, at 300: length 50, travel 150, max 600, so the scroller
  // starts at 75. Callers rule out a content of 0 before the division.
  const float length = std::max(16.f, rail * port / content);
  const float travel = rail - length;
  const float max = content - port;
  return {max > 0 ? travel * at / max : 0, length};
}

Bar vertical_bar(Point origin, const BelowState& s, float w) {
  Bar out;
  if (s.content.height <= s.port.height || s.port.height <= 0) return out;
  out.visible = true;
  // The rail begins at the port's right edge and is only as high as the port, which leaves the
  // corner free when both bars show.
  out.rail = Rect(origin.x + s.port.width, origin.y, w, s.port.height);
  const auto [y, h] = scroller_span(s.port.height, s.port.height, s.content.height, s.at.y);
  out.scroller = Rect(out.rail.x, out.rail.y + y, w, h);
  return out;
}

Bar horizontal_bar(Point origin, const BelowState& s, float w) {
  Bar out;
  if (s.content.width <= s.port.width || s.port.width <= 0) return out;
  out.visible = true;
  out.rail = Rect(origin.x, origin.y + s.port.height, s.port.width, w);
  const auto [x, len] = scroller_span(s.port.width, s.port.width, s.content.width, s.at.x);
  out.scroller = Rect(out.rail.x + x, out.rail.y, len, w);
  return out;
}

// Offset along a rail of `rail` px for a scroller of `length` px whose
// leading edge is `lead` px into the rail.
float offset_for(float lead, float rail, float length, float max) {
  // The inverse of scroller_span: lead 75, rail 200, length 50, max 600 give 75 / 150 * 600 = 300.
  // A pointer beyond the rail gives a result outside 0 to max, so callers clamp afterwards.
  const float travel = rail - length;
  return travel > 0 ? lead / travel * max : 0;
}

}  // namespace

Tag ScrollBelow::tag() const { return Tag::of(typeid(BelowState)); }
std::any ScrollBelow::state() const { return BelowState{}; }

Node ScrollBelow::layout(Tree& tree, const Limits& limits) {
  auto& st = tree.get<BelowState>();
  const Size room = limits.max;
  bool across = room.width < minimum_.width, down = room.height < minimum_.height;
  // Unbounded room has no finite viewport to scroll in, so it turns scrolling off just as
  // sufficient room does. The offset is dropped too: when room runs short again the content starts
  // at its top left.
  if (std::isinf(room.width) || std::isinf(room.height) || (!across && !down)) {
    st.scrolls = false;
    st.at = {};
    Node child = content_->layout(tree.children[0], limits);
    return Node(child.size, {std::move(child)});
  }
  // A bar takes its width from the other direction, which may leave that
  // one short as well.
  for (int i = 0; i < 2; ++i) {
    // Room 405 x 300, minimum 400 x 350, bars 10: down is set from the start, and 405 - 10 = 395
    // is below 400, so across becomes true as well.
    if (down && room.width - bar_width_ < minimum_.width) across = true;
    if (across && room.height - bar_width_ < minimum_.height) down = true;
  }
  st.scrolls = true;
  // Down costs width and across costs height. The outer max keeps room narrower than a bar from
  // giving a negative port.
  st.port = {std::max(0.f, room.width - (down ? bar_width_ : 0)), std::max(0.f, room.height - (across ? bar_width_ : 0))};
  const Size given{std::max(st.port.width, minimum_.width), std::max(st.port.height, minimum_.height)};
  Node child = content_->layout(tree.children[0], Limits({0, 0}, given));
  child.position = {};
  st.content = child.size;
  // Must follow the new port and content sizes, because a grown window or shrunken content can
  // leave the old offset past the end.
  st.clamp();
  return Node(room, {std::move(child)});
}

void ScrollBelow::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c,
                       const Rect& v) const {
  const auto& st = t.get<BelowState>();
  if (!st.scrolls) {
    content_->draw(t.children[0], r, th, tc, l.child(0), c, v);
    return;
  }
  const Rect b = l.bounds();
  const Rect port(b.position(), st.port);
  const Rect clip = port.intersection(v);
  r.push_clip(clip);
  // Over a bar or the corner the content is told there is no pointer, so parts of it scrolled out
  // of view there do not react.
  const Cursor inner = c.is_over(port) ? c : Cursor::unavailable();
  content_->draw(t.children[0], r, th, tc, l.child(0).translated({-st.at.x, -st.at.y}), inner, clip);
  // The strips and bars lie outside the port and would be cut away if the clip were still in
  // force.
  r.pop_clip();
  const Status status =
      st.grab_x || st.grab_y ? Status::Pressed : st.hovered_bar ? Status::Hovered : Status::Active;
  const ScrollableStyle s = style_ ? style_(th, status) : style::scrollable(th, status);
  // The strips beside the viewport, the corner between them included.
  const Background strip = th.extended().background.base.color;
  // This strip runs the full height and so covers the corner; the next one stops at the port's
  // width.
  if (st.port.width < b.width) r.fill_quad(Rect(port.right(), b.y, b.width - st.port.width, b.height), strip);
  if (st.port.height < b.height) r.fill_quad(Rect(b.x, port.bottom(), st.port.width, b.height - st.port.height), strip);
  for (const Bar& bar : {vertical_bar(b.position(), st, bar_width_), horizontal_bar(b.position(), st, bar_width_)}) {
    if (!bar.visible) continue;
    if (s.rail_background.kind != Background::Kind::None || s.rail_border.width > 0)
      r.fill_quad(bar.rail, s.rail_background, s.rail_border);
    r.fill_quad(bar.scroller, s.scroller_color, Border{Color::transparent, 0, s.scroller_radius});
  }
}

void ScrollBelow::operate(Tree& tree, Layout l, Operation& op) {
  auto& st = tree.get<BelowState>();
  if (!st.scrolls) {
    content_->operate(tree.children[0], l.child(0), op);
    return;
  }
  const Layout content = l.child(0).translated({-st.at.x, -st.at.y});
  op.scrollable(st, nullptr, Rect(l.position(), st.port), content.bounds());
  content_->operate(tree.children[0], content, op);
}

EventStatus ScrollBelow::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& shell, const Rect& v) {
  auto& st = tree.get<BelowState>();
  if (!st.scrolls) return content_->on_event(tree.children[0], e, l.child(0), c, shell, v);
  const Rect b = l.bounds();
  const Rect port(b.position(), st.port);
  const Bar vbar = vertical_bar(b.position(), st, bar_width_);
  const Bar hbar = horizontal_bar(b.position(), st, bar_width_);
  // The offset on entry, against which moved() and the wheel branch tell whether anything changed.
  const Vector before = st.at;
  auto moved = [&] {
    if (st.at.x != before.x || st.at.y != before.y) shell.request_redraw();
  };
  // Dragging a scroller.
  if (st.grab_x || st.grab_y) {
    if (auto* m = std::get_if<event::CursorMoved>(&e)) {
      // The pointer less the grab is where the scroller's top should be, and less the rail's top
      // it is the lead: pointer 185, grab 10, rail at 100 give 75.
      if (st.grab_y)
        st.at.y = offset_for(m->position.y - *st.grab_y - vbar.rail.y, vbar.rail.height, vbar.scroller.height, st.max_y());
      if (st.grab_x)
        st.at.x = offset_for(m->position.x - *st.grab_x - hbar.rail.x, hbar.rail.width, hbar.scroller.width, st.max_x());
      st.clamp();
      moved();
      return EventStatus::Captured;
    }
    if (std::holds_alternative<event::ButtonReleased>(e)) {
      st.grab_x.reset();
      st.grab_y.reset();
      shell.request_redraw();
      return EventStatus::Captured;
    }
  }
  // Hover tracking does not capture the move, so the content still receives it below.
  if (auto* m = std::get_if<event::CursorMoved>(&e)) {
    const bool over = (vbar.visible && vbar.rail.contains(m->position)) || (hbar.visible && hbar.rail.contains(m->position));
    if (over != st.hovered_bar) {
      st.hovered_bar = over;
      shell.request_redraw();
    }
  }
  if (std::holds_alternative<event::ButtonPressed>(e)) {
    // A press on a rail off its scroller first jumps to centre the scroller
    // on the press; either way the scroller then follows the pointer.
    if (auto p = vbar.visible ? c.position_over(vbar.rail) : std::nullopt) {
      if (!vbar.scroller.contains(*p)) {
        st.at.y = offset_for(p->y - vbar.rail.y - vbar.scroller.height / 2, vbar.rail.height, vbar.scroller.height,
                             st.max_y());
        st.clamp();
      }
      // The bar is computed again because the jump may have moved the scroller. The grab is
      // measured rather than taken as half the length, since clamping near an end can keep the
      // scroller from centring on the press.
      st.grab_y = p->y - vertical_bar(b.position(), st, bar_width_).scroller.y;
      moved();
      return EventStatus::Captured;
    }
    if (auto p = hbar.visible ? c.position_over(hbar.rail) : std::nullopt) {
      if (!hbar.scroller.contains(*p)) {
        st.at.x = offset_for(p->x - hbar.rail.x - hbar.scroller.width / 2, hbar.rail.width, hbar.scroller.width,
                             st.max_x());
        st.clamp();
      }
      st.grab_x = p->x - horizontal_bar(b.position(), st, bar_width_).scroller.x;
      moved();
      return EventStatus::Captured;
    }
  }
  const Cursor inner = c.is_over(port) ? c : Cursor::unavailable();
  const Layout content = l.child(0).translated({-st.at.x, -st.at.y});
  // The content is asked before the wheel is handled, so a scrolling area inside it moves first
  // and this one takes only what is left over.
  if (content_->on_event(tree.children[0], e, content, inner, shell, port.intersection(v)) == EventStatus::Captured)
    return EventStatus::Captured;
  if (auto* w = std::get_if<event::WheelScrolled>(&e)) {
    if (!c.is_over(b)) return EventStatus::Ignored;
    const float per = w->pixels ? 1.f : 60.f;
    float dx = w->delta.x * per, dy = w->delta.y * per;
    // With content 400 wide in a port of 300 and no vertical range, a turn of -1 becomes dx = -60
    // and moves at.x from 0 to 60.
    if (dx == 0 && st.max_y() <= 0) std::swap(dx, dy);
    st.at.x -= dx;
    st.at.y -= dy;
    st.clamp();
    moved();
    // At the end of the range nothing moves and the event is reported as ignored, which leaves it
    // for an enclosing widget.
    return st.at.x != before.x || st.at.y != before.y ? EventStatus::Captured : EventStatus::Ignored;
  }
  return EventStatus::Ignored;
}

Interaction ScrollBelow::mouse_interaction(const Tree& t, Layout l, Cursor c, const Rect& v) const {
  const auto& st = t.get<BelowState>();
  if (!st.scrolls) return content_->mouse_interaction(t.children[0], l.child(0), c, v);
  // Comes before the position tests because a drag continues when the pointer leaves the bar.
  if (st.grab_x || st.grab_y) return Interaction::Grabbing;
  const Rect port(l.position(), st.port);
  if (!c.is_over(port)) return c.is_over(l.bounds()) ? Interaction::Idle : Interaction::None;
  return content_->mouse_interaction(t.children[0], l.child(0).translated({-st.at.x, -st.at.y}), c,
                                     port.intersection(v));
}

std::optional<Overlay> ScrollBelow::overlay(Tree& tree, Layout l, Size window) {
  auto& st = tree.get<BelowState>();
  const Layout content = st.scrolls ? l.child(0).translated({-st.at.x, -st.at.y}) : l.child(0);
  return content_->overlay(tree.children[0], content, window);
}

ScrollBelow scroll_below(Size minimum, Child content) { return ScrollBelow(minimum, std::move(content)); }

}  // namespace tk
