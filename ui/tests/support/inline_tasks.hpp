#pragma once
// Runs the toolkit's tasks on the test's own thread: jobs at once, timers
// on a fake clock that only advance() moves, window requests against a
// scripted window, dialogs with scripted answers. Nothing here waits.
#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tk/message.hpp"
#include "tk/runtime.hpp"
#include "tk/task.hpp"

namespace corvane::ui::testing {

// The window the tasks talk to: its answers, and what it was asked.
struct ScriptedWindow {
  tk::Size size{1280, 800};
  bool maximized = false;
  float scale = 1;
  std::optional<tk::Size> monitor = tk::Size{1920, 1080};
  bool closed = false;
  std::vector<tk::task::Window::Op> requests;
};

class InlineTasks {
 public:
  // Every action of `task`, in order; the messages they yield at once
  // (delays wait for advance()).
  std::vector<tk::Message> run(tk::Task task);
  // Moves the fake clock on by `by`: the delayed messages that fall due,
  // earliest first.
  std::vector<tk::Message> advance(std::chrono::milliseconds by);
  // The delays still waiting, as offsets from now.
  std::vector<std::chrono::milliseconds> pending_delays() const;
  // Runs the jobs held so far (see hold_jobs), in order: what they yield.
  std::vector<tk::Message> release_jobs();

  ScriptedWindow window;
  // Answers of the next dialogs, first in first out; an empty list (or no
  // answer left) is a cancelled dialog.
  std::deque<std::vector<std::filesystem::path>> dialog_answers;
  std::vector<tk::task::Dialog::Kind> dialogs_shown;
  std::vector<tk::task::Widget> widget_ops;
  // Where widget operations apply besides being recorded (a view's host).
  tk::Host* host = nullptr;
  std::string clipboard;
  std::size_t jobs_run = 0;
  // While set, jobs wait in `held_jobs` until release_jobs(), as a pool
  // thread that has not answered yet.
  bool hold_jobs = false;
  std::vector<tk::task::Job> held_jobs;

 private:
  struct Timer {
    std::chrono::milliseconds due;
    std::uint64_t order;
    tk::Message message;
  };
  std::chrono::milliseconds now_{0};
  std::uint64_t next_order_ = 0;
  std::vector<Timer> timers_;
};

}  // namespace corvane::ui::testing
