#pragma once
// Typed helpers for the application side: its own message type in, its own type out.
#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "tk/message.hpp"

namespace tk {

template <class M>
Message msg(M value) { return Message::wrap(std::any(std::move(value))); }

template <class M>
const M* as(const Message& m) { return std::any_cast<M>(&m.value()); }

template <class M>
M* as(Message& m) { return std::any_cast<M>(&m.value()); }

}  // namespace tk
