#include "gui/kit/at_cursor.hpp"

#include <cmath>
#include <stdexcept>

namespace corvane::ui {

namespace {

// The card's layout; the layout step always makes exactly this one child.
tk::Layout card_layout(const tk::Layout& layout) {
  if (layout.child_count() != 1) throw std::logic_error("the wrapper lays out exactly its card");
  return layout.child(0);
}

// The card at `anchor`, a point of the window. Laying out knows nothing of
// where the wrapper stands and places the card as if at the window's
// origin; a wrapper elsewhere (a window smaller than its layout scrolls it
// up and left) sees the anchor from where it stands.
tk::Layout card_at(const tk::Layout& layout, tk::Point anchor) {
  const tk::Layout card = card_layout(layout);
  const tk::Point origin = layout.position();
  const tk::Point at =
      at_cursor_position({anchor.x - origin.x, anchor.y - origin.y}, card.bounds().size(), layout.bounds().size());
  return card.translated({origin.x + at.x - card.position().x, origin.y + at.y - card.position().y});
}

// min(anchor, room), where a room that is no number leaves the anchor, then
// raised to 0.
float placed(float anchor, float room) {
  float v = anchor;
  if (!std::isnan(room) && (std::isnan(v) || room < v)) v = room;
  if (std::isnan(v) || v < 0) v = 0;
  return v;
}

}  // namespace

tk::Point at_cursor_position(tk::Point anchor, tk::Size card, tk::Size area) {
  return {placed(anchor.x, area.width - card.width), placed(anchor.y, area.height - card.height)};
}

tk::Node AtCursor::layout(tk::Tree& tree, const tk::Limits& limits) {
  tk::Node card = card_->layout(tree, tk::Limits({0, 0}, limits.max));
  card.position = at_cursor_position(anchor_, card.size, limits.max);
  std::vector<tk::Node> children;
  children.push_back(std::move(card));
  return tk::Node(limits.max, std::move(children));
}

void AtCursor::draw(const tk::Tree& tree, tk::Renderer& renderer, const tk::Theme& theme, tk::Color text_color,
                    tk::Layout layout, tk::Cursor cursor, const tk::Rect& viewport) const {
  card_->draw(tree, renderer, theme, text_color, card_at(layout, anchor_), cursor, viewport);
}

void AtCursor::operate(tk::Tree& tree, tk::Layout layout, tk::Operation& operation) {
  card_->operate(tree, card_at(layout, anchor_), operation);
}

tk::EventStatus AtCursor::on_event(tk::Tree& tree, const tk::Event& event, tk::Layout layout, tk::Cursor cursor,
                                   tk::Shell& shell, const tk::Rect& viewport) {
  return card_->on_event(tree, event, card_at(layout, anchor_), cursor, shell, viewport);
}

tk::Interaction AtCursor::mouse_interaction(const tk::Tree& tree, tk::Layout layout, tk::Cursor cursor,
                                            const tk::Rect& viewport) const {
  return card_->mouse_interaction(tree, card_at(layout, anchor_), cursor, viewport);
}

std::optional<tk::Overlay> AtCursor::overlay(tk::Tree& tree, tk::Layout layout, tk::Size window) {
  return card_->overlay(tree, card_at(layout, anchor_), window);
}

tk::Element at_cursor_wrapper(tk::Element card, tk::Point anchor) {
  return tk::element(AtCursor(std::move(card), anchor));
}

}  // namespace corvane::ui
