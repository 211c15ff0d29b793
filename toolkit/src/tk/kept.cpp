/*
 * Keeps a child subtree's laid-out node in the widget's tree state and, when the same limits come
 * again, answers from it without laying the child out. The parent receives a bare node of the
 * child's size, so drawing, operations, events and overlays reach the real nodes through
 * child_layout. They read the entry the last layout call selected, so layout has to come first. A
 * changed child or an event the child reacted to makes the next layout call compute afresh.
 */
#include "tk/kept.hpp"

#include <array>
#include <atomic>

namespace tk {

namespace {

std::atomic<std::size_t> g_kept_layouts{0};

// Compared exactly: a limit that differs by a rounding error counts as new and costs a layout.
bool same_limits(const Limits& a, const Limits& b) {
  return a.min.width == b.min.width && a.min.height == b.min.height && a.max.width == b.max.width &&
         a.max.height == b.max.height;
}

// A flex parent may lay a child out twice in one frame (loose, then at the
// final cross size), so two layouts are kept; `current` is the one the last
// layout call answered with, which drawing and events then use.
struct KeptState {
  const Widget* child = nullptr;
  Element hold;  // keeps `child` alive, so its address cannot be reused
  struct Entry {
    bool valid = false;
    Limits limits;
    Node node;
  };
  std::array<Entry, 2> entries;
  std::size_t current = 0, next = 0;
  bool no_overlay = false;

  void forget() {
    // Only the flags are cleared. The nodes stay, so drawing and further events before the next
    // layout call still have geometry to work with.
    for (Entry& e : entries) e.valid = false;
    no_overlay = false;
  }
  const Node& node() const { return entries[current].node; }
};

Layout child_layout(const KeptState& st, Layout layout) {
  // Kept::layout resets the stored root's position, so the wrapper's own position is the whole
  // offset and a moved wrapper needs no new layout.
  return Layout(st.node(), layout.position() - Point{});
}

}  // namespace

std::size_t kept_layout_count() { return g_kept_layouts.load(); }

Tag Kept::tag() const { return Tag::of(typeid(KeptState)); }

std::any Kept::state() const {
  KeptState st;
  st.child = &child_.widget();
  st.hold = child_;
  return st;
}

void Kept::diff(Tree& tree) {
  auto& st = tree.get<KeptState>();
  // Sameness is the widget's address, not its content: an equal but newly built child is diffed
  // and laid out again.
  if (st.child == &child_.widget() && tree.children.size() == 1) return;
  if (tree.children.size() == 1) diff_tree(tree.children[0], child_);
  else { tree.children.clear(); tree.children.push_back(make_tree(child_)); }
  st.child = &child_.widget();
  st.hold = child_;
  st.forget();
}

Node Kept::layout(Tree& tree, const Limits& limits) {
  auto& st = tree.get<KeptState>();
  for (std::size_t i = 0; i < st.entries.size(); ++i) {
    if (st.entries[i].valid && same_limits(st.entries[i].limits, limits)) {
      st.current = i;
      return Node(st.entries[i].node.size);
    }
  }
  ++g_kept_layouts;
  std::size_t slot = st.next;
  st.next = (st.next + 1) % st.entries.size();
  KeptState::Entry& e = st.entries[slot];
  e.node = child_->layout(tree.children[0], limits);
  e.node.position = {};
  e.limits = limits;
  e.valid = true;
  st.current = slot;
  // Laying out again may change the subtree's state: the other entry was
  // made before that and may no longer match it.
  st.entries[(slot + 1) % st.entries.size()].valid = false;
  return Node(e.node.size);
}

void Kept::draw(const Tree& tree, Renderer& renderer, const Theme& theme, Color text_color, Layout layout,
                Cursor cursor, const Rect& viewport) const {
  const auto& st = tree.get<KeptState>();
  child_->draw(tree.children[0], renderer, theme, text_color, child_layout(st, layout), cursor, viewport);
}

void Kept::operate(Tree& tree, Layout layout, Operation& operation) {
  const auto& st = tree.get<KeptState>();
  child_->operate(tree.children[0], child_layout(st, layout), operation);
}

EventStatus Kept::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                           const Rect& viewport) {
  auto& st = tree.get<KeptState>();
  // Taken before the child runs, so that what the shell already held is not mistaken for the
  // child's answer.
  const std::size_t messages = shell.messages().size();
  const bool redraw = shell.redraw_requested(), relayout = shell.layout_invalidated();
  const EventStatus status =
      child_->on_event(tree.children[0], event, child_layout(st, layout), cursor, shell, viewport);
  if (status == EventStatus::Captured || shell.messages().size() != messages ||
      shell.redraw_requested() != redraw || shell.layout_invalidated() != relayout)
    st.forget();
  return status;
}

Interaction Kept::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport) const {
  const auto& st = tree.get<KeptState>();
  return child_->mouse_interaction(tree.children[0], child_layout(st, layout), cursor, viewport);
}

std::optional<Overlay> Kept::overlay(Tree& tree, Layout layout, Size window) {
  auto& st = tree.get<KeptState>();
  if (st.no_overlay) return std::nullopt;
  std::optional<Overlay> o = child_->overlay(tree.children[0], child_layout(st, layout), window);
  // Only the absence is remembered. A child with an overlay is asked on each call, while one
  // without is not asked again until forget() runs.
  st.no_overlay = !o.has_value();
  return o;
}

}  // namespace tk
