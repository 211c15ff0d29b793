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
  using Convert = std::function<Message(Message)>;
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

namespace detail {
template <class F> struct only_argument : only_argument<decltype(&F::operator())> {};
template <class R, class A> struct only_argument<R (*)(A)> { using type = A; };
template <class R, class A> struct only_argument<R (*)(A) noexcept> { using type = A; };
template <class R, class A> struct only_argument<R(A)> { using type = A; };
template <class C, class R, class A> struct only_argument<R (C::*)(A)> { using type = A; };
template <class C, class R, class A> struct only_argument<R (C::*)(A) const> { using type = A; };
template <class C, class R, class A> struct only_argument<R (C::*)(A) noexcept> { using type = A; };
template <class C, class R, class A> struct only_argument<R (C::*)(A) const noexcept> { using type = A; };

template <class Given, class F> struct child_message { using type = Given; };
template <class F> struct child_message<void, F> {
  using type = std::remove_cvref_t<typename only_argument<std::remove_cvref_t<F>>::type>;
};
}  // namespace detail

// `f` takes the subtree's message type (named explicitly, map<ChildMsg>(...),
// when `f` is generic) and returns the parent's message, or a tk::Message.
template <class ChildMsg = void, class F>
Element map(Child content, F f) {
  using In = typename detail::child_message<ChildMsg, F>::type;
  static_assert(!std::is_same_v<In, Message>, "tk::map: the function must take the subtree's own message type");
  static_assert(std::invocable<const F&, In&&>, "tk::map: the function cannot take the subtree's message type");
  auto convert = [f = std::move(f)](Message m) -> Message {
    using Out = std::remove_cvref_t<std::invoke_result_t<const F&, In&&>>;
    In& value = detail::checked<In>(m, "tk::map");
    if constexpr (std::is_same_v<Out, Message>) return std::invoke(f, std::move(value));
    else return msg(std::invoke(f, std::move(value)));
  };
  return element(Mapped(std::move(content), std::make_shared<const Mapped::Convert>(std::move(convert))));
}

}  // namespace tk
