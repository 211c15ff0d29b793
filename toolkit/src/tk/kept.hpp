#pragma once
// An element the application hands back unchanged while its inputs stay the
// same. The wrapper remembers which child element its state was made for and
// the child's layout for the last limits it was given: a frame that hands in
// the very same child costs neither a diff nor a layout of that subtree.
// Any event the subtree answers (captures, publishes, asks for a redraw or a
// new layout) forgets the kept layout, so state changes inside still show.
#include <any>
#include <optional>
#include <string>
#include <vector>

#include "tk/element.hpp"

namespace tk {

class Kept : public Widget {
 public:
  explicit Kept(Element child) : child_(std::move(child)) {}

  Length width() const override { return child_->width(); }
  Length height() const override { return child_->height(); }
  Length width_hint() const override { return child_->width_hint(); }
  Length height_hint() const override { return child_->height_hint(); }
  Tag tag() const override;
  std::any state() const override;
  std::vector<Element*> children() override { return {&child_}; }
  void diff(Tree& tree) override;
  Node layout(Tree& tree, const Limits& limits) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, Color text_color, Layout layout,
            Cursor cursor, const Rect& viewport) const override;
  void operate(Tree& tree, Layout layout, Operation& operation) override;
  EventStatus on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                       const Rect& viewport) override;
  Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport) const override;
  std::optional<Overlay> overlay(Tree& tree, Layout layout, Size window) override;

  const Element& child() const { return child_; }

 private:
  Element child_;
};

// Wraps `child`; hand the same wrapper (or a new one around the same child)
// back on later frames to keep the subtree.
inline Element kept(Element child) { return element(Kept(std::move(child))); }

// How many kept subtrees were laid out again since the start (tests).
std::size_t kept_layout_count();

}  // namespace tk
