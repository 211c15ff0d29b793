#include "tk/map.hpp"

namespace tk {

Node Mapped::layout(Tree& tree, const Limits& limits) { return content_->layout(tree, limits); }

void Mapped::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const {
  content_->draw(t, r, th, tc, l, c, v);
}

void Mapped::diff(Tree& tree) { content_->diff(tree); }

void Mapped::operate(Tree& tree, Layout l, Operation& op) { content_->operate(tree, l, op); }

EventStatus Mapped::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect& v) {
  // Messages published before this subtree had the event belong to others.
  std::size_t first = s.messages().size();
  EventStatus status = content_->on_event(tree, e, l, c, s, v);
  auto& published = s.messages();
  for (std::size_t i = first; i < published.size(); ++i) published[i] = (*convert_)(std::move(published[i]));
  return status;
}

Interaction Mapped::mouse_interaction(const Tree& t, Layout l, Cursor c, const Rect& v) const {
  return content_->mouse_interaction(t, l, c, v);
}

std::optional<Overlay> Mapped::overlay(Tree& tree, Layout l, Size window) {
  auto o = content_->overlay(tree, l, window);
  // The overlay (a menu) is placed at the root of the window, outside this
  // subtree: it carries the conversion with it.
  if (o) o->element = element(Mapped(std::move(o->element), convert_));
  return o;
}

}  // namespace tk
