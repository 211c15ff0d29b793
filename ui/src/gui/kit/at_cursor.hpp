#pragma once
// A card (a context menu) shown at a stored point of the window, moved back
// inside the wrapper's area when it would stick out to the right or at the
// bottom. The point is the pointer's, in window coordinates, wherever the
// wrapper stands: in a window smaller than its layout, which scrolls the
// wrapper with everything else, the card still opens under the pointer.
// The wrapper is invisible to the widget-state tree: tag, state, children and
// diff are the card's, so the card keeps its state across rebuilds.
#include "tk/element.hpp"

namespace corvane::ui {

class AtCursor : public tk::Widget {
 public:
  // `anchor` is a point of the window, in logical pixels.
  AtCursor(tk::Element card, tk::Point anchor) : card_(std::move(card)), anchor_(anchor) {}

  tk::Length width() const override { return tk::Length::fill(); }
  tk::Length height() const override { return tk::Length::fill(); }
  tk::Length width_hint() const override { return tk::Length::fill(); }
  tk::Length height_hint() const override { return tk::Length::fill(); }
  tk::Node layout(tk::Tree& tree, const tk::Limits& limits) override;
  void draw(const tk::Tree& tree, tk::Renderer& renderer, const tk::Theme& theme, tk::Color text_color,
            tk::Layout layout, tk::Cursor cursor, const tk::Rect& viewport) const override;
  tk::Tag tag() const override { return card_->tag(); }
  std::any state() const override { return card_->state(); }
  std::vector<tk::Element*> children() override { return card_->children(); }
  void diff(tk::Tree& tree) override { card_->diff(tree); }
  void operate(tk::Tree& tree, tk::Layout layout, tk::Operation& operation) override;
  tk::EventStatus on_event(tk::Tree& tree, const tk::Event& event, tk::Layout layout, tk::Cursor cursor,
                           tk::Shell& shell, const tk::Rect& viewport) override;
  tk::Interaction mouse_interaction(const tk::Tree& tree, tk::Layout layout, tk::Cursor cursor,
                                    const tk::Rect& viewport) const override;
  std::optional<tk::Overlay> overlay(tk::Tree& tree, tk::Layout layout, tk::Size window) override;

 private:
  tk::Element card_;
  tk::Point anchor_;
};

// Where a card of `card` size goes for `anchor` inside `area`: pulled back
// left and up so it fits, never above or left of 0. An infinite or undefined
// area keeps the anchor's coordinate (then raised to 0).
tk::Point at_cursor_position(tk::Point anchor, tk::Size card, tk::Size area);

tk::Element at_cursor_wrapper(tk::Element card, tk::Point anchor);

}  // namespace corvane::ui
