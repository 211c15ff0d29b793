#pragma once
// The opaque value a control carries and hands back to the application.
// The toolkit never looks inside; tk/typed.hpp gives the application its own type back.
#include <any>
#include <functional>
#include <string>

namespace tk {

class Message {
 public:
  Message() = default;
  static Message wrap(std::any value) { Message m; m.value_ = std::move(value); return m; }
  bool empty() const { return !value_.has_value(); }
  const std::any& value() const { return value_; }
  std::any& value() { return value_; }

 private:
  std::any value_;
};

// Builders that turn a control's value into the application's message.
using OnText = std::function<Message(std::string)>;
using OnBool = std::function<Message(bool)>;
using OnFloat = std::function<Message(float)>;
using OnIndex = std::function<Message(std::size_t)>;

}  // namespace tk
