/*
 * Connects a program to the widget tree and holds the geometry cache's shared state. The std::any
 * a program creates lives in the tree, and each event passes it to the program's update; the
 * Action that comes back becomes a published message, a redraw request and a captured or ignored
 * status. Drawing pushes the program's geometries at the widget's origin.
 */
#include "tk/canvas.hpp"

#include <mutex>

namespace tk::canvas {

void Frame::fill_text(Text t) {
  TextPrimitive p;
  p.content = std::move(t.content);
  p.anchor = t.position;
  p.anchored = true;
  p.bounds = Rect(t.position.x, t.position.y, kInfinity, kInfinity);
  p.size = t.size;
  p.line_height = t.line_height;
  p.font = std::move(t.font);
  p.color = t.color;
  p.align_x = t.align_x;
  p.align_y = t.align_y;
  p.wrapping = Wrapping::None;
  list_.push(op::Text{std::move(p), Rect(-kInfinity / 2, -kInfinity / 2, kInfinity, kInfinity)});
}

struct Cache::State {
  std::mutex mutex;
  Geometry geometry;
  Size size;
  std::uint64_t repaints = 0;
};

Cache::Cache() : state_(std::make_shared<State>()) {}

void Cache::clear() {
  std::lock_guard lock(state_->mutex);
  state_->geometry.reset();
}

// The lock is not held while paint runs, so paint may itself use this cache or a copy without
// deadlock. Two threads that both miss will both paint, and the later store is the one kept.
Geometry Cache::draw(Size size, const std::function<void(Frame&)>& paint) const {
  {
    std::lock_guard lock(state_->mutex);
    // clear() resets the geometry but leaves the old size, so a size match alone does not mean a
    // hit.
    if (state_->geometry && state_->size == size) return state_->geometry;
  }
  Frame frame(size);
  paint(frame);
  auto list = std::make_shared<DrawList>(frame.list());
  list->layer = size;
  Geometry g = std::move(list);
  std::lock_guard lock(state_->mutex);
  state_->geometry = g;
  state_->size = size;
  ++state_->repaints;
  return g;
}

std::uint64_t Cache::repaint_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->repaints;
}

namespace {
struct Untyped {};
}

// typeid on the dereferenced pointer gives the program's dynamic class, so canvases running
// different program classes get different tags.
Tag Canvas::tag() const { return program_ ? Tag::of(typeid(*program_)) : Tag::of(typeid(Untyped)); }
std::any Canvas::state() const { return program_ ? program_->create_state() : std::any{}; }

Node Canvas::layout(Tree&, const Limits& limits) {
  return Node(limits.width(width_).height(height_).resolve(width_, height_, {}));
}

void Canvas::draw(const Tree& t, Renderer& r, const Theme& th, Color, Layout l, Cursor c, const Rect& v) const {
  if (!program_) return;
  Rect b = l.bounds();
  // An area under one unit in either direction never reaches the program.
  if (b.width < 1 || b.height < 1) return;
  for (auto& g : program_->draw(t.state, th, b, c))
    if (g) r.push(op::DrawGeometry{g, Vector{b.x, b.y}, b.intersection(v)});
}

void Canvas::operate(Tree& tree, Layout, Operation& op) { op.custom(tree.state, nullptr); }

EventStatus Canvas::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect&) {
  if (!program_) return EventStatus::Ignored;
  auto a = program_->update(tree.state, e, l.bounds(), c);
  if (!a) return EventStatus::Ignored;
  // The message, the redraw and the capture are independent: an action may publish and still leave
  // the event Ignored.
  if (a->message) s.publish(std::move(*a->message));
  if (a->redraw) s.request_redraw();
  return a->capture ? EventStatus::Captured : EventStatus::Ignored;
}

Interaction Canvas::mouse_interaction(const Tree& t, Layout l, Cursor c, const Rect&) const {
  if (!program_) return Interaction::None;
  return program_->mouse_interaction(t.state, l.bounds(), c);
}

}  // namespace tk::canvas
