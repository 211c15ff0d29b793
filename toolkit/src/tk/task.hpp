#pragma once
// Tasks: what `update` asks the runtime to do next.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tk/geometry.hpp"
#include "tk/message.hpp"
#include "tk/typed.hpp"

namespace tk {

// Where a stream or channel delivers its messages; any thread may call send.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void send(Message m) = 0;
};

struct FileFilter {
  std::string name;                     // "Images"
  std::vector<std::string> extensions;  // {"png", "jpg"}
};

struct FileDialog {
  std::string title;
  std::vector<FileFilter> filters;
  std::filesystem::path directory;
  std::string file_name;  // proposed name for saving
  bool multiple = false;
};

namespace task {
struct Emit { Message message; };
struct Job {
  std::function<Message()> run;                    // on a worker thread
  std::function<Message(std::string)> on_failure;  // an exception's text
};
struct Delay { std::chrono::milliseconds after; Message message; };
struct Stream {
  std::function<void(Sink&)> produce;  // on its own thread
  std::optional<Message> on_done;
};
struct Widget {
  enum class Op : std::uint8_t { Focus, FocusNext, FocusPrevious, Unfocus, ScrollTo, SnapTo };
  Op op = Op::Focus;
  std::string id;
  float value = 0;
};
struct Window {
  enum class Op : std::uint8_t { Resize, Maximize, IsMaximized, Size, ScaleFactor, MonitorSize, Close };
  Op op = Op::Resize;
  Size size;
  bool flag = false;
  std::function<Message(Size)> on_size;
  std::function<Message(bool)> on_flag;
  std::function<Message(float)> on_scale;
  std::function<Message(std::optional<Size>)> on_monitor;
};
struct ClipboardWrite { std::string text; };
struct Dialog {
  enum class Kind : std::uint8_t { OpenFiles, SaveFile, Folder };
  Kind kind = Kind::OpenFiles;
  FileDialog options;
  std::function<Message(std::vector<std::filesystem::path>)> on_result;  // empty when cancelled
};
using Action = std::variant<Emit, Job, Delay, Stream, Widget, Window, ClipboardWrite, Dialog>;
}  // namespace task

class Task {
 public:
  Task() = default;
  static Task none() { return {}; }
  static Task done(Message m);
  static Task batch(std::vector<Task> tasks);
  // Runs `job` on a worker; its message is delivered. An exception becomes on_failure(text).
  static Task perform(std::function<Message()> job, std::function<Message(std::string)> on_failure);
  static Task delay(std::chrono::milliseconds after, Message m);
  static Task stream(std::function<void(Sink&)> produce, std::optional<Message> on_done = std::nullopt);

  static Task focus(std::string id);
  static Task focus_next();
  static Task focus_previous();
  static Task unfocus();
  static Task scroll_to(std::string id, float offset_y);
  static Task snap_to(std::string id, float relative_y);

  static Task resize_window(Size size);
  static Task maximize(bool maximized);
  static Task window_size(std::function<Message(Size)> f);
  static Task is_maximized(std::function<Message(bool)> f);
  static Task scale_factor(std::function<Message(float)> f);
  static Task monitor_size(std::function<Message(std::optional<Size>)> f);
  static Task close_window();
  static Task write_clipboard(std::string text);

  static Task open_files(FileDialog options, std::function<Message(std::vector<std::filesystem::path>)> f);
  static Task save_file(FileDialog options, std::function<Message(std::vector<std::filesystem::path>)> f);
  static Task pick_folder(FileDialog options, std::function<Message(std::vector<std::filesystem::path>)> f);

  // The same task, with every message it produces passed through `f`: emitted
  // and delayed messages, job results and failures, stream messages and the
  // stream's end, window and dialog answers. `f` takes the child's message
  // type (name it, map<ChildMsg>(...), when `f` is generic) and returns the
  // parent's message or a tk::Message; another type stops the program as
  // tk::map does. Messages already in the task are converted here and now;
  // the others where they are produced, on whichever thread that is.
  template <class ChildMsg = void, class F>
  Task map(F f) && {
    return std::move(*this).map_messages(detail::converter<ChildMsg>(std::move(f), "tk::Task::map"));
  }
  template <class ChildMsg = void, class F>
  Task map(F f) const& { return Task(*this).map<ChildMsg>(std::move(f)); }

  bool is_none() const { return actions_.empty(); }
  const std::vector<task::Action>& actions() const { return actions_; }
  std::vector<task::Action>& actions() { return actions_; }

 private:
  Task map_messages(std::shared_ptr<const detail::Convert> convert) &&;
  static Task of(task::Action a) { Task t; t.actions_.push_back(std::move(a)); return t; }
  std::vector<task::Action> actions_;
};

}  // namespace tk
