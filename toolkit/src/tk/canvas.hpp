/*
 * Applications derive from Program, whose methods are const, so whatever changes between events
 * belongs in the std::any from create_state, which is handed back on later calls. A Frame records
 * drawing calls in order into a DrawList, and into_geometry wraps that list for the renderer. A
 * Cache keeps such a list from one draw to the next. Canvas adapts a Program to the Widget
 * interface.
 */
#pragma once
// Canvas programs: kept per-widget state, input handling and vector drawing.
#include <any>
#include <functional>
#include <memory>
#include <optional>

#include "tk/widget.hpp"

namespace tk::canvas {

// What a program's update asks for.
struct Action {
  // A default Action asks for nothing, and the event then counts as Ignored just as if update had
  // returned nullopt.
  std::optional<Message> message;
  bool redraw = false;
  bool capture = false;
  static Action publish(Message m) { Action a; a.message = std::move(m); return a; }
  static Action request_redraw() { Action a; a.redraw = true; return a; }
  static Action capture_only() { Action a; a.capture = true; return a; }
  // Returns a reference so calls chain, as in Action::publish(m).and_capture(). Copy the result in
  // the same expression: a reference kept to a chained temporary would dangle.
  Action& and_capture() { capture = true; return *this; }
  Action& and_redraw() { redraw = true; return *this; }
};

// position is an anchor point, not the corner of a box: fill_text marks the primitive as anchored
// and passes both alignments on. Wrapping is turned off there.
struct Text {
  std::string content;
  Point position;
  Color color = Color::black;
  float size = 16;
  LineHeight line_height;
  Font font;
  Alignment align_x = Alignment::Start, align_y = Alignment::Start;
};

// Records drawing commands for one canvas-sized area.
class Frame {
 public:
  explicit Frame(Size size) : size_(size) {}
  Size size() const { return size_; }
  float width() const { return size_.width; }
  float height() const { return size_.height; }
  Point center() const { return {size_.width / 2, size_.height / 2}; }
  void fill(const Path& path, Fill fill) { list_.push(op::FillPath{path, std::move(fill)}); }
  void fill_rectangle(Point p, Size s, Fill f) { fill(Path::make_rectangle(p, s), std::move(f)); }
  void stroke(const Path& path, Stroke stroke) { list_.push(op::StrokePath{path, std::move(stroke)}); }
  void fill_text(Text t);
  void draw_image(const ImageHandle& image, Rect bounds, Radius radius = {}, float opacity = 1) {
    list_.push(op::Image{image, bounds, radius, opacity});
  }
  void draw_svg(const SvgHandle& svg, Rect bounds, std::optional<Color> tint = std::nullopt) {
    list_.push(op::Svg{svg, bounds, tint, 1});
  }
  // Nests a recorded geometry with no offset of its own.
  void draw_geometry(const Geometry& g) { list_.push(op::DrawGeometry{g, {}, Rect(0, 0, kInfinity, kInfinity)}); }
  // Each push needs a matching pop; with_save keeps the pair balanced around a callback.
  void push_transform() { list_.push(op::PushTransform{}); }
  void pop_transform() { list_.push(op::PopTransform{}); }
  void translate(Vector v) { list_.push(op::Translate{v}); }
  void rotate(float radians) { list_.push(op::Rotate{radians}); }
  void scale(float s) { list_.push(op::Scale{s, s}); }
  void scale_xy(float sx, float sy) { list_.push(op::Scale{sx, sy}); }
  // f runs at once on this same frame, so it may capture locals by reference, and a translate
  // inside it ends with the pop.
  void with_save(const std::function<void(Frame&)>& f) { push_transform(); f(*this); pop_transform(); }
  void with_clip(Rect r, const std::function<void(Frame&)>& f) {
    list_.push(op::PushClip{r}); f(*this); list_.push(op::PopClip{});
  }
  // Moves the recorded commands out, so take the geometry last and stop using the frame's list
  // afterwards.
  Geometry into_geometry() { return std::make_shared<DrawList>(std::move(list_)); }
  const DrawList& list() const { return list_; }

 private:
  Size size_;
  DrawList list_;
};

// Keeps a drawn geometry until cleared or asked for another size.
// Copies share one cache, so a program record may carry it by value.
class Cache {
 public:
  Cache();
  void clear();
  // Can be const because what it changes sits behind state_. A different size replaces the kept
  // geometry, so alternating between two sizes repaints every time.
  Geometry draw(Size size, const std::function<void(Frame&)>& paint) const;
  // Counts the paints stored by all copies together; clear() does not reset it.
  std::uint64_t repaint_count() const;

 private:
  // Defined in the source file, which keeps the mutex out of this header.
  struct State;
  std::shared_ptr<State> state_;
};

class Program {
 public:
  virtual ~Program() = default;
  virtual std::any create_state() const { return {}; }
  virtual std::optional<Action> update(std::any& state, const Event& event, Rect bounds, Cursor cursor) const {
    (void)state; (void)event; (void)bounds; (void)cursor;
    return std::nullopt;
  }
  // Canvas shifts each geometry by the bounds' origin, so record from (0, 0): with bounds at (40,
  // 20), a point at (5, 5) lands at (45, 25). Null entries are skipped.
  virtual std::vector<Geometry> draw(const std::any& state, const Theme& theme, Rect bounds, Cursor cursor) const = 0;
  virtual Interaction mouse_interaction(const std::any& state, Rect bounds, Cursor cursor) const {
    (void)state; (void)bounds; (void)cursor;
    return Interaction::None;
  }
};

class Canvas : public Widget {
 public:
  // A null program is accepted: the canvas keeps its place in the layout, draws nothing and
  // ignores events.
  explicit Canvas(std::shared_ptr<const Program> p) : program_(std::move(p)) {}
  template <class V> Canvas& width(V&& v) { width_ = std::forward<V>(v); return *this; }
  template <class V> Canvas& height(V&& v) { height_ = std::forward<V>(v); return *this; }
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;

 private:
  std::shared_ptr<const Program> program_;
  Length width_ = Length::fixed(100), height_ = Length::fixed(100);
};

}  // namespace tk::canvas

namespace tk {
inline canvas::Canvas canvas_of(std::shared_ptr<const canvas::Program> p) { return canvas::Canvas(std::move(p)); }
}  // namespace tk
