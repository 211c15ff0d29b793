/*
 * Runs the background side of an interface: tasks, timers, streams and subscriptions do their work
 * on other threads, and their results come back as messages in one queue. spawn() sends each
 * action of a task to the queue, the worker pool, the timer thread, a thread of its own or the
 * Host. track() starts and stops subscriptions to match the latest request. The owner collects
 * messages with drain(). Separate mutexes guard the queue, pool, timers, streams and
 * subscriptions, and user callbacks are mostly called with none of them held. InterfaceHost
 * answers window and dialog requests without a real window.
 */
#include "tk/runtime.hpp"

#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "tk/utf8.hpp"

namespace tk {

// ----- InterfaceHost -----
void InterfaceHost::widget(const task::Widget& op) {
  if (held_) waiting_.push_back(op);
  else apply(op);
}

// The list is taken out before it is replayed, in arrival order, so a second call has nothing left
// to apply.
void InterfaceHost::release_widgets() {
  held_ = false;
  for (const task::Widget& op : std::exchange(waiting_, {})) apply(op);
}

void InterfaceHost::apply(const task::Widget& op) {
  using O = task::Widget::Op;
  switch (op.op) {
    case O::Focus: ui_.focus(op.id); break;
    case O::FocusNext: ui_.focus_next(); break;
    case O::FocusPrevious: ui_.focus_previous(); break;
    case O::Unfocus: ui_.unfocus(); break;
    case O::ScrollTo: ui_.scroll_to(op.id, op.value); break;
    case O::SnapTo: ui_.snap_to(op.id, op.value); break;
  }
}

// Replies are sent only when the request carries a callback. The answers are fixed where there is
// no real window: scale 1, no monitor size, not maximized. Maximize and Close have no effect.
void InterfaceHost::window(const task::Window& op, Sink& out) {
  using O = task::Window::Op;
  switch (op.op) {
    case O::Resize: ui_.resize(op.size); break;
    case O::Size: if (op.on_size) out.send(op.on_size(ui_.window_size())); break;
    case O::ScaleFactor: if (op.on_scale) out.send(op.on_scale(1.f)); break;
    case O::MonitorSize: if (op.on_monitor) out.send(op.on_monitor(std::nullopt)); break;
    case O::IsMaximized: if (op.on_flag) out.send(op.on_flag(false)); break;
    case O::Maximize: case O::Close: break;
  }
}

// Answers at once with the preset dialog_answer, so nothing blocks on a user.
void InterfaceHost::dialog(const task::Dialog& op, Sink& out) {
  if (op.on_result) out.send(op.on_result(dialog_answer));
}

// ----- worker count -----
namespace {
// The value as it can be shown on one line: bytes that are not printable
// UTF-8 text are written as \xNN.
std::string shown(std::string_view value) {
  // Decided for the whole value: in valid text "é" stays as it is, but one bad byte anywhere makes
  // every byte from 0x80 up appear as \xNN.
  bool text = utf8::valid(value);
  std::string out = "\"";
  for (char ch : value) {
    auto c = static_cast<unsigned char>(ch);
    // Quotes and backslashes are escaped too, so the output can be told apart from its own
    // escapes. A tab becomes \x09.
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\' || (c >= 0x80 && !text)) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}
}  // namespace

// Null, meaning the variable is not set, gives 0, which the Runtime constructor turns into a
// default. A written "0" is an error instead. "8" gives 8, "007" gives 7, and "-4", "4 " and the
// empty text are not numbers.
std::expected<std::size_t, std::string> parse_worker_threads(const char* value) {
  if (!value) return 0;
  std::string_view v(value);
  std::string_view problem;
  std::size_t n = 0;
  if (!utf8::valid(v)) {
    problem = "is not valid text";
  } else {
    // Decimal digits only: from_chars alone would also take a leading minus sign.
    bool digits = !v.empty() && v.find_first_not_of("0123456789") == std::string_view::npos;
    auto ec = digits ? std::from_chars(v.data(), v.data() + v.size(), n).ec : std::errc::invalid_argument;
    if (!digits) problem = "is not a number";
    else if (ec == std::errc::result_out_of_range) problem = "is too large";
    else if (n == 0) problem = "is 0";
  }
  if (problem.empty()) return n;
  std::string message = kWorkerThreadsVariable;
  message += ' ';
  message += problem;
  message += " (";
  message += shown(v);
  message += "): it must be a positive whole number of worker threads";
  return std::unexpected(std::move(message));
}

std::expected<std::size_t, std::string> worker_threads_setting() {
  return parse_worker_threads(std::getenv(kWorkerThreadsVariable));
}

// ----- Runtime -----
struct Runtime::Impl : Sink {
  std::function<void()> wake;

  // Message queue.
  std::mutex queue_mutex;
  // Signalled by each send(); wait_for() sleeps on it until enough messages are queued.
  std::condition_variable queue_cv;
  std::deque<Message> queue;

  // Worker pool.
  std::mutex pool_mutex;
  std::condition_variable pool_cv;
  std::deque<std::function<void()>> jobs;
  std::vector<std::jthread> workers;
  bool stopping = false;
  // While true, workers leave queued jobs alone and new streams are put aside. Guarded by
  // pool_mutex, as are jobs and stopping.
  bool held = false;
  std::vector<std::function<void(std::stop_token)>> held_streams;  // under pool_mutex

  // Timers: one thread sleeping until the earliest entry.
  std::mutex timer_mutex;
  // The _any variant is needed because timer_loop waits with a stop_token, which the plain
  // condition_variable does not accept.
  std::condition_variable_any timer_cv;
  // A multimap, so that entries due at the same instant are all kept; they run in the order they
  // were added.
  std::multimap<Instant, std::function<void()>> timers;
  std::jthread timer_thread;

  // Streams and channels each run on their own thread.
  std::mutex stream_mutex;
  std::vector<std::jthread> streams;

  // Subscriptions by identity.
  struct Running {
    Subscription::Recipe recipe;
    // Shared with the pending timer entry, which can outlast this record. Clearing it makes that
    // entry do nothing when it comes due and ends the chain of ticks.
    std::shared_ptr<std::atomic<bool>> alive;
    std::shared_ptr<std::mutex> recipe_mutex;
    std::shared_ptr<Subscription::Recipe> latest;  // the closures of the latest request
    // Set for channels only; timers use the shared timer thread, and events and frames are driven
    // by broadcast() and tick_frames().
    std::optional<std::jthread> thread;
  };
  mutable std::mutex subs_mutex;
  std::map<std::string, Running> subs;
  std::uint64_t starts = 0;

  // Can be called from any thread. The wake callback runs after the queue lock is released, so it
  // may call drain() without deadlock.
  void send(Message m) override {
    {
      std::lock_guard lock(queue_mutex);
      queue.push_back(std::move(m));
    }
    queue_cv.notify_all();
    if (wake) wake();
  }

  void enqueue(std::function<void()> job) {
    {
      std::lock_guard lock(pool_mutex);
      jobs.push_back(std::move(job));
    }
    pool_cv.notify_one();
  }

  // Wakes the timer thread even for a later entry; its wait condition decides whether the new one
  // is due earlier.
  void schedule(Instant at, std::function<void()> f) {
    {
      std::lock_guard lock(timer_mutex);
      timers.emplace(at, std::move(f));
    }
    timer_cv.notify_all();
  }

  void worker_loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(pool_mutex);
        // Stopping overrides a hold, otherwise a held pool could never be joined.
        pool_cv.wait(lock, [&] { return stopping || (!held && !jobs.empty()); });
        // A stopping worker still runs jobs left in the queue; the destructor clears the queue
        // first so that only jobs already running are waited for.
        if (stopping && jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs without the lock, so a long job does not block others and a job may enqueue more.
      job();
    }
  }

  void timer_loop(std::stop_token st) {
    std::unique_lock lock(timer_mutex);
    while (!st.stop_requested()) {
      if (timers.empty()) {
        timer_cv.wait(lock, st, [&] { return !timers.empty(); });
        continue;
      }
      auto first = timers.begin()->first;
      if (Clock::now() < first) {
        // Wakes early only if an entry due before `first` arrives. When sleeping until 10:00, a
        // new entry for 9:59 ends the wait and one for 10:01 does not. The loop then looks at the
        // earliest entry again.
        timer_cv.wait_until(lock, st, first, [&] { return !timers.empty() && timers.begin()->first < first; });
        continue;
      }
      auto f = std::move(timers.begin()->second);
      timers.erase(timers.begin());
      // Unlocked during the call because a repeating tick schedules its next entry, which takes
      // timer_mutex. All timers share this thread, so a slow callback delays the rest.
      lock.unlock();
      f();
      lock.lock();
    }
  }

  void start_stream(std::function<void(std::stop_token)> body) {
    {
      // This lock is released before stream_mutex is taken, so the two are never held together
      // here.
      std::lock_guard lock(pool_mutex);
      if (held) {
        held_streams.push_back(std::move(body));
        return;
      }
    }
    std::lock_guard lock(stream_mutex);
    // Forget streams that have finished.
    std::erase_if(streams, [](std::jthread& t) { return !t.joinable(); });
    streams.emplace_back([body = std::move(body)](std::stop_token st) { body(st); });
  }

  void schedule_tick(std::shared_ptr<std::atomic<bool>> alive, std::shared_ptr<std::mutex> m,
                     std::shared_ptr<Subscription::Recipe> latest, std::chrono::nanoseconds period, Instant at) {
    schedule(at, [this, alive, m, latest, period, at] {
      if (!*alive) return;
      std::function<Message(Instant)> f;
      {
        std::lock_guard lock(*m);
        // Copied under the lock because track() can replace the recipe at any moment; the call
        // itself is made outside it.
        f = latest->on_tick;
      }
      if (f) send(f(at));
      // Next tick from the planned time, so a busy receiver does not drift the timer.
      Instant next = at + period;
      // After a long delay the missed ticks are skipped, not sent in a burst. With a period of 100
      // ms, a tick planned for 0 and run at 30 is followed by one at 100; run at 250, it is
      // followed by one at 350.
      if (next < Clock::now()) next = Clock::now() + period;
      schedule_tick(alive, m, latest, period, next);
    });
  }
};

Runtime::Runtime(std::size_t workers, std::function<void()> wake) : impl_(std::make_unique<Impl>()) {
  impl_->wake = std::move(wake);
  // hardware_concurrency() may return 0 when the count is unknown; the minimum of 2 covers that
  // and single-core machines.
  if (workers == 0) workers = std::max(2u, std::thread::hardware_concurrency());
  try {
    for (std::size_t i = 0; i < workers; ++i) impl_->workers.emplace_back([this] { impl_->worker_loop(); });
    impl_->timer_thread = std::jthread([this](std::stop_token st) { impl_->timer_loop(st); });
  } catch (...) {
    // The system refused a thread: the workers already started would wait
    // for jobs for ever, so they are told to stop before the error goes on.
    {
      std::lock_guard lock(impl_->pool_mutex);
      impl_->stopping = true;
    }
    impl_->pool_cv.notify_all();
    impl_->workers.clear();
    throw;
  }
}

// Stops the sources one kind at a time while the queue and its mutexes still exist, since every
// thread may call send() until it is joined.
Runtime::~Runtime() {
  {
    std::lock_guard lock(impl_->subs_mutex);
    for (auto& [id, r] : impl_->subs) {
      *r.alive = false;
      if (r.thread) r.thread->request_stop();
    }
    impl_->subs.clear();  // joins channel threads
  }
  {
    std::lock_guard lock(impl_->pool_mutex);
    impl_->stopping = true;
    // Jobs that have not begun are dropped; clear() on the workers below then waits for the
    // running ones.
    impl_->jobs.clear();
  }
  impl_->pool_cv.notify_all();
  impl_->workers.clear();
  impl_->timer_thread.request_stop();
  // Assigning an empty jthread joins the old one.
  impl_->timer_thread = {};
  {
    std::lock_guard lock(impl_->stream_mutex);
    for (auto& t : impl_->streams) t.request_stop();
  }
  // Joins each stream. A task's stream is not given the stop token, so this waits until its
  // produce function returns.
  impl_->streams.clear();
}

namespace {
struct ForwardSink : Sink {
  Sink& to;
  explicit ForwardSink(Sink& t) : to(t) {}
  void send(Message m) override { to.send(std::move(m)); }
};

}  // namespace

// `e` must not be null. Something thrown that is not a std::exception has no text to read and
// gives the fixed answer.
std::string failure_text(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown failure";
  }
}

// Moves the actions' contents out of the task. Widget, window, clipboard and dialog actions run
// right here on the calling thread and are dropped when `host` is null. The others capture the
// Impl by reference, which holds because the destructor joins all threads before the Impl goes.
void Runtime::spawn(Task task, Host* host) {
  Impl& im = *impl_;
  for (auto& action : task.actions()) {
    std::visit(
        [&](auto& a) {
          using T = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<T, task::Emit>) {
            im.send(std::move(a.message));
          } else if constexpr (std::is_same_v<T, task::Job>) {
            im.enqueue([&im, job = std::move(a)] {
              std::exception_ptr failure;
              std::optional<Message> result;
              try {
                if (job.run) result = job.run();
              } catch (...) {
                failure = std::current_exception();
              }
              // A failed job sends its on_failure message or, without a handler, nothing. A job
              // that returns no message ends silently as well.
              if (failure) {
                if (!job.on_failure) return;
                try {
                  im.send(job.on_failure(failure_text(failure)));
                } catch (...) {
                  // A failing failure handler has nobody left to tell.
                }
                return;
              }
              if (result) im.send(std::move(*result));
            });
          } else if constexpr (std::is_same_v<T, task::Delay>) {
            im.schedule(Clock::now() + a.after, [&im, m = std::move(a.message)]() mutable { im.send(std::move(m)); });
          } else if constexpr (std::is_same_v<T, task::Stream>) {
            im.start_stream([&im, s = std::move(a)](std::stop_token) {
              ForwardSink sink(im);
              try {
                if (s.produce) s.produce(sink);
              } catch (...) {
                // The stream ends early; its completion still arrives.
              }
              // Sent after produce has returned or thrown, so it is queued behind the stream's own
              // messages.
              if (s.on_done) im.send(*s.on_done);
            });
          } else if constexpr (std::is_same_v<T, task::Widget>) {
            if (host) host->widget(a);
          } else if constexpr (std::is_same_v<T, task::Window>) {
            if (host) host->window(a, im);
          } else if constexpr (std::is_same_v<T, task::ClipboardWrite>) {
            if (host) host->clipboard_write(a.text);
          } else if constexpr (std::is_same_v<T, task::Dialog>) {
            if (host) host->dialog(a, im);
          }
        },
        action);
  }
}

// Holds back queued jobs and new streams only. Jobs already running, delays and subscriptions go
// on.
void Runtime::hold_background() {
  std::lock_guard lock(impl_->pool_mutex);
  impl_->held = true;
}

void Runtime::release_background() {
  std::vector<std::function<void(std::stop_token)>> streams;
  {
    std::lock_guard lock(impl_->pool_mutex);
    if (!impl_->held) return;
    impl_->held = false;
    streams.swap(impl_->held_streams);
  }
  impl_->pool_cv.notify_all();
  // Outside the lock, because start_stream() takes pool_mutex itself and would deadlock on it. The
  // hold must already be cleared, or the streams would be put aside again.
  for (auto& body : streams) impl_->start_stream(std::move(body));
}

void Runtime::post(Message m) { impl_->send(std::move(m)); }

// Returns at once with what is queued, oldest first, and an empty vector when there is nothing.
std::vector<Message> Runtime::drain() {
  std::lock_guard lock(impl_->queue_mutex);
  std::vector<Message> out(std::make_move_iterator(impl_->queue.begin()), std::make_move_iterator(impl_->queue.end()));
  impl_->queue.clear();
  return out;
}

// Leaves the messages in the queue for drain(). False means the timeout passed with fewer than
// `count` queued; a count of 0 is met at once.
bool Runtime::wait_for(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->queue_mutex);
  return impl_->queue_cv.wait_for(lock, timeout, [&] { return impl_->queue.size() >= count; });
}

// Compares the request with what is running, by identity. With A and B running, a request for B
// and C stops A, refreshes B and starts C.
void Runtime::track(const Subscription& subscription) {
  Impl& im = *impl_;
  std::map<std::string, const Subscription::Recipe*> wanted;
  for (const auto& r : subscription.recipes()) wanted.emplace(r.identity, &r);  // first of a duplicate wins
  std::vector<Impl::Running> stopped;
  {
    std::lock_guard lock(im.subs_mutex);
    for (auto it = im.subs.begin(); it != im.subs.end();) {
      if (!wanted.contains(it->first)) {
        *it->second.alive = false;
        if (it->second.thread) it->second.thread->request_stop();
        // Moved out instead of destroyed, since destroying a channel's jthread waits for its
        // thread.
        stopped.push_back(std::move(it->second));
        it = im.subs.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& [id, recipe] : wanted) {
      if (auto it = im.subs.find(id); it != im.subs.end()) {
        // Kept: the newest closures take over, the source keeps running.
        std::lock_guard rl(*it->second.recipe_mutex);
        *it->second.latest = *recipe;
        it->second.recipe = *recipe;
        continue;
      }
      Impl::Running run;
      run.recipe = *recipe;
      run.alive = std::make_shared<std::atomic<bool>>(true);
      run.recipe_mutex = std::make_shared<std::mutex>();
      run.latest = std::make_shared<Subscription::Recipe>(*recipe);
      ++im.starts;
      switch (recipe->kind) {
        case Subscription::Kind::Timer:
          // The first tick comes one full period after the start, not at once.
          im.schedule_tick(run.alive, run.recipe_mutex, run.latest, recipe->period, Clock::now() + recipe->period);
          break;
        case Subscription::Kind::Channel: {
          // A copy made at the start, so a running channel never reads the recipe that later calls
          // replace.
          auto produce = recipe->produce;
          run.thread.emplace([&im, produce](std::stop_token st) {
            ForwardSink sink(im);
            try {
              if (produce) produce(sink, st);
            } catch (...) {
              // An outside stream that fails just ends.
            }
          });
          break;
        }
        case Subscription::Kind::Events:
        case Subscription::Kind::Frames:
          break;
      }
      im.subs.emplace(id, std::move(run));
    }
  }
  stopped.clear();  // joins channel threads outside the lock
}

// Listeners are copied under the lock and called without it, so one of them may call back into the
// subscriptions. They run on the calling thread, in order of identity.
void Runtime::broadcast(const Event& event, EventStatus status) {
  std::vector<std::function<std::optional<Message>(const Event&, EventStatus)>> listeners;
  {
    std::lock_guard lock(impl_->subs_mutex);
    for (auto& [id, r] : impl_->subs)
      if (r.recipe.kind == Subscription::Kind::Events && r.recipe.on_event) listeners.push_back(r.recipe.on_event);
  }
  for (auto& l : listeners)
    if (auto m = l(event, status)) impl_->send(std::move(*m));
}

// True even for a Frames subscription without an on_tick, which tick_frames() skips.
bool Runtime::wants_frames() const {
  std::lock_guard lock(impl_->subs_mutex);
  for (auto& [id, r] : impl_->subs) if (r.recipe.kind == Subscription::Kind::Frames) return true;
  return false;
}

void Runtime::tick_frames(Instant now) {
  std::vector<std::function<Message(Instant)>> ticks;
  {
    std::lock_guard lock(impl_->subs_mutex);
    for (auto& [id, r] : impl_->subs)
      if (r.recipe.kind == Subscription::Kind::Frames && r.recipe.on_tick) ticks.push_back(r.recipe.on_tick);
  }
  for (auto& t : ticks) impl_->send(t(now));
}

std::size_t Runtime::running_subscriptions() const {
  std::lock_guard lock(impl_->subs_mutex);
  return impl_->subs.size();
}

std::size_t Runtime::worker_count() const { return impl_->workers.size(); }

// Counts starts, not what is running: requests for A, then A and B, then B, then A and B again
// give 3, since A starts twice and B is kept.
std::uint64_t Runtime::subscription_starts() const {
  std::lock_guard lock(impl_->subs_mutex);
  return impl_->starts;
}

}  // namespace tk
