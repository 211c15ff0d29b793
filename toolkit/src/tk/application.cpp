#include "tk/application.hpp"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "internal/qt_paint.hpp"
#include "tk/damage.hpp"
#include "tk/platform.hpp"
#include "tk/runtime.hpp"
#include "tk/text.hpp"

namespace tk {

Application::Application(Boot boot, Update update, View view)
    : boot_(std::move(boot)), update_(std::move(update)), view_(std::move(view)) {}

Application application(Application::Boot boot, Application::Update update, Application::View view) {
  return Application(std::move(boot), std::move(update), std::move(view));
}

namespace {

std::mutex g_paints_mutex;
WindowPaints g_paints;

void record_window_paint(const QRect& area) {
  std::lock_guard lock(g_paints_mutex);
  ++g_paints.count;
  g_paints.last = Rect(float(area.x()), float(area.y()), float(area.width()), float(area.height()));
}

}  // namespace

WindowPaints window_paints() {
  std::lock_guard lock(g_paints_mutex);
  return g_paints;
}

namespace {

class SystemClipboard : public Clipboard {
 public:
  std::string read() override { return QGuiApplication::clipboard()->text().toStdString(); }
  void write(std::string t) override { QGuiApplication::clipboard()->setText(QString::fromStdString(t)); }
};

NamedKey named_key(int k) {
  switch (k) {
    case Qt::Key_F1: return NamedKey::F1;
    case Qt::Key_F2: return NamedKey::F2;
    case Qt::Key_F3: return NamedKey::F3;
    case Qt::Key_F4: return NamedKey::F4;
    case Qt::Key_F5: return NamedKey::F5;
    case Qt::Key_F6: return NamedKey::F6;
    case Qt::Key_F7: return NamedKey::F7;
    case Qt::Key_F8: return NamedKey::F8;
    case Qt::Key_F9: return NamedKey::F9;
    case Qt::Key_F10: return NamedKey::F10;
    case Qt::Key_F11: return NamedKey::F11;
    case Qt::Key_F12: return NamedKey::F12;
    case Qt::Key_Escape: return NamedKey::Escape;
    case Qt::Key_Up: return NamedKey::ArrowUp;
    case Qt::Key_Down: return NamedKey::ArrowDown;
    case Qt::Key_Left: return NamedKey::ArrowLeft;
    case Qt::Key_Right: return NamedKey::ArrowRight;
    case Qt::Key_Home: return NamedKey::Home;
    case Qt::Key_End: return NamedKey::End;
    case Qt::Key_PageUp: return NamedKey::PageUp;
    case Qt::Key_PageDown: return NamedKey::PageDown;
    case Qt::Key_Delete: return NamedKey::Delete;
    case Qt::Key_Insert: return NamedKey::Insert;
    case Qt::Key_Tab: case Qt::Key_Backtab: return NamedKey::Tab;
    case Qt::Key_Space: return NamedKey::Space;
    case Qt::Key_Return: case Qt::Key_Enter: return NamedKey::Enter;
    case Qt::Key_Backspace: return NamedKey::Backspace;
    case Qt::Key_Shift: return NamedKey::Shift;
    case Qt::Key_Control: return NamedKey::Control;
    case Qt::Key_Alt: return NamedKey::Alt;
    case Qt::Key_Meta: return NamedKey::Super;
    default: return NamedKey::None;
  }
}

Modifiers modifiers(Qt::KeyboardModifiers m) {
  Modifiers out;
  if (m & Qt::ShiftModifier) out.bits |= Modifiers::kShift;
  if (m & Qt::ControlModifier) out.bits |= Modifiers::kControl;
  if (m & Qt::AltModifier) out.bits |= Modifiers::kAlt;
  if (m & Qt::MetaModifier) out.bits |= Modifiers::kLogo;
  return out;
}

MouseButton button(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    case Qt::BackButton: return MouseButton::Back;
    case Qt::ForwardButton: return MouseButton::Forward;
    default: return MouseButton::Left;
  }
}

Qt::CursorShape shape(Interaction i) {
  switch (i) {
    case Interaction::Pointer: return Qt::PointingHandCursor;
    case Interaction::Grab: return Qt::OpenHandCursor;
    case Interaction::Grabbing: return Qt::ClosedHandCursor;
    case Interaction::Text: return Qt::IBeamCursor;
    case Interaction::Crosshair: return Qt::CrossCursor;
    case Interaction::ResizeHorizontal: return Qt::SizeHorCursor;
    case Interaction::ResizeVertical: return Qt::SizeVerCursor;
    case Interaction::NotAllowed: return Qt::ForbiddenCursor;
    default: return Qt::ArrowCursor;
  }
}

QString filter_string(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const auto& f : filters) {
    QStringList pats;
    for (const auto& e : f.extensions) pats << QString::fromStdString("*." + e);
    parts << QString::fromStdString(f.name) + " (" + pats.join(' ') + ")";
  }
  return parts.join(";;");
}

class Window;

// Window and dialog requests, answered on the GUI thread.
class WindowHost : public InterfaceHost {
 public:
  WindowHost(UserInterface& ui, Clipboard* cb, QWindow* w, const float* scale)
      : InterfaceHost(ui, cb), window_(w), scale_(scale) {}
  void window(const task::Window& op, Sink& out) override {
    using O = task::Window::Op;
    switch (op.op) {
      case O::Resize:
        window_->resize(int(std::lround(op.size.width * *scale_)), int(std::lround(op.size.height * *scale_)));
        break;
      case O::Maximize: op.flag ? window_->showMaximized() : window_->showNormal(); break;
      case O::Size: if (op.on_size) out.send(op.on_size(ui_.window_size())); break;
      // Screen pixels per logical pixel: the system's ratio and the window's own scale.
      case O::ScaleFactor: if (op.on_scale) out.send(op.on_scale(float(window_->devicePixelRatio()) * *scale_)); break;
      case O::MonitorSize:
        if (op.on_monitor) {
          QScreen* s = window_->screen();
          out.send(op.on_monitor(s ? std::optional<Size>(Size{float(s->size().width()), float(s->size().height())}) : std::nullopt));
        }
        break;
      case O::IsMaximized:
        if (op.on_flag) out.send(op.on_flag(window_->windowStates() & Qt::WindowMaximized));
        break;
      case O::Close: window_->close(); break;
    }
  }
  void dialog(const task::Dialog& op, Sink& out) override {
    // Dialogs open after the current update returns; jobs keep running meanwhile.
    QTimer::singleShot(0, window_, [op, &out] {
      std::vector<std::filesystem::path> result;
      QString title = QString::fromStdString(op.options.title);
      QString dir = QString::fromStdString(op.options.directory.string());
      QString filter = filter_string(op.options.filters);
      switch (op.kind) {
        case task::Dialog::Kind::OpenFiles:
          if (op.options.multiple) {
            for (const auto& f : QFileDialog::getOpenFileNames(nullptr, title, dir, filter)) result.emplace_back(f.toStdString());
          } else if (auto f = QFileDialog::getOpenFileName(nullptr, title, dir, filter); !f.isEmpty()) {
            result.emplace_back(f.toStdString());
          }
          break;
        case task::Dialog::Kind::SaveFile: {
          QString start = dir.isEmpty() ? QString::fromStdString(op.options.file_name)
                                        : dir + "/" + QString::fromStdString(op.options.file_name);
          if (auto f = QFileDialog::getSaveFileName(nullptr, title, start, filter); !f.isEmpty()) result.emplace_back(f.toStdString());
          break;
        }
        case task::Dialog::Kind::Folder:
          if (auto f = QFileDialog::getExistingDirectory(nullptr, title, dir); !f.isEmpty()) result.emplace_back(f.toStdString());
          break;
      }
      if (op.on_result) out.send(op.on_result(std::move(result)));
    });
  }

 private:
  QWindow* window_;
  const float* scale_;
};

class Window : public QRasterWindow {
 public:
  explicit Window(Application::Update update, Application::View view, std::function<Subscription()> subs,
                  std::function<std::string()> title, std::function<Theme()> theme, std::function<float()> scale,
                  Size size, std::size_t workers)
      : scale_fn_(std::move(scale)), update_(std::move(update)), view_(std::move(view)), subs_(std::move(subs)), title_(std::move(title)),
        theme_fn_(std::move(theme)), ui_(size), host_(ui_, &clipboard_, this, &scale_),
        runtime_(workers, [this] { QMetaObject::invokeMethod(this, [this] { pump(); }, Qt::QueuedConnection); }) {
    frame_timer_.setInterval(16);
    QObject::connect(&frame_timer_, &QTimer::timeout, [this] {
      runtime_.tick_frames(Clock::now());
      dispatch(event::FrameTick{Clock::now()});
    });
  }
  ~Window() override { frame_timer_.stop(); }

  void set_least_layout(std::optional<Size> least) { least_layout_ = least; }

  void start(Task boot) {
    // The boot may show the window (maximised) before the first refresh:
    // it is titled first, so it never appears without its name.
    if (title_) setTitle(QString::fromStdString(title_()));
    // Its jobs start with the first frame (or a moment later if none is
    // drawn, for a window never shown).
    runtime_.hold_background();
    QTimer::singleShot(500, this, [this] { runtime_.release_background(); });
    host_.hold_widgets();
    runtime_.spawn(std::move(boot), &host_);
    rebuild();
    host_.release_widgets();
    repaint_changed();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Widgets may answer the redraw (a canvas reporting its size); their messages run after this paint.
    auto out = ui_.dispatch(event::RedrawRequested{Clock::now()}, &clipboard_);
    for (auto& m : out.messages) runtime_.post(std::move(m));
    DrawList list;
    ui_.draw(list, theme_);
    // The window keeps the last frame's pixels: only what this frame draws
    // differently is painted (Qt may ask for the whole window either way),
    // all of it after an expose, a resize or a change of scale or theme.
    QRect area(QPoint(0, 0), size());
    if (!exposed_ && painted_matches_window()) {
      const std::optional<QRect> changed = window_damage(list);
      if (!changed || changed->isEmpty()) {
        painted_ = std::move(list);
        runtime_.release_background();
        return;
      }
      area = *changed;
    }
    exposed_ = false;
    QPainter p(this);
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Color bg = theme_.palette().background;
    p.fillRect(QRectF(0, 0, width(), height()), QColor::fromRgbF(bg.r, bg.g, bg.b, bg.a));
    p.scale(scale_, scale_);
    qt::paint_frame(p, list);
    record_window_paint(area);
    painted_ = std::move(list);
    painted_size_ = size();
    painted_scale_ = scale_;
    painted_ratio_ = devicePixelRatio();
    painted_background_ = bg;
    runtime_.release_background();
  }
  void exposeEvent(QExposeEvent* e) override {
    exposed_ = true;
    QRasterWindow::exposeEvent(e);
  }
  // Whether the last painted frame is of this window as it is now.
  bool painted_matches_window() const {
    return painted_ && painted_size_ == size() && painted_scale_ == scale_ && painted_ratio_ == devicePixelRatio() &&
           painted_background_ == theme_.palette().background;
  }
  // The window pixels a frame of `list` paints differently from the last
  // one painted; none when it paints them all alike.
  std::optional<QRect> window_damage(const DrawList& list) const {
    const std::optional<Rect> d = draw_list_damage(*painted_, list, logical_size());
    if (!d) return std::nullopt;
    return QRectF(d->x * scale_, d->y * scale_, d->width * scale_, d->height * scale_)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1)
        .intersected(QRect(QPoint(0, 0), size()));
  }
  // Asks for a paint of what the interface now draws differently: nothing
  // when it draws as the last frame (an idle tick), else that area.
  void repaint_changed() {
    if (!painted_matches_window()) {
      update();
      return;
    }
    DrawList list;
    ui_.draw(list, theme_);
    if (std::optional<QRect> changed = window_damage(list); changed && !changed->isEmpty()) update(*changed);
  }
  void resizeEvent(QResizeEvent*) override {
    refit_scale();
    dispatch(event::WindowResized{logical_size()});
  }
  Size logical_size() const { return {float(width()) / scale_, float(height()) / scale_}; }
  Point logical(QPointF p) const { return {float(p.x()) / scale_, float(p.y()) / scale_}; }
  void mouseMoveEvent(QMouseEvent* e) override {
    dispatch(event::CursorMoved{logical(e->position())});
  }
  void mousePressEvent(QMouseEvent* e) override {
    dispatch(event::CursorMoved{logical(e->position())});
    dispatch(event::ButtonPressed{button(e->button())});
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    dispatch(event::CursorMoved{logical(e->position())});
    dispatch(event::ButtonReleased{button(e->button())});
  }
  void wheelEvent(QWheelEvent* e) override {
    if (!e->pixelDelta().isNull())
      dispatch(event::WheelScrolled{{float(e->pixelDelta().x()) / scale_, float(e->pixelDelta().y()) / scale_}, true});
    else
      dispatch(event::WheelScrolled{{float(e->angleDelta().x()) / 120.f, float(e->angleDelta().y()) / 120.f}, false});
  }
  void keyPressEvent(QKeyEvent* e) override {
    Key key;
    key.named = named_key(e->key());
    if (key.named == NamedKey::None) {
      // The character without modifiers, lower case, so shortcuts match "c" whatever the shift state.
      char32_t code = char32_t(e->key());
      QString t = e->key() >= 0x20 && e->key() < 0x110000 ? QString::fromUcs4(&code, 1).toLower() : e->text();
      key.character = t.toStdString();
    }
    Modifiers mods = modifiers(e->modifiers());
    std::string text = (mods.control() || mods.alt()) ? std::string() : e->text().toStdString();
    if (e->key() == Qt::Key_Backtab) mods.bits |= Modifiers::kShift;
    if (mods != last_mods_) { last_mods_ = mods; dispatch(event::ModifiersChanged{mods}); }
    dispatch(event::KeyPressed{key, mods, text, e->isAutoRepeat()});
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    Key key;
    key.named = named_key(e->key());
    Modifiers mods = modifiers(e->modifiers());
    if (mods != last_mods_) { last_mods_ = mods; dispatch(event::ModifiersChanged{mods}); }
    dispatch(event::KeyReleased{key, mods});
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Leave) { dispatch(event::CursorLeft{}); }
    if (e->type() == QEvent::InputMethodQuery) {
      auto* q = static_cast<QInputMethodQueryEvent*>(e);
      if (q->queries() & Qt::ImEnabled) q->setValue(Qt::ImEnabled, ui_.text_focused());
      q->accept();
      return true;
    }
    if (e->type() == QEvent::InputMethod) {
      auto* im = static_cast<QInputMethodEvent*>(e);
      if (!im->commitString().isEmpty()) dispatch(event::ImeCommit{im->commitString().toStdString()});
      return true;
    }
    if (e->type() == QEvent::FocusIn) dispatch(event::WindowFocused{true});
    if (e->type() == QEvent::FocusOut) dispatch(event::WindowFocused{false});
    return QRasterWindow::event(e);
  }

 private:
  void dispatch(const Event& ev) {
    auto out = ui_.dispatch(ev, &clipboard_);
    runtime_.broadcast(ev, out.status);
    const bool published = !out.messages.empty();
    for (auto& m : out.messages) runtime_.post(std::move(m));
    // The next input event may already wait in Qt's queue, ahead of the
    // queued pump (keys typed on a busy machine): it must meet the view
    // these messages make, or a field edits a text it no longer shows.
    // Inside a pump (a resize its update made) its next round takes them.
    if (published && !pumping_ && pump()) return;
    setCursor(QCursor(shape(ui_.mouse_interaction())));
    if (out.redraw) repaint_changed();
    sync_input_method();
  }

  // Text input goes through the input method only while a text field has the focus.
  void sync_input_method() {
    if (ui_.text_focused() == ime_on_) return;
    ime_on_ = ui_.text_focused();
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
  }

  // Runs every queued message through update, then rebuilds the view once;
  // the widget operations of those updates address the rebuilt view.
  // Whether any message ran (the view was rebuilt and repainted).
  bool pump() {
    bool any = false;
    pumping_ = true;
    host_.hold_widgets();
    for (int round = 0; round < 64; ++round) {
      auto ms = runtime_.drain();
      if (ms.empty()) break;
      any = true;
      for (auto& m : ms) runtime_.spawn(update_(std::move(m)), &host_);
    }
    if (any) rebuild();
    host_.release_widgets();
    // The repaint is decided after the held focus and scroll moves apply:
    // a Tab alone changes nothing but the focus, and must show at once.
    if (any) repaint_changed();
    pumping_ = false;
    sync_input_method();
    return any;
  }

  // Builds the view of the current state; the caller asks for the repaint
  // once the widget operations waiting on that view have applied.
  void rebuild() {
    if (theme_fn_) theme_ = theme_fn_();
    if (scale_fn_) {
      const float s = scale_fn_();
      if (s > 0.05f && s < 20.f && s != own_scale_) {
        own_scale_ = s;
        if (refit_scale()) ui_.resize(logical_size());
      }
    }
    ui_.rebuild(view_());
    if (subs_) runtime_.track(subs_());
    if (title_) setTitle(QString::fromStdString(title_()));
    bool frames = runtime_.wants_frames();
    if (frames && !frame_timer_.isActive()) frame_timer_.start();
    if (!frames && frame_timer_.isActive()) frame_timer_.stop();
    setCursor(QCursor(shape(ui_.mouse_interaction())));
  }

  std::optional<DrawList> painted_;
  bool pumping_ = false;
  QSize painted_size_;
  float painted_scale_ = 0;
  qreal painted_ratio_ = 0;
  bool exposed_ = true;
  Color painted_background_;
  // The scale on the window: the application's own (scale_fn_), times
  // what fits the least layout into a window the system scales.
  bool refit_scale() {
    float s = own_scale_;
    if (least_layout_)
      s *= fitted_window_scale({float(width()) / own_scale_, float(height()) / own_scale_},
                               float(devicePixelRatio()), *least_layout_);
    if (s == scale_) return false;
    scale_ = s;
    return true;
  }

  std::function<float()> scale_fn_;
  float own_scale_ = 1;
  float scale_ = 1;
  std::optional<Size> least_layout_;
  Application::Update update_;
  Application::View view_;
  std::function<Subscription()> subs_;
  std::function<std::string()> title_;
  std::function<Theme()> theme_fn_;
  Theme theme_ = Theme::light();
  SystemClipboard clipboard_;
  UserInterface ui_;
  WindowHost host_;
  QTimer frame_timer_;
  bool ime_on_ = false;
  Modifiers last_mods_;
  Runtime runtime_;
};

}  // namespace

float fitted_window_scale(Size window, float device_ratio, Size least) {
  if (!(device_ratio > 1) || !(least.width > 0) || !(least.height > 0)) return 1;
  const float room = std::min({1.0f, window.width / least.width, window.height / least.height});
  return std::max(room, 1 / device_ratio);
}

std::expected<void, std::string> Application::run() {
  if (!QCoreApplication::instance()) {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    if ((!qpa || !*qpa) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      return std::unexpected(std::string("no display to open a window on"));
  }
  init_platform(false);
  // Read as the runtime starts: a bad override stops here, before the window or boot.
  auto workers = worker_threads_setting();
  if (!workers) return std::unexpected(workers.error());
  // The first font registered makes Qt read the system's font list (several
  // milliseconds): that runs beside the window's creation and the boot, and
  // is waited for before anything is measured or drawn. The font database
  // takes calls from any thread.
  std::jthread fonts([this] {
    for (const FontBytes& f : fonts_) {
      if (f.owned.empty()) register_static_font(f.in_place);
      else register_font(f.owned);
    }
  });
  std::optional<Window> window;
  try {
    window.emplace(update_, view_, subscription_, title_, theme_, scale_, window_.size, *workers);
  } catch (const std::system_error& e) {
    return std::unexpected("the task runtime could not start its threads: " + std::string(e.what()));
  }
  Window& w = *window;
  // The size asked for is in logical pixels; on a display scaled by the
  // system (QT_SCALE_FACTOR, a high-density screen) it may be more than the
  // screen holds, and a window larger than its screen lays out for room it
  // never shows. It opens within the screen's free area instead.
  QSize opening(int(window_.size.width), int(window_.size.height));
  if (const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen()) {
    const QSize room = screen->availableGeometry().size();
    if (room.width() > 0 && room.height() > 0) opening = opening.boundedTo(room);
  }
  w.set_least_layout(window_.least_layout);
  w.resize(opening);
  if (window_.min_size) w.setMinimumSize(QSize(int(window_.min_size->width), int(window_.min_size->height)));
  if (window_.max_size) w.setMaximumSize(QSize(int(window_.max_size->width), int(window_.max_size->height)));
  if (!window_.resizable) {
    w.setMinimumSize(w.size());
    w.setMaximumSize(w.size());
  }
  if (!window_.decorations) w.setFlag(Qt::FramelessWindowHint, true);
  if (window_.icon && window_.icon->width > 0) {
    const auto& ic = *window_.icon;
    QImage img(ic.rgba.data(), int(ic.width), int(ic.height), int(ic.width) * 4, QImage::Format_RGBA8888);
    if (ic.rgba.size() >= std::size_t(ic.width) * ic.height * 4) w.setIcon(QIcon(QPixmap::fromImage(img.copy())));
  }
  Task boot = boot_ ? boot_() : Task::none();
  fonts.join();
  set_default_font_family(default_font_);
  w.start(std::move(boot));
  if (window_.visible) w.show();
  if (!w.handle() && window_.visible) return std::unexpected(std::string("the window could not be created"));
  QApplication::exec();
  return {};
}

}  // namespace tk
