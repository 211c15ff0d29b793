#pragma once
// Mapping a subtree's messages into its parent's message type, so that each
// part of a window can own its message type:
//
//   tk::map(search_panel.view(), [](SearchMsg m) { return WindowMsg{std::move(m)}; })
//
// Every message a control inside the subtree publishes (presses, edits,
// canvas and mouse-area messages, menu choices in its overlays) is converted
// before anything outside sees it. A message of another type than the one the
// function takes stops the program with both types named (see tk::get).
// The mapped element is otherwise its content: same state, layout, ids.
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "tk/element.hpp"
#include "tk/typed.hpp"

namespace tk {

class Mapped : public Widget {
 public:
  using Convert = detail::Convert;
  Mapped(Child content, std::shared_ptr<const Convert> convert)
      : content_(std::move(content.element)), convert_(std::move(convert)) {}
  Length width() const override { return content_->width(); }
  Length height() const override { return content_->height(); }
  Length width_hint() const override { return content_->width_hint(); }
  Length height_hint() const override { return content_->height_hint(); }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  Tag tag() const override { return content_->tag(); }
  std::any state() const override { return content_->state(); }
  const std::string* id() const override { return content_->id(); }
  std::vector<Element*> children() override { return content_->children(); }
  void diff(Tree&) override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::optional<Overlay> overlay(Tree&, Layout, Size) override;
  Element content_;
  std::shared_ptr<const Convert> convert_;
};

// `f` takes the subtree's message type (named explicitly, map<ChildMsg>(...),
// when `f` is generic) and returns the parent's message, or a tk::Message.
template <class ChildMsg = void, class F>
Element map(Child content, F f) {
  return element(Mapped(std::move(content), detail::converter<ChildMsg>(std::move(f), "tk::map")));
}

}  // namespace tk
