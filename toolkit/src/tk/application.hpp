#pragma once
// The windowed application: state lives with the application's own functions;
// the toolkit runs the loop of update, view and redraw.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tk/subscription.hpp"
#include "tk/task.hpp"
#include "tk/theme.hpp"
#include "tk/widget.hpp"

namespace tk {

struct WindowIcon {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

struct WindowSettings {
  Size size{1024, 768};
  std::optional<Size> min_size, max_size;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
  std::optional<WindowIcon> icon;
  // The least logical room the interface is laid out in: on a screen the
  // system scales (QT_SCALE_FACTOR, a dense screen), a window smaller than
  // this in logical pixels gives up as much of that scale as it must to lay
  // out at this size, but never more than down to one screen pixel per
  // logical pixel (a window smaller than that is laid out at its own size).
  std::optional<Size> least_layout;
};

// The factor on the window's own scale that fits `least` into a window of
// `window` (the system's logical pixels) on a screen of `device_ratio`
// screen pixels to each: 1 when the window holds it or the screen is not
// scaled, else the largest factor at which it does, no less than
// 1 / device_ratio.
float fitted_window_scale(Size window, float device_ratio, Size least);

// What the window has painted so far: the number of paints and the bounds
// (window pixels) of the last one's area. For tests and benches.
struct WindowPaints {
  std::uint64_t count = 0;
  Rect last;
};
WindowPaints window_paints();

class Application {
 public:
  using Boot = std::function<Task()>;
  using Update = std::function<Task(Message)>;
  using View = std::function<Element()>;
  Application(Boot boot, Update update, View view);
  Application& subscription(std::function<Subscription()> f) { subscription_ = std::move(f); return *this; }
  Application& title(std::function<std::string()> f) { title_ = std::move(f); return *this; }
  Application& theme(std::function<Theme()> f) { theme_ = std::move(f); return *this; }
  // Logical pixels per window pixel on top of the screen's own ratio (interface zoom).
  Application& scale_factor(std::function<float()> f) { scale_ = std::move(f); return *this; }
  Application& font(std::vector<std::uint8_t> bytes) {
    fonts_.push_back({std::move(bytes), {}});
    return *this;
  }
  // A font whose bytes live as long as the program (embedded data): read in
  // place, never copied.
  Application& static_font(std::span<const std::uint8_t> bytes) {
    fonts_.push_back({{}, bytes});
    return *this;
  }
  Application& default_font(std::string family) { default_font_ = std::move(family); return *this; }
  Application& window(WindowSettings s) { window_ = std::move(s); return *this; }
  // Runs until the window closes. An error when the window could not be made,
  // and, before boot runs or a window opens, when TK_WORKER_THREADS is not a
  // valid worker count (see worker_threads_setting) or the system refuses the
  // runtime's threads.
  std::expected<void, std::string> run();

 private:
  Boot boot_;
  Update update_;
  View view_;
  std::function<Subscription()> subscription_;
  std::function<std::string()> title_;
  std::function<Theme()> theme_;
  std::function<float()> scale_;
  struct FontBytes {
    std::vector<std::uint8_t> owned;
    std::span<const std::uint8_t> in_place;
  };
  std::vector<FontBytes> fonts_;
  std::string default_font_ = "Inter";
  WindowSettings window_;
};

Application application(Application::Boot boot, Application::Update update, Application::View view);

}  // namespace tk
