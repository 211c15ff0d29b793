#pragma once
// Typed helpers for the application side: its own message type in, its own type out.
#include <any>
#include <concepts>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "tk/message.hpp"

namespace tk {

template <class M>
Message msg(M value) {
  static_assert(!std::is_same_v<M, Message>, "tk::msg: the value is a Message already; wrapping it again hides its type");
  return Message::wrap(std::any(std::move(value)));
}

// The value when the message holds an M, nullptr when it holds another type.
// A probe: use it where a message may be of several types (dispatching on type).
template <class M>
const M* as(const Message& m) { return std::any_cast<M>(&m.value()); }

template <class M>
M* as(Message& m) { return std::any_cast<M>(&m.value()); }

// The readable (demangled) name of a type, and of the type a message holds
// ("nothing (an empty message)" for an empty one).
std::string type_name(const std::type_info& t);
inline std::string type_name(const Message& m) { return type_name(m.value().type()); }

namespace detail {
// Stops the program: a message of another type reached code that takes only M.
[[noreturn]] void wrong_message_type(const std::type_info& expected, const std::type_info& actual,
                                     const char* where);

template <class M, class Msg>
auto& checked(Msg& m, const char* where) {
  if (auto* p = std::any_cast<M>(&m.value())) [[likely]] return *p;
  wrong_message_type(typeid(M), m.value().type(), where);
}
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

using Convert = std::function<Message(Message)>;

// The conversion behind every mapping (elements, tasks, subscriptions): `f`
// takes the child's message type (ChildMsg, or the type of its one argument)
// and returns the parent's message or a tk::Message. A message of another
// type stops the program with both types named (see tk::get), as `where`.
template <class ChildMsg, class F>
std::shared_ptr<const Convert> converter(F f, const char* where) {
  using In = typename child_message<ChildMsg, F>::type;
  static_assert(!std::is_same_v<In, Message>, "a mapping function must take the child's own message type");
  static_assert(std::invocable<const F&, In&&>, "the mapping function cannot take the child's message type");
  return std::make_shared<const Convert>([f = std::move(f), where](Message m) -> Message {
    using Out = std::remove_cvref_t<std::invoke_result_t<const F&, In&&>>;
    In& value = checked<In>(m, where);
    if constexpr (std::is_same_v<Out, Message>) return std::invoke(f, std::move(value));
    else return Message::wrap(std::any(std::invoke(f, std::move(value))));
  });
}
}  // namespace detail

// The value of a message that must hold an M. Any other type is a programming
// error (a control given another part's message, a subtree left unmapped): the
// program stops with both types named, in every build. The check is the type
// test std::any makes anyway, so it costs one branch.
template <class M>
M& get(Message& m) { return detail::checked<M>(m, "tk::get"); }

template <class M>
const M& get(const Message& m) { return detail::checked<M>(m, "tk::get"); }

}  // namespace tk
