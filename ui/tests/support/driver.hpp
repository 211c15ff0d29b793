#pragma once
// The window without a window: launches the App in a scratch home with the
// product's profile and a fake clock, feeds it messages through
// App::update, runs the tasks they return on the test's thread (and the
// messages those yield, until none is left), and reads the view through
// the toolkit's Simulator.
//
//   testing::Driver d([](testing::ScratchHome& home) { home.write_settings(...); });
//   d.start();                       // the launch's first task, dispatched
//   d.send(m::StatusTick{});
//   d.advance(std::chrono::seconds(7));
//   EXPECT_TRUE(d.view().find_text("..."));
//
// The *_collect forms run tasks without dispatching what they yield, for
// tests of the tasks themselves.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/surface.hpp"
#include "inline_tasks.hpp"
#include "scratch_home.hpp"
#include "tk/testing.hpp"

namespace corvane::ui::testing {

class Driver {
 public:
  // Prepares the scratch home (settings, vault folders) and launches; the
  // first task waits for start().
  explicit Driver(const std::function<void(ScratchHome&)>& prepare = {});
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // --- Tasks alone: what they yield, not dispatched.
  std::vector<Message> start_collect() { return run_collect(take_first_task()); }
  std::vector<Message> run_collect(tk::Task task) { return ours(tasks_.run(std::move(task))); }
  std::vector<Message> advance_collect(std::chrono::milliseconds by) {
    clock_->advance(by);
    return ours(tasks_.advance(by));
  }

  // --- Dispatched: each message goes through App::update, then every
  // message its task yields, in order, until none is left. They give every
  // message handled.
  std::vector<Message> start() { return run(take_first_task()); }
  std::vector<Message> send(Message m) { return settle({msg(std::move(m))}); }
  std::vector<Message> run(tk::Task task) { return settle(tasks_.run(std::move(task))); }
  std::vector<Message> advance(std::chrono::milliseconds by) {
    clock_->advance(by);
    return settle(tasks_.advance(by));
  }

  // The jobs held back (tasks().hold_jobs) answer now; dispatched.
  std::vector<Message> release_jobs() { return settle(tasks_.release_jobs()); }

  App& app() { return *app_; }
  const App& app() const { return *app_; }
  FakeClock& clock() { return *clock_; }
  InlineTasks& tasks() { return tasks_; }
  ScratchHome& home() { return home_; }
  // Toolkit messages a task yielded that hold no message of ours (the real
  // program logs them).
  const std::vector<tk::Message>& foreign() const { return foreign_; }

  // The view of the current state, built afresh; what its controls publish
  // is dispatched. As in the window, the App's event listeners (shortcuts)
  // hear its events, and the focus and scroll operations of the tasks apply
  // to it once it shows the state they came from.
  tk::testing::Simulator& view(tk::Size window = {1280, 800}) {
    tasks_.host = nullptr;
    simulator_ = std::make_unique<tk::testing::Simulator>([this] { return app_->view(); }, window, app_->theme());
    simulator_->set_update([this](const tk::Message& m) {
      if (const Message* mine = message_of(m)) send(*mine);
    });
    simulator_->set_subscription([this] { return app_->subscription(); });
    tasks_.host = &simulator_->host();
    return *simulator_;
  }

 private:
  tk::Task take_first_task();
  std::vector<Message> ours(std::vector<tk::Message> messages);

  std::vector<Message> settle(std::vector<tk::Message> first) {
    std::vector<Message> handled;
    std::deque<tk::Message> queue(std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()));
    while (!queue.empty()) {
      tk::Message next = std::move(queue.front());
      queue.pop_front();
      const Message* mine = message_of(next);
      if (!mine) {
        foreign_.push_back(std::move(next));
        continue;
      }
      handled.push_back(*mine);
      for (tk::Message& out : tasks_.run(app_->update(*mine))) queue.push_back(std::move(out));
    }
    return handled;
  }

  std::shared_ptr<const ProductProfile> profile_;
  ScratchHome home_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
  std::unique_ptr<App> app_;
  std::optional<tk::Task> first_task_;
  InlineTasks tasks_;
  std::vector<tk::Message> foreign_;
  std::unique_ptr<tk::testing::Simulator> simulator_;
};

}  // namespace corvane::ui::testing
