#pragma once
// Content built for the size it is offered.
#include <functional>
#include <vector>

#include "tk/element.hpp"

namespace tk {

// Builds its content for the size it is offered.
class Responsive : public Widget {
 public:
  explicit Responsive(std::function<Element(Size)> view) : view_(std::move(view)) {}
  Length width() const override { return Length::fill(); }
  Length height() const override { return Length::fill(); }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override;
  void diff(Tree&) override {}
  std::function<Element(Size)> view_;
  Element content_;
};

Responsive responsive(std::function<Element(Size)> view);

}  // namespace tk
