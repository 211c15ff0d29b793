#pragma once
// Typed front of the application builder: the application's own state type,
// kept by the toolkit, handed to its functions, and optionally its own message
// type, which `update` then receives instead of a tk::Message:
//
//   tk::application<App, AppMsg>(boot, [](App& a, AppMsg m) { return a.update(std::move(m)); }, view)
//       .on_foreign_message([](std::string type) { log_warning("dropped a {} message", type); });
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "tk/application.hpp"
#include "tk/typed.hpp"

namespace tk {

// Told the (demangled) type name of a message that reached an application
// taking another message type; the message itself is dropped.
using ForeignMessage = std::function<void(std::string type_name)>;

// The default report of a foreign message: one line on standard error.
void report_foreign_message(const std::string& type_name, const std::string& expected);

// An update of the application's own message type M as a toolkit update. A
// message holding another type (a control or task left unmapped) never
// reaches `update`: `on_foreign` is told its type name (the default report
// when empty) and nothing is run. Unlike tk::get this does not stop the
// program: a stray message at the top is a lost click, not a reason to crash.
template <class M>
Application::Update typed_update(std::function<Task(M)> update, ForeignMessage on_foreign = {}) {
  static_assert(!std::is_same_v<M, Message>, "tk::typed_update: an update of tk::Message needs no check");
  return [update = std::move(update), on_foreign = std::move(on_foreign)](Message m) -> Task {
    if (M* value = as<M>(m)) [[likely]] return update(std::move(*value));
    if (on_foreign) on_foreign(type_name(m));
    else report_foreign_message(type_name(m), type_name(typeid(M)));
    return Task::none();
  };
}

// State is the application's state; M its message type (tk::Message, the
// default, hands every message over as it is).
template <class State, class M = Message>
class TypedApplication {
 public:
  using Boot = std::function<std::pair<State, Task>()>;
  using Update = std::function<Task(State&, M)>;
  using View = std::function<Element(const State&)>;

  TypedApplication(Boot boot, Update update, View view)
      : state_(std::make_shared<std::optional<State>>()),
        foreign_(std::make_shared<ForeignMessage>()),
        app_([s = state_, boot = std::move(boot)] {
               auto [state, task] = boot();
               s->emplace(std::move(state));
               return std::move(task);
             },
             toolkit_update(state_, std::move(update), foreign_),
             [s = state_, view = std::move(view)] { return view(**s); }) {}
  TypedApplication& subscription(std::function<Subscription(const State&)> f) {
    app_.subscription([s = state_, f = std::move(f)] { return f(**s); });
    return *this;
  }
  TypedApplication& title(std::function<std::string(const State&)> f) {
    app_.title([s = state_, f = std::move(f)] { return f(**s); });
    return *this;
  }
  TypedApplication& theme(std::function<Theme(const State&)> f) {
    app_.theme([s = state_, f = std::move(f)] { return f(**s); });
    return *this;
  }
  TypedApplication& scale_factor(std::function<float(const State&)> f) {
    app_.scale_factor([s = state_, f = std::move(f)] { return f(**s); });
    return *this;
  }
  TypedApplication& font(std::vector<std::uint8_t> bytes) { app_.font(std::move(bytes)); return *this; }
  TypedApplication& static_font(std::span<const std::uint8_t> bytes) { app_.static_font(bytes); return *this; }
  TypedApplication& default_font(std::string family) { app_.default_font(std::move(family)); return *this; }
  TypedApplication& window(WindowSettings w) { app_.window(std::move(w)); return *this; }
  // Where messages of another type than M are reported (see typed_update).
  TypedApplication& on_foreign_message(ForeignMessage f) { *foreign_ = std::move(f); return *this; }
  std::expected<void, std::string> run() { return app_.run(); }

 private:
  static Application::Update toolkit_update(std::shared_ptr<std::optional<State>> s, Update update,
                                            std::shared_ptr<ForeignMessage> foreign) {
    if constexpr (std::is_same_v<M, Message>) {
      return [s = std::move(s), update = std::move(update)](Message m) { return update(**s, std::move(m)); };
    } else {
      // The report is looked up per message so that on_foreign_message may come after construction.
      return typed_update<M>([s = std::move(s), update = std::move(update)](M m) { return update(**s, std::move(m)); },
                             [foreign = std::move(foreign)](std::string type) {
                               if (*foreign) (*foreign)(std::move(type));
                               else report_foreign_message(type, type_name(typeid(M)));
                             });
    }
  }

  std::shared_ptr<std::optional<State>> state_;
  std::shared_ptr<ForeignMessage> foreign_;
  Application app_;
};

// The builder's functions are taken as given (no deduction from them), so the
// message type defaults to tk::Message unless named: application<State, M>(...).
template <class State, class M = Message>
TypedApplication<State, M> application(std::type_identity_t<std::function<std::pair<State, Task>()>> boot,
                                       std::type_identity_t<std::function<Task(State&, M)>> update,
                                       std::type_identity_t<std::function<Element(const State&)>> view) {
  return TypedApplication<State, M>(std::move(boot), std::move(update), std::move(view));
}

}  // namespace tk
