#pragma once
// Subscriptions: long-lived sources of messages, kept running while the
// application keeps asking for them (matched by identity) and stopped when it
// no longer does.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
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

  // The same subscription, with every message its recipes produce (ticks,
  // channel messages, event answers) passed through `f`, typed as Task::map.
  // Each recipe's identity gains the mapping function's type, and a function
  // pointer's address: two mappings of one recipe (a timer of one period that
  // two parts each map into their own message) are two subscriptions, while
  // one mapping asked for again on every update keeps its identity (a lambda
  // written once is one type). Two mappings through one function type (two
  // std::function objects of one signature) still share an identity: tell
  // them apart with with_key.
  template <class ChildMsg = void, class F>
  Subscription map(F f) && {
    std::string tag = mapping_tag(f);
    return std::move(*this).map_messages(detail::converter<ChildMsg>(std::move(f), "tk::Subscription::map"), tag);
  }
  template <class ChildMsg = void, class F>
  Subscription map(F f) const& { return Subscription(*this).map<ChildMsg>(std::move(f)); }

  const std::vector<Recipe>& recipes() const { return recipes_; }

 private:
  template <class F>
  static std::string mapping_tag(const F& f) {
    if constexpr (std::is_pointer_v<F>) return address_tag(typeid(F), reinterpret_cast<std::uintptr_t>(f));
    else return address_tag(typeid(F), 0);
  }
  static std::string address_tag(const std::type_info& type, std::uintptr_t address);
  Subscription map_messages(std::shared_ptr<const detail::Convert> convert, std::string_view tag) &&;
  std::vector<Recipe> recipes_;
};

}  // namespace tk
