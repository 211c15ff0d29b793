#pragma once
// Typed helpers for the application side: its own message type in, its own type out.
#include <any>
#include <expected>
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

namespace detail {
// Stops the program: a message of another type reached code that takes only M.
[[noreturn]] void wrong_message_type(const std::type_info& expected, const std::type_info& actual,
                                     const char* where);

template <class M, class Msg>
auto& checked(Msg& m, const char* where) {
  if (auto* p = std::any_cast<M>(&m.value())) [[likely]] return *p;
  wrong_message_type(typeid(M), m.value().type(), where);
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
