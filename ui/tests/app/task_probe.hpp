#pragma once
// What a task asks for, read without a window: the messages it would
// deliver (window questions answered from a script) and its widget and
// window operations.
#include <optional>
#include <vector>

#include "gui/app/message.hpp"
#include "gui/app/ui_msg.hpp"
#include "tk/task.hpp"

namespace corvane::ui::testing {

struct WindowAnswers {
  bool maximized = false;
  float scale = 1.0f;
  std::optional<tk::Size> monitor{};
  tk::Size size{1280, 800};
};

struct Probe {
  std::vector<Message> messages;        // in the order the actions stand
  std::vector<Message> delayed;         // sent after a delay
  std::vector<tk::task::Widget> widget_ops;
  std::vector<tk::task::Window> window_ops;
};

inline void collect(const tk::Message& m, std::vector<Message>& out) {
  if (const Message* inner = message_of(m)) out.push_back(*inner);
}

inline Probe probe(const tk::Task& task, const WindowAnswers& answers = {}) {
  Probe p;
  for (const auto& action : task.actions()) {
    if (const auto* e = std::get_if<tk::task::Emit>(&action)) collect(e->message, p.messages);
    if (const auto* d = std::get_if<tk::task::Delay>(&action)) collect(d->message, p.delayed);
    if (const auto* w = std::get_if<tk::task::Widget>(&action)) p.widget_ops.push_back(*w);
    if (const auto* w = std::get_if<tk::task::Window>(&action)) {
      p.window_ops.push_back(*w);
      using O = tk::task::Window::Op;
      switch (w->op) {
        case O::Size: if (w->on_size) collect(w->on_size(answers.size), p.messages); break;
        case O::IsMaximized: if (w->on_flag) collect(w->on_flag(answers.maximized), p.messages); break;
        case O::ScaleFactor: if (w->on_scale) collect(w->on_scale(answers.scale), p.messages); break;
        case O::MonitorSize: if (w->on_monitor) collect(w->on_monitor(answers.monitor), p.messages); break;
        default: break;
      }
    }
  }
  return p;
}

template <class T>
const T* find_message(const std::vector<Message>& messages) {
  for (const Message& m : messages)
    if (const T* t = m.get_if<T>()) return t;
  return nullptr;
}

}  // namespace corvane::ui::testing
