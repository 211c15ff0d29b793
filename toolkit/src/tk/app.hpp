#pragma once
// Typed front of the application builder: the application's own state type,
// kept by the toolkit, handed to its functions.
#include <memory>
#include <utility>

#include "tk/application.hpp"
#include "tk/typed.hpp"

namespace tk {

template <class State>
class TypedApplication {
 public:
  TypedApplication(std::function<std::pair<State, Task>()> boot, std::function<Task(State&, Message)> update,
                   std::function<Element(const State&)> view)
      : state_(std::make_shared<std::optional<State>>()),
        app_([s = state_, boot = std::move(boot)] {
               auto [state, task] = boot();
               s->emplace(std::move(state));
               return std::move(task);
             },
             [s = state_, update = std::move(update)](Message m) { return update(**s, std::move(m)); },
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
  TypedApplication& default_font(std::string family) { app_.default_font(std::move(family)); return *this; }
  TypedApplication& window(WindowSettings w) { app_.window(std::move(w)); return *this; }
  std::expected<void, std::string> run() { return app_.run(); }

 private:
  std::shared_ptr<std::optional<State>> state_;
  Application app_;
};

template <class State>
TypedApplication<State> application(std::function<std::pair<State, Task>()> boot,
                                    std::function<Task(State&, Message)> update,
                                    std::function<Element(const State&)> view) {
  return TypedApplication<State>(std::move(boot), std::move(update), std::move(view));
}

}  // namespace tk
