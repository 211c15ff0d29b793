#pragma once
// Runs tasks and subscriptions: a pool of worker threads for jobs, a timer
// thread, stream threads, and one queue of messages for the GUI thread.
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "tk/subscription.hpp"
#include "tk/task.hpp"
#include "tk/user_interface.hpp"

namespace tk {

// What runs on the GUI thread: widget, window, clipboard and dialog actions.
class Host {
 public:
  virtual ~Host() = default;
  virtual void widget(const task::Widget& op) = 0;
  virtual void window(const task::Window& op, Sink& out) = 0;
  virtual void clipboard_write(const std::string& text) = 0;
  virtual void dialog(const task::Dialog& op, Sink& out) = 0;
};

// Applies widget operations to an interface; window and dialog requests answer
// with fixed values (the headless host of tests).
//
// A widget operation (focus, scroll) addresses the view of the state that the
// update returning it produced, and that view is built only after the update:
// between hold_widgets() and release_widgets() operations wait, in order, and
// release applies them to the rebuilt interface. The window and the Simulator
// hold them from the first update of a batch until the view is rebuilt.
class InterfaceHost : public Host {
 public:
  explicit InterfaceHost(UserInterface& ui, Clipboard* clipboard = nullptr) : ui_(ui), clipboard_(clipboard) {}
  void widget(const task::Widget& op) override;
  void hold_widgets() { held_ = true; }
  void release_widgets();
  void window(const task::Window& op, Sink& out) override;
  void clipboard_write(const std::string& text) override { if (clipboard_) clipboard_->write(text); }
  void dialog(const task::Dialog& op, Sink& out) override;
  std::vector<std::filesystem::path> dialog_answer;  // what a dialog "chooses"

 protected:
  UserInterface& ui_;
  Clipboard* clipboard_;

 private:
  void apply(const task::Widget& op);
  bool held_ = false;
  std::vector<task::Widget> waiting_;
};

// The environment variable that overrides how many workers run jobs.
inline constexpr const char* kWorkerThreadsVariable = "TK_WORKER_THREADS";

// The worker count the override asks for, given its value (nullptr: unset):
// 0 (the runtime's default) when unset, the number when it is a positive
// whole number, else an error naming the variable and the value: 0, an empty
// value, anything but decimal digits, a number too large, or text that is not
// UTF-8. The application reads it when its runtime starts and does not start
// on an error; an entry that must tell this failure apart from a failing
// window can ask before running.
std::expected<std::size_t, std::string> parse_worker_threads(const char* value);
std::expected<std::size_t, std::string> worker_threads_setting();

// The text a job's on_failure receives for an exception escaping it: its
// what(), or "unknown failure" for a throw of another kind.
std::string failure_text(std::exception_ptr e);

class Runtime {
 public:
  // workers 0: one per hardware thread. `wake` is called from any thread when messages are queued.
  explicit Runtime(std::size_t workers = 0, std::function<void()> wake = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Starts a task. GUI-thread actions go to `host` at once (on the calling thread).
  void spawn(Task task, Host* host);
  // Jobs and streams started while held wait, in order, until release; the
  // window holds its boot's until the first frame is drawn, so start-up
  // work does not compete with it for the processor.
  void hold_background();
  void release_background();
  // Queues a message from any thread.
  void post(Message m);
  // Takes every queued message, in arrival order.
  std::vector<Message> drain();
  // Blocks until at least `count` messages are queued or the timeout passes.
  bool wait_for(std::size_t count, std::chrono::milliseconds timeout);

  // Keeps running subscriptions whose identity is asked for again, starts new
  // ones and stops the rest.
  void track(const Subscription& subscription);
  // Hands a window event to the event listeners; their messages are queued.
  void broadcast(const Event& event, EventStatus status);
  bool wants_frames() const;
  void tick_frames(Instant now);
  std::size_t running_subscriptions() const;
  std::uint64_t subscription_starts() const;
  std::size_t worker_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tk
