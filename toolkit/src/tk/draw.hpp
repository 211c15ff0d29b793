/*
 * Records drawing as plain values: widgets append ops to a DrawList, and whoever reads it walks
 * them in order. Clip and transform ops change the state for those after them until the matching
 * pop, so order carries meaning and pushes and pops have to balance. A list can hold another
 * through Geometry, which is shared and read-only. Because ops are values, two frames' lists can
 * be compared op by op.
 */
#pragma once
// The draw list: what widgets and canvas frames produce and the painter paints.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tk/geometry.hpp"
#include "tk/image.hpp"
#include "tk/text.hpp"
#include "tk/theme.hpp"

namespace tk {

// Holds the commands as they were called, neither flattened nor joined, so a reader sees a circle
// as a circle. Commands can be appended but not changed one by one.
class Path {
 public:
  struct MoveTo { Point p; };
  struct LineTo { Point p; };
  struct QuadTo { Point c, p; };
  struct CubicTo { Point c1, c2, p; };
  struct Arc { Point center; float radius; float start, end; };  // radians, clockwise with y down
  struct Circle { Point center; float radius; };
  struct RectangleCmd { Rect r; };
  struct RoundedRect { Rect r; Radius radius; };
  struct Close {};
  using Command = std::variant<MoveTo, LineTo, QuadTo, CubicTo, Arc, Circle, RectangleCmd, RoundedRect, Close>;

  // Each builder returns the path itself for chaining; a chain begun on a temporary must be copied
  // or used before the statement ends.
  Path& move_to(Point p) { cmds_.push_back(MoveTo{p}); return *this; }
  Path& line_to(Point p) { cmds_.push_back(LineTo{p}); return *this; }
  Path& quadratic_to(Point c, Point p) { cmds_.push_back(QuadTo{c, p}); return *this; }
  Path& bezier_to(Point c1, Point c2, Point p) { cmds_.push_back(CubicTo{c1, c2, p}); return *this; }
  Path& arc(Point center, float radius, float start, float end) { cmds_.push_back(Arc{center, radius, start, end}); return *this; }
  Path& circle(Point center, float radius) { cmds_.push_back(Circle{center, radius}); return *this; }
  Path& rectangle(Point p, Size s) { cmds_.push_back(RectangleCmd{Rect(p, s)}); return *this; }
  Path& rounded_rectangle(Point p, Size s, Radius r) { cmds_.push_back(RoundedRect{Rect(p, s), r}); return *this; }
  Path& close() { cmds_.push_back(Close{}); return *this; }
  static Path line(Point a, Point b) { Path p; p.move_to(a).line_to(b); return p; }
  static Path make_circle(Point c, float r) { Path p; p.circle(c, r); return p; }
  static Path make_rectangle(Point at, Size s) { Path p; p.rectangle(at, s); return p; }
  static Path make_rounded_rectangle(Point at, Size s, Radius r) { Path p; p.rounded_rectangle(at, s, r); return p; }
  const std::vector<Command>& commands() const { return cmds_; }

 private:
  std::vector<Command> cmds_;
};

// For two nested circles wound the same way, NonZero fills the inner one too and EvenOdd leaves it
// as a hole.
enum class FillRule : std::uint8_t { NonZero, EvenOdd };
// Butt stops at the end point; Square and Round reach half the line's width beyond it.
enum class LineCap : std::uint8_t { Butt, Square, Round };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

struct Fill {
  Background style = Background(Color::black);
  FillRule rule = FillRule::NonZero;
  Fill() = default;
  // Left implicit so a plain colour can be given where a Fill is expected; the rule is then
  // NonZero.
  Fill(Color c) : style(c) {}  // NOLINT
  Fill(Background b, FillRule r = FillRule::NonZero) : style(std::move(b)), rule(r) {}
};

struct Stroke {
  Color color = Color::black;
  float width = 1;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  std::vector<float> dash;  // segment lengths, on/off alternating
  float dash_offset = 0;
  Stroke& with_color(Color c) { color = c; return *this; }
  Stroke& with_width(float w) { width = w; return *this; }
  Stroke& with_cap(LineCap c) { cap = c; return *this; }
  Stroke& with_join(LineJoin j) { join = j; return *this; }
  // Replaces both values: calling it without an offset sets the offset back to 0.
  Stroke& with_dash(std::vector<float> d, float offset = 0) { dash = std::move(d); dash_offset = offset; return *this; }
};

struct TextPrimitive {
  std::string content;
  Rect bounds;  // position and available size; for canvas text the size may be infinite
  Point anchor;  // the aligned point (canvas text); for widget text the bounds' origin
  // When set, the damage code places the text from anchor and its measured size, with no width
  // limit, and takes nothing from bounds.
  bool anchored = false;
  float size = 16;
  LineHeight line_height;
  Font font;
  Color color = Color::black;
  Alignment align_x = Alignment::Start, align_y = Alignment::Start;
  Wrapping wrapping = Wrapping::Word;
};

// Declared ahead because DrawGeometry refers to a list from inside the ops that make up DrawList;
// a shared_ptr accepts the incomplete type.
class DrawList;
using Geometry = std::shared_ptr<const DrawList>;

namespace op {
struct Quad { Rect bounds; Background background; Border border; Shadow shadow; };
struct Text { TextPrimitive text; Rect clip; };
struct Image { ImageHandle handle; Rect bounds; Radius radius; float opacity = 1; };
struct Svg { SvgHandle handle; Rect bounds; std::optional<Color> tint; float opacity = 1; };
struct PushClip { Rect bounds; };
struct PopClip {};
// Marks the state to return to: a Translate, Rotate or Scale after it lasts until the matching
// PopTransform.
struct PushTransform {};
struct PopTransform {};
struct Translate { Vector v; };
struct Rotate { float radians; };
struct Scale { float x, y; };
struct FillPath { Path path; Fill fill; };
struct StrokePath { Path path; Stroke stroke; };
// The translation moves the geometry but not the clip, which is in the coordinates of the list
// holding this op.
struct DrawGeometry { Geometry geometry; Vector translation; Rect clip; };
}  // namespace op

using DrawOp = std::variant<op::Quad, op::Text, op::Image, op::Svg, op::PushClip, op::PopClip, op::PushTransform,
                            op::PopTransform, op::Translate, op::Rotate, op::Scale, op::FillPath, op::StrokePath,
                            op::DrawGeometry>;

class DrawList {
 public:
  void push(DrawOp op) { ops_.push_back(std::move(op)); }
  const std::vector<DrawOp>& ops() const { return ops_; }
  std::vector<DrawOp>& ops() { return ops_; }
  // Drops the ops only; layer keeps its value.
  void clear() { ops_.clear(); }
  // Set on kept geometry (a canvas cache): the painter may keep it as a ready raster of this size.
  std::optional<Size> layer;

  void fill_quad(Rect r, Background bg, Border border = {}, Shadow shadow = {}) {
    push(op::Quad{r, std::move(bg), border, shadow});
  }
  void fill_text(TextPrimitive t, Rect clip) { push(op::Text{std::move(t), clip}); }
  void push_clip(Rect r) { push(op::PushClip{r}); }
  void pop_clip() { push(op::PopClip{}); }

 private:
  std::vector<DrawOp> ops_;
};

// The painter's target while widgets draw.
using Renderer = DrawList;

}  // namespace tk
