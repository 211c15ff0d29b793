/*
 * Builds the Task and Subscription values that an application returns, and rewrites them when a
 * parent maps a child's messages. A factory packs its arguments into an action or a recipe, batch
 * joins the lists flat, and nothing is started here: the values only describe work. Both
 * map_messages functions wrap the stored callbacks around one shared converter, using through()
 * for plain callbacks and MappingSink for producers that send. Subscriptions also carry an
 * identity string, which mapping and with_key lengthen, so the order of those calls shows in the
 * result.
 */
#include "tk/subscription.hpp"
#include "tk/task.hpp"

#include <charconv>
#include <iterator>

namespace tk {

namespace {
// Sets only the operation. The caller fills the one field that goes with it, and the callbacks
// left empty are skipped by through() when the task is mapped.
task::Window window_op(task::Window::Op op) {
  task::Window w;
  w.op = op;
  return w;
}
task::Widget widget_op(task::Widget::Op op, std::string id = {}, float value = 0) {
  task::Widget w;
  w.op = op;
  w.id = std::move(id);
  w.value = value;
  return w;
}
// Declared ahead because the dialog factories call it before its definition at the end; both
// unnamed namespaces are the same one within this source.
Task dialog_op(task::Dialog::Kind kind, FileDialog o, std::function<Message(std::vector<std::filesystem::path>)> f);
}  // namespace

namespace {
// Passes what a stream or channel sends through a mapping.
struct MappingSink : Sink {
  // Both references are borrowed. The sink lives on the stack of a wrapped producer's call, so a
  // producer must not keep its Sink& after it returns.
  Sink& to;
  const detail::Convert& convert;
  MappingSink(Sink& t, const detail::Convert& c) : to(t), convert(c) {}
  // The conversion runs on the thread that calls send, so a converter may run on several threads
  // at once.
  void send(Message m) override { to.send(convert(std::move(m))); }
};

// Makes a message-producing callback produce through `c`; an absent one stays absent.
template <class... A>
void through(std::function<Message(A...)>& f, const std::shared_ptr<const detail::Convert>& c) {
  // The old callback moves into the closure before the closure is assigned back to f. Without the
  // test, an absent callback would become a present one that throws std::bad_function_call when
  // called. Holding c by value keeps the converter alive as long as the callback.
  if (f) f = [g = std::move(f), c](A... args) { return (*c)(g(std::forward<A>(args)...)); };
}
}  // namespace

// Each mapping wraps the previous one, so map(f) followed by map(g) delivers g(f(message)).
Task Task::map_messages(std::shared_ptr<const detail::Convert> c) && {
  for (auto& action : actions_) {
    std::visit(
        [&](auto& a) {
          using T = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<T, task::Emit> || std::is_same_v<T, task::Delay>) {
            a.message = (*c)(std::move(a.message));
          } else if constexpr (std::is_same_v<T, task::Job>) {
            through(a.run, c);
            through(a.on_failure, c);
          } else if constexpr (std::is_same_v<T, task::Stream>) {
            // The sink is made anew for each call of the producer, while the closure's copy of c
            // keeps alive the converter it refers to.
            if (a.produce)
              a.produce = [produce = std::move(a.produce), c](Sink& out) {
                MappingSink sink(out, *c);
                produce(sink);
              };
            // The end message is stored beside the producer and never passes through its
            // MappingSink, so it needs its own conversion, done now rather than when the stream
            // ends.
            if (a.on_done) a.on_done = (*c)(std::move(*a.on_done));
          } else if constexpr (std::is_same_v<T, task::Window>) {
            through(a.on_size, c);
            through(a.on_flag, c);
            through(a.on_scale, c);
            through(a.on_monitor, c);
          } else if constexpr (std::is_same_v<T, task::Dialog>) {
            through(a.on_result, c);
          } else {
            // These two actions hold no message, so there is nothing to convert. The condition
            // depends on T, so adding another alternative to task::Action fails to compile here
            // instead of slipping through unmapped.
            static_assert(std::is_same_v<T, task::Widget> || std::is_same_v<T, task::ClipboardWrite>,
                          "a new kind of task action: say here how its messages are mapped");
          }
        },
        action);
  }
  // *this is an lvalue even in an && method; without the move the whole action list would be
  // copied.
  return std::move(*this);
}

Task Task::done(Message m) { return of(task::Emit{std::move(m)}); }
Task Task::batch(std::vector<Task> tasks) {
  Task t;
  // Order is kept and empty tasks add nothing: batches of two, zero and one actions give three,
  // and a batch of empty tasks is still is_none().
  for (auto& x : tasks) for (auto& a : x.actions_) t.actions_.push_back(std::move(a));
  return t;
}
Task Task::perform(std::function<Message()> job, std::function<Message(std::string)> on_failure) {
  return of(task::Job{std::move(job), std::move(on_failure)});
}
Task Task::delay(std::chrono::milliseconds after, Message m) { return of(task::Delay{after, std::move(m)}); }
Task Task::stream(std::function<void(Sink&)> produce, std::optional<Message> on_done) {
  return of(task::Stream{std::move(produce), std::move(on_done)});
}
Task Task::focus(std::string id) { return of(widget_op(task::Widget::Op::Focus, std::move(id))); }
Task Task::focus_next() { return of(task::Widget{task::Widget::Op::FocusNext, {}}); }
Task Task::focus_previous() { return of(task::Widget{task::Widget::Op::FocusPrevious, {}}); }
Task Task::unfocus() { return of(task::Widget{task::Widget::Op::Unfocus, {}}); }
// One float field serves two operations: an offset for ScrollTo, a relative position for SnapTo.
// Only op tells them apart.
Task Task::scroll_to(std::string id, float y) { return of(widget_op(task::Widget::Op::ScrollTo, std::move(id), y)); }
Task Task::snap_to(std::string id, float rel) { return of(widget_op(task::Widget::Op::SnapTo, std::move(id), rel)); }

Task Task::resize_window(Size size) { task::Window w = window_op(task::Window::Op::Resize); w.size = size; return of(std::move(w)); }
Task Task::maximize(bool m) { task::Window w = window_op(task::Window::Op::Maximize); w.flag = m; return of(std::move(w)); }
Task Task::window_size(std::function<Message(Size)> f) { task::Window w = window_op(task::Window::Op::Size); w.on_size = std::move(f); return of(std::move(w)); }
Task Task::scale_factor(std::function<Message(float)> f) { task::Window w = window_op(task::Window::Op::ScaleFactor); w.on_scale = std::move(f); return of(std::move(w)); }
Task Task::monitor_size(std::function<Message(std::optional<Size>)> f) {
  task::Window w = window_op(task::Window::Op::MonitorSize);
  w.on_monitor = std::move(f);
  return of(std::move(w));
}
Task Task::is_maximized(std::function<Message(bool)> f) {
  task::Window w = window_op(task::Window::Op::IsMaximized);
  w.on_flag = std::move(f);
  return of(std::move(w));
}
Task Task::close_window() { return of(window_op(task::Window::Op::Close)); }
Task Task::write_clipboard(std::string text) { return of(task::ClipboardWrite{std::move(text)}); }
// The options pass through unchanged, so choosing several files depends on the caller having set
// o.multiple.
Task Task::open_files(FileDialog o, std::function<Message(std::vector<std::filesystem::path>)> f) {
  return dialog_op(task::Dialog::Kind::OpenFiles, std::move(o), std::move(f));
}
Task Task::save_file(FileDialog o, std::function<Message(std::vector<std::filesystem::path>)> f) {
  return dialog_op(task::Dialog::Kind::SaveFile, std::move(o), std::move(f));
}
Task Task::pick_folder(FileDialog o, std::function<Message(std::vector<std::filesystem::path>)> f) {
  return dialog_op(task::Dialog::Kind::Folder, std::move(o), std::move(f));
}

// ----- subscriptions -----
Subscription Subscription::batch(std::vector<Subscription> subs) {
  Subscription s;
  // Recipes with equal identities are not merged here: two every(100ms) subscriptions give two
  // recipes, both named "every/100".
  for (auto& x : subs) for (auto& r : x.recipes_) s.recipes_.push_back(std::move(r));
  return s;
}
Subscription Subscription::every(std::chrono::milliseconds period, std::function<Message(Instant)> f) {
  Subscription s;
  Recipe r;
  r.kind = Kind::Timer;
  // Only the period counts, so 250 ms gives "every/250" whatever the callback is. Timers of one
  // period with different callbacks need with_key or map to differ.
  r.identity = "every/" + std::to_string(period.count());
  r.period = period;
  r.on_tick = std::move(f);
  s.recipes_.push_back(std::move(r));
  return s;
}
Subscription Subscription::channel(std::string key, std::function<void(Sink&, std::stop_token)> produce) {
  Subscription s;
  Recipe r;
  r.kind = Kind::Channel;
  // What the producer captures is not part of the identity, so a changed capture shows only if the
  // key changes too. The prefix keeps a channel and an events listener with the same key apart.
  r.identity = "channel/" + key;
  r.produce = std::move(produce);
  s.recipes_.push_back(std::move(r));
  return s;
}
Subscription Subscription::events(std::string key, std::function<std::optional<Message>(const Event&, EventStatus)> f) {
  Subscription s;
  Recipe r;
  r.kind = Kind::Events;
  r.identity = "events/" + key;
  r.on_event = std::move(f);
  s.recipes_.push_back(std::move(r));
  return s;
}
Subscription Subscription::key_presses(std::function<std::optional<Message>(const Key&, Modifiers)> f) {
  // The key is fixed, so two key_presses subscriptions share an identity unless with_key or map
  // separates them.
  return events("key_presses", [f = std::move(f)](const Event& e, EventStatus st) -> std::optional<Message> {
    if (st == EventStatus::Captured) return std::nullopt;
    if (auto* k = std::get_if<event::KeyPressed>(&e)) return f(k->key, k->modifiers);
    return std::nullopt;
  });
}
Subscription Subscription::mouse_releases(std::function<std::optional<Message>(MouseButton)> f) {
  // The status is ignored, so a release that a widget captured still reaches f, unlike a captured
  // key press.
  return events("mouse_releases", [f = std::move(f)](const Event& e, EventStatus) -> std::optional<Message> {
    if (auto* b = std::get_if<event::ButtonReleased>(&e)) return f(b->button);
    return std::nullopt;
  });
}
Subscription Subscription::window_resizes(std::function<Message(Size)> f) {
  return events("window_resizes", [f = std::move(f)](const Event& e, EventStatus) -> std::optional<Message> {
    if (auto* r = std::get_if<event::WindowResized>(&e)) return f(r->size);
    return std::nullopt;
  });
}
Subscription Subscription::frames(std::function<Message(Instant)> f) {
  Subscription s;
  Recipe r;
  r.kind = Kind::Frames;
  // There is nothing to tell two frame subscriptions apart by, so they share this name. The period
  // stays zero, and on_tick is shared with timers, so kind must be checked to know which is meant.
  r.identity = "frames";
  r.on_tick = std::move(f);
  s.recipes_.push_back(std::move(r));
  return s;
}
// A function pointer at 0x4f20 adds "|map:", its type name and "@4f20"; other callables pass 0 and
// get the type name alone.
std::string Subscription::address_tag(const std::type_info& type, std::uintptr_t address) {
  std::string tag = "|map:";
  tag += type.name();
  if (address != 0) {
    // Two hex digits per byte hold the largest address, so to_chars cannot run out of room. It
    // writes no terminator, hence the append by range.
    char buf[2 * sizeof(std::uintptr_t)];
    auto [end, ec] = std::to_chars(std::begin(buf), std::end(buf), address, 16);
    tag += '@';
    tag.append(std::begin(buf), end);
  }
  return tag;
}

Subscription Subscription::map_messages(std::shared_ptr<const detail::Convert> c, std::string_view tag) && {
  for (auto& r : recipes_) {
    // Tags pile up in call order: with_key("k") before map gives "every/100#k|map:...", after it
    // "every/100|map:...#k", which are different identities.
    r.identity += tag;
    through(r.on_tick, c);
    if (r.produce)
      r.produce = [produce = std::move(r.produce), c](Sink& out, std::stop_token st) {
        MappingSink sink(out, *c);
        produce(sink, std::move(st));
      };
    if (r.on_event)
      r.on_event = [f = std::move(r.on_event), c](const Event& e, EventStatus status) -> std::optional<Message> {
        // Only a real answer is converted; an event the listener ignores stays without a message.
        if (auto m = f(e, status)) return (*c)(std::move(*m));
        return std::nullopt;
      };
  }
  return std::move(*this);
}

Subscription& Subscription::with_key(std::string_view key) {
  // Touches only the recipes present now, and repeated keys add up: "a" then "b" gives "#a#b". The
  // result is an lvalue, so calling map on it directly copies the subscription.
  for (auto& r : recipes_) { r.identity += "#"; r.identity += key; }
  return *this;
}

}  // namespace tk

namespace tk {
namespace {
Task dialog_op(task::Dialog::Kind kind, FileDialog o, std::function<Message(std::vector<std::filesystem::path>)> f) {
  task::Dialog d;
  d.kind = kind;
  d.options = std::move(o);
  d.on_result = std::move(f);
  // Task::of is private, so this free function appends through the public actions() instead.
  Task t = Task::none();
  t.actions().push_back(std::move(d));
  return t;
}
}  // namespace
}  // namespace tk
