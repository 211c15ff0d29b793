/*
 * Scrolls content of any height vertically behind a viewport, by wheel, by scroller and through
 * operations. Layout measures the content, stores both heights in ScrollState and clamps the
 * offset; until it has run the range is 0. From that state bars_for derives the rail and scroller
 * anew for each use. Drawing, events, operations and overlays shift the content's layout up by the
 * same offset, so that what is hit matches what is seen.
 */
#include "tk/scrollable.hpp"

namespace tk {

namespace {
struct ScrollState final : Scrollable {
  float offset_y = 0;
  float content_height = 0, viewport_height = 0;
  std::optional<float> grab;  // where on the scroller the drag started
  bool hovered_bar = false;
  float max_offset() const { return std::max(0.f, content_height - viewport_height); }
  void clamp() { offset_y = std::clamp(offset_y, 0.f, max_offset()); }
  void snap_to(float rel) override { offset_y = std::clamp(rel, 0.f, 1.f) * max_offset(); }
  void scroll_to(float y) override { offset_y = y; clamp(); }
  float offset() const override { return offset_y; }
};

struct Bars {
  Rect rail, scroller;
  bool visible = false;
};

// The rail lies inside the bounds, over the content's right edge. Bounds 300 high, content 1200,
// offset 300: the scroller is 300 * 300 / 1200 = 75 high, travel is 225, the range 900, so it sits
// 75 below the top.
Bars bars_for(const Rect& b, const ScrollState& s, float bar_w, float scroller_w) {
  Bars out;
  if (s.content_height <= s.viewport_height || b.height <= 0) return out;
  out.visible = true;
  out.rail = Rect(b.right() - bar_w, b.y, bar_w, b.height);
  float h = std::max(16.f, b.height * b.height / s.content_height);
  float travel = b.height - h;
  float y = b.y + (s.max_offset() > 0 ? travel * s.offset_y / s.max_offset() : 0);
  out.scroller = Rect(b.right() - bar_w + (bar_w - scroller_w) / 2, y, scroller_w, h);
  return out;
}
}  // namespace

Tag ScrollArea::tag() const { return Tag::of(typeid(ScrollState)); }
std::any ScrollArea::state() const { return ScrollState{}; }

Node ScrollArea::layout(Tree& tree, const Limits& limits) {
  Limits own = limits.width(width_).height(height_);
  Widget& w = content_.widget();
  float cw = own.max.width;
  // Content that fills is held to the full width when that is finite, while other content may be
  // narrower. The height is left open so that the child reports all it needs.
  Limits inner({w.width_hint().is_fill() && !std::isinf(cw) ? cw : 0, 0}, {cw, kInfinity});
  Node child = w.layout(tree.children[0], inner);
  Size size = own.resolve(width_, height_, child.size);
  auto& st = tree.get<ScrollState>();
  st.content_height = child.size.height;
  st.viewport_height = size.height;
  // Shorter content or a taller viewport may have put the kept offset out of range.
  st.clamp();
  return Node(size, {std::move(child)});
}

void ScrollArea::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c,
                      const Rect& v) const {
  const auto& st = t.get<ScrollState>();
  Rect b = l.bounds();
  Rect clip = b.intersection(v);
  Status status = st.grab ? Status::Pressed : st.hovered_bar ? Status::Hovered : Status::Active;
  ScrollableStyle s = style_ ? style_(th, status) : style::scrollable(th, status);
  if (s.container.kind != Background::Kind::None) r.fill_quad(b, s.container);
  r.push_clip(clip);
  Layout content = l.child(0).translated({0, -st.offset_y});
  Cursor inner = c.is_over(b) ? c : Cursor::unavailable();
  content_->draw(t.children[0], r, th, tc, content, inner, clip);
  r.pop_clip();
  Bars bars = bars_for(b, st, bar_width_, scroller_width_);
  if (bars.visible) {
    if (s.rail_background.kind != Background::Kind::None || s.rail_border.width > 0)
      r.fill_quad(bars.rail, s.rail_background, s.rail_border);
    r.fill_quad(bars.scroller, s.scroller_color, Border{Color::transparent, 0, s.scroller_radius});
  }
}

void ScrollArea::operate(Tree& tree, Layout l, Operation& op) {
  auto& st = tree.get<ScrollState>();
  Rect b = l.bounds();
  Layout content = l.child(0).translated({0, -st.offset_y});
  // The operation gets the live state and can scroll it. The content is visited between this call
  // and scrollable_end(), so the two must stay paired around it.
  op.scrollable(st, id(), b, content.bounds());
  content_->operate(tree.children[0], content, op);
  op.scrollable_end();
}

EventStatus ScrollArea::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& shell, const Rect& v) {
  auto& st = tree.get<ScrollState>();
  Rect b = l.bounds();
  Bars bars = bars_for(b, st, bar_width_, scroller_width_);
  const float before = st.offset_y;
  // Compares with the offset on entry, so dragging against an end of the range sends no message.
  auto publish_scroll = [&] {
    if (st.offset_y != before) {
      if (on_scroll_) shell.publish(on_scroll_(st.offset_y));
      shell.request_redraw();
    }
  };
  // Dragging the scroller.
  if (st.grab) {
    if (auto* m = std::get_if<event::CursorMoved>(&e)) {
      float travel = b.height - bars.scroller.height;
      // The inverse of bars_for: a scroller top 75 below the bounds gives 75 / 225 * 900 = 300.
      // Without travel there is nothing to divide by and the offset stays.
      if (travel > 0) st.scroll_to((m->position.y - *st.grab - b.y) / travel * st.max_offset());
      publish_scroll();
      return EventStatus::Captured;
    }
    if (std::holds_alternative<event::ButtonReleased>(e)) { st.grab.reset(); shell.request_redraw(); return EventStatus::Captured; }
  }
  if (auto* m = std::get_if<event::CursorMoved>(&e)) {
    bool over = bars.visible && bars.rail.contains(m->position);
    if (over != st.hovered_bar) { st.hovered_bar = over; shell.request_redraw(); }
  }
  if (bars.visible && std::holds_alternative<event::ButtonPressed>(e)) {
    if (auto p = c.position_over(bars.rail)) {
      if (!bars.scroller.contains(*p)) {
        // A press on the rail jumps so that the scroller centres on the press.
        float travel = b.height - bars.scroller.height;
        if (travel > 0) st.scroll_to((p->y - b.y - bars.scroller.height / 2) / travel * st.max_offset());
        // The grab below needs the scroller's place after the jump, which scroll_to may have
        // clamped short of centring.
        bars = bars_for(b, st, bar_width_, scroller_width_);
      }
      st.grab = p->y - bars.scroller.y;
      publish_scroll();
      return EventStatus::Captured;
    }
  }
  Cursor inner = c.is_over(b) ? c : Cursor::unavailable();
  Layout content = l.child(0).translated({0, -st.offset_y});
  // Content comes before the wheel, so a nested area scrolls first.
  if (content_->on_event(tree.children[0], e, content, inner, shell, b.intersection(v)) == EventStatus::Captured)
    return EventStatus::Captured;
  if (auto* w = std::get_if<event::WheelScrolled>(&e)) {
    if (!c.is_over(b) || st.max_offset() <= 0) return EventStatus::Ignored;
    // A positive delta lowers the offset, moving towards the top; deltas not in pixels count 60 px
    // each.
    float dy = w->pixels ? w->delta.y : w->delta.y * 60.f;
    st.scroll_to(st.offset_y - dy);
    publish_scroll();
    return st.offset_y != before ? EventStatus::Captured : EventStatus::Ignored;
  }
  return EventStatus::Ignored;
}

Interaction ScrollArea::mouse_interaction(const Tree& t, Layout l, Cursor c, const Rect& v) const {
  const auto& st = t.get<ScrollState>();
  Rect b = l.bounds();
  if (st.grab) return Interaction::Grabbing;
  Bars bars = bars_for(b, st, bar_width_, scroller_width_);
  // The rail covers part of the content, so the content beneath it is not asked.
  if (bars.visible && c.is_over(bars.rail)) return Interaction::Idle;
  Cursor inner = c.is_over(b) ? c : Cursor::unavailable();
  return content_->mouse_interaction(t.children[0], l.child(0).translated({0, -st.offset_y}), inner, b.intersection(v));
}

std::optional<Overlay> ScrollArea::overlay(Tree& tree, Layout l, Size window) {
  auto& st = tree.get<ScrollState>();
  // Uses the shifted layout so that an overlay is placed by where its content appears.
  return content_->overlay(tree.children[0], l.child(0).translated({0, -st.offset_y}), window);
}

}  // namespace tk
