/*
 * Supplies the value types that sizing, placing and painting share. Limits hold the smallest and
 * largest size allowed, and Length says how a side wants to use the space; a laid-out result is a
 * tree of Node values, each placed relative to its parent. Layout walks that tree without copying
 * it, adding up offsets so that bounds() is in window coordinates.
 */
#pragma once
// Plain geometry, colours and lengths of the toolkit, in logical pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tk {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Vector {
  float x = 0, y = 0;
  friend Vector operator+(Vector a, Vector b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector operator-(Vector a, Vector b) { return {a.x - b.x, a.y - b.y}; }
  friend Vector operator*(Vector a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vector, Vector) = default;
};

// Points and vectors are separate types so that mixing them up does not compile: two points
// subtract to a Vector and a Point moves by a Vector, but two points cannot be added.
struct Point {
  float x = 0, y = 0;
  friend Point operator+(Point p, Vector v) { return {p.x + v.x, p.y + v.y}; }
  friend Point operator-(Point p, Vector v) { return {p.x - v.x, p.y - v.y}; }
  friend Vector operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend bool operator==(Point, Point) = default;
  float distance(Point o) const { return std::hypot(x - o.x, y - o.y); }
};

struct Size {
  float width = 0, height = 0;
  friend bool operator==(Size, Size) = default;
  Size expand(float w, float h) const { return {width + w, height + h}; }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Rect() = default;
  Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  Rect(Point p, Size s) : x(p.x), y(p.y), width(s.width), height(s.height) {}
  Point position() const { return {x, y}; }
  Size size() const { return {width, height}; }
  Point center() const { return {x + width / 2, y + height / 2}; }
  float right() const { return x + width; }
  float bottom() const { return y + height; }
  // Half open: a rectangle at 0 of width 10 contains x = 0 but not x = 10, and one with no width
  // or height contains nothing.
  bool contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool intersects(const Rect& o) const {
    // Strict comparisons, so rectangles that merely share an edge do not intersect.
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
  Rect intersection(const Rect& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // Without overlap the size is zero rather than negative: spans 0..10 and 20..30 give l = 20
    // and r = 10, hence width 0.
    if (r <= l || b <= t) return {l, t, 0, 0};
    return {l, t, r - l, b - t};
  }
  Rect translated(Vector v) const { return {x + v.x, y + v.y, width, height}; }
  // The corner moves by d even when the size has reached zero: a 10 by 10 rectangle at (0, 0)
  // shrunk by 6 is empty at (6, 6). A negative d grows the rectangle.
  Rect shrink(float d) const { return {x + d, y + d, std::max(0.f, width - 2 * d), std::max(0.f, height - 2 * d)}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Padding {
  float top = 0, right = 0, bottom = 0, left = 0;
  Padding() = default;
  Padding(float all) : top(all), right(all), bottom(all), left(all) {}  // NOLINT: implicit on purpose
  // Vertical comes first: Padding(4, 8) gives 4 above and below and 8 at each side.
  Padding(float vertical, float horizontal) : top(vertical), right(horizontal), bottom(vertical), left(horizontal) {}
  Padding(float t, float r, float b, float l) : top(t), right(r), bottom(b), left(l) {}
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

// Straight (not premultiplied) RGBA in 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  static constexpr Color rgb8(int r, int g, int b, float a = 1.f) { return {r / 255.f, g / 255.f, b / 255.f, a}; }
  static constexpr Color from_hex(std::uint32_t rgb) {
    // 0xff8000 gives 255, 128 and 0, which become 1, about 0.502 and 0, with alpha 1; bits above
    // the lowest 24 are masked off.
    return rgb8(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
  }
  Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  friend bool operator==(Color, Color) = default;
  // Declared here and defined below the struct, because Color is still incomplete inside its own
  // body.
  static const Color black, white, transparent;
};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::transparent{0, 0, 0, 0};

struct Length {
  enum class Kind : std::uint8_t { Fill, FillPortion, Shrink, Fixed };
  Kind kind = Kind::Shrink;
  float value = 0;  // pixels for Fixed, portion for FillPortion
  // fill() and fill_portion(1) have the same fill factor but compare unequal, since their kinds
  // differ.
  static Length fill() { return {Kind::Fill, 1}; }
  static Length fill_portion(std::uint16_t n) { return {Kind::FillPortion, float(n)}; }
  static Length shrink() { return {Kind::Shrink, 0}; }
  static Length fixed(float px) { return {Kind::Fixed, px}; }
  // The share of free space this length asks for; 0 for shrink and fixed.
  float fill_factor() const {
    return kind == Kind::Fill ? 1.f : kind == Kind::FillPortion ? value : 0.f;
  }
  // A portion of 0 asks for no free space and so does not count as fill.
  bool is_fill() const { return fill_factor() > 0; }
  friend bool operator==(Length, Length) = default;
};
inline Length fill() { return Length::fill(); }
inline Length shrink() { return Length::shrink(); }
inline Length fixed(float px) { return Length::fixed(px); }
inline Length portion(std::uint16_t n) { return Length::fill_portion(n); }

enum class Alignment : std::uint8_t { Start, Center, End };

struct Limits {
  Size min{0, 0};
  Size max{kInfinity, kInfinity};
  Limits() = default;
  Limits(Size mn, Size mx) : min(mn), max(mx) {}
  Limits loose() const { return {{0, 0}, max}; }
  Limits width(Length l) const;
  Limits height(Length l) const;
  Limits max_width(float w) const;
  Limits max_height(float h) const;
  Limits shrink(const Padding& p) const;
  Size resolve(Length w, Length h, Size intrinsic) const;
};

// A laid-out node: size and position relative to its parent.
struct Node {
  Size size;
  Point position;
  std::vector<Node> children;
  Node() = default;
  explicit Node(Size s) : size(s) {}
  Node(Size s, std::vector<Node> c) : size(s), children(std::move(c)) {}
  Node& move_to(Point p) { position = p; return *this; }
  // Places this node inside `space` following the alignments.
  Node& align(Alignment h, Alignment v, Size space);
};

// A node seen at its absolute place in the window.
class Layout {
 public:
  // The offset is the parent's absolute origin: a node at (5, 5) under a parent at (10, 20) lands
  // at (15, 25).
  Layout(const Node& node, Vector offset = {}) : node_(&node), origin_(Point{offset.x, offset.y} + Vector{node.position.x, node.position.y}) {}
  Rect bounds() const { return {origin_, node_->size}; }
  Point position() const { return origin_; }
  std::size_t child_count() const { return node_->children.size(); }
  // The child starts from this layout's origin, so a shift made by translated() reaches its
  // descendants. The index is not checked and must be below child_count().
  Layout child(std::size_t i) const { return Layout(node_->children[i], origin_ - Point{}); }
  // The same node shifted by `v` (scrolled content).
  Layout translated(Vector v) const { Layout l = *this; l.origin_ = origin_ + v; return l; }
  const Node& node() const { return *node_; }

 private:
  // Not owned: the node must outlive the layout, and stay where it is in its parent's children
  // vector.
  const Node* node_;
  Point origin_;
};

struct Radius {
  float top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
  Radius() = default;
  Radius(float all) : top_left(all), top_right(all), bottom_right(all), bottom_left(all) {}  // NOLINT
  Radius(float tl, float tr, float br, float bl) : top_left(tl), top_right(tr), bottom_right(br), bottom_left(bl) {}
  bool is_zero() const { return top_left == 0 && top_right == 0 && bottom_right == 0 && bottom_left == 0; }
  friend bool operator==(const Radius&, const Radius&) = default;
};

}  // namespace tk
