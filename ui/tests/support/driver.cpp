#include "driver.hpp"

#include "product_profile.hpp"

namespace corvane::ui::testing {

Driver::Driver(const std::function<void(ScratchHome&)>& prepare)
    : profile_(desktop::product_profile()), home_(*profile_) {
  if (prepare) prepare(home_);
  Launched launched = launch(profile_, clock_);
  app_ = std::make_unique<App>(std::move(launched.app));
  first_task_ = std::move(launched.task);
}

Driver::~Driver() {
  // The view holds callbacks into the App, and the App the vault's
  // watcher: both go before the scratch home.
  tasks_.host = nullptr;
  simulator_.reset();
  app_.reset();
}

tk::Task Driver::take_first_task() {
  tk::Task task = first_task_ ? std::move(*first_task_) : tk::Task::none();
  first_task_.reset();
  return task;
}

std::vector<Message> Driver::ours(std::vector<tk::Message> messages) {
  std::vector<Message> out;
  for (tk::Message& m : messages) {
    if (const Message* mine = message_of(m))
      out.push_back(*mine);
    else
      foreign_.push_back(std::move(m));
  }
  return out;
}

}  // namespace corvane::ui::testing
