/*
 * Carries out a task's actions one after another on the calling thread and returns the messages
 * they yield, leaving their dispatch to the caller. Jobs can be held until `release_jobs`, and
 * delays wait in `timers_` until `advance` moves a clock of its own, so no real time has to pass.
 * Window, clipboard and dialog requests are recorded or answered from fields the test can set.
 */
#include "inline_tasks.hpp"

#include <algorithm>
#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

#include "tk/runtime.hpp"

namespace corvane::ui::testing {

namespace {

// Writes into the same vector as the other actions, so a stream's messages keep their place in the
// order. The pointer is good only while `run` is running.
struct CollectingSink : tk::Sink {
  std::vector<tk::Message>* out;
  explicit CollectingSink(std::vector<tk::Message>* o) : out(o) {}
  void send(tk::Message m) override { out->push_back(std::move(m)); }
};

}  // namespace

std::vector<tk::Message> InlineTasks::run(tk::Task task) {
  std::vector<tk::Message> out;
  CollectingSink sink(&out);
  for (auto& action : task.actions()) {
    std::visit(
        [&](auto& a) {
          using T = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<T, tk::task::Emit>) {
            out.push_back(std::move(a.message));
          } else if constexpr (std::is_same_v<T, tk::task::Job>) {
            // A held job is not counted in jobs_run until it really runs. The return leaves only
            // the lambda, so the task's later actions still go ahead.
            if (hold_jobs) {
              held_jobs.push_back(std::move(a));
              return;
            }
            ++jobs_run;
            // As the runtime does: an exception becomes on_failure's message.
            try {
              if (a.run) out.push_back(a.run());
            } catch (...) {
              if (a.on_failure) out.push_back(a.on_failure(tk::failure_text(std::current_exception())));
            }
          } else if constexpr (std::is_same_v<T, tk::task::Delay>) {
            // The due time is absolute, and the running number settles the order of timers due
            // together.
            timers_.push_back(Timer{now_ + a.after, next_order_++, std::move(a.message)});
          } else if constexpr (std::is_same_v<T, tk::task::Stream>) {
            try {
              // The producer runs to its end here, so one that never returns would hang the test.
              // If it throws, what it already sent stays and on_done still follows.
              if (a.produce) a.produce(sink);
            } catch (...) {
            }
            if (a.on_done) out.push_back(std::move(*a.on_done));
          } else if constexpr (std::is_same_v<T, tk::task::Widget>) {
            widget_ops.push_back(a);
            // The operation is recorded even when no view is attached to receive it.
            if (host) host->widget(a);
          } else if constexpr (std::is_same_v<T, tk::task::Window>) {
            using Op = tk::task::Window::Op;
            window.requests.push_back(a.op);
            switch (a.op) {
              case Op::Resize: window.size = a.size; break;
              case Op::Maximize: window.maximized = a.flag; break;
              case Op::IsMaximized: if (a.on_flag) out.push_back(a.on_flag(window.maximized)); break;
              case Op::Size: if (a.on_size) out.push_back(a.on_size(window.size)); break;
              case Op::ScaleFactor: if (a.on_scale) out.push_back(a.on_scale(window.scale)); break;
              case Op::MonitorSize: if (a.on_monitor) out.push_back(a.on_monitor(window.monitor)); break;
              case Op::Close: window.closed = true; break;
            }
          } else if constexpr (std::is_same_v<T, tk::task::ClipboardWrite>) {
            clipboard = a.text;
          } else if constexpr (std::is_same_v<T, tk::task::Dialog>) {
            dialogs_shown.push_back(a.kind);
            std::vector<std::filesystem::path> answer;
            // Each dialog uses up one prepared answer; with none left, on_result gets an empty
            // list of paths.
            if (!dialog_answers.empty()) {
              answer = std::move(dialog_answers.front());
              dialog_answers.pop_front();
            }
            if (a.on_result) out.push_back(a.on_result(std::move(answer)));
          }
        },
        action);
  }
  return out;
}

std::vector<tk::Message> InlineTasks::release_jobs() {
  std::vector<tk::task::Job> jobs = std::exchange(held_jobs, {});
  // Holding must be off during the run, or `run` would put the same jobs straight back into
  // held_jobs. The former setting returns afterwards.
  const bool held = std::exchange(hold_jobs, false);
  tk::Task batch;
  for (tk::task::Job& job : jobs) batch.actions().push_back(std::move(job));
  std::vector<tk::Message> out = run(std::move(batch));
  hold_jobs = held;
  return out;
}

std::vector<tk::Message> InlineTasks::advance(std::chrono::milliseconds by) {
  // The clock takes the whole step before any message is handed out, so a delay started in
  // response counts from the new time: a 100 ms timer renewed by its own message fires once in a
  // 1000 ms step, not ten times.
  now_ += by;
  std::stable_sort(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  std::vector<tk::Message> out;
  // Relies on the sort above, since everything before the first later timer is taken. A timer due
  // exactly now fires: with delays of 100 and 300 ms, a step of 300 gives both, a step of 200 only
  // the first.
  auto due_end = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.due > now_; });
  for (auto it = timers_.begin(); it != due_end; ++it) out.push_back(std::move(it->message));
  timers_.erase(timers_.begin(), due_end);
  return out;
}

// Gives the time still left, shortest first, not in the order the delays were started.
std::vector<std::chrono::milliseconds> InlineTasks::pending_delays() const {
  std::vector<std::chrono::milliseconds> out;
  for (const Timer& t : timers_) out.push_back(t.due - now_);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace corvane::ui::testing
