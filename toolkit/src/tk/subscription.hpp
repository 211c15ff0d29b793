#pragma once
// Subscriptions: long-lived sources of messages, kept running while the
// application keeps asking for them (matched by identity) and stopped when it
// no longer does.
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "tk/event.hpp"
#include "tk/task.hpp"

namespace tk {

class Subscription {
 public:
  enum class Kind : std::uint8_t { Timer, Channel, Events, Frames };
  struct Recipe {
    Kind kind = Kind::Timer;
    std::string identity;
    std::chrono::nanoseconds period{0};
    std::function<Message(Instant)> on_tick;                                       // Timer, Frames
    std::function<void(Sink&, std::stop_token)> produce;                           // Channel
    std::function<std::optional<Message>(const Event&, EventStatus)> on_event;  // Events
  };

  Subscription() = default;
  static Subscription none() { return {}; }
  static Subscription batch(std::vector<Subscription> subs);
  static Subscription every(std::chrono::milliseconds period, std::function<Message(Instant)> f);
  // An outside stream, started once per key and stopped (stop_token) when dropped.
  static Subscription channel(std::string key, std::function<void(Sink&, std::stop_token)> produce);
  // Every window event with whether a widget captured it.
  static Subscription events(std::string key, std::function<std::optional<Message>(const Event&, EventStatus)> f);
  // Key presses no widget captured.
  static Subscription key_presses(std::function<std::optional<Message>(const Key&, Modifiers)> f);
  static Subscription mouse_releases(std::function<std::optional<Message>(MouseButton)> f);
  static Subscription window_resizes(std::function<Message(Size)> f);
  // One message per drawn frame while subscribed.
  static Subscription frames(std::function<Message(Instant)> f);
  // Makes every recipe's identity depend on `key` too: a new key restarts them.
  Subscription& with_key(std::string_view key);

  const std::vector<Recipe>& recipes() const { return recipes_; }

 private:
  std::vector<Recipe> recipes_;
};

}  // namespace tk
