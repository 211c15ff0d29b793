/*
 * Describes keyboard, pointer, text and window input as small value types gathered in one variant,
 * Event, so a handler takes a single argument and tests which alternative it holds. Button presses
 * and releases carry no position; the place travels apart, in CursorMoved or in a Cursor, which
 * answers hit tests against rectangles.
 */
#pragma once
// Input events, the cursor and pointer shapes.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "tk/geometry.hpp"

namespace tk {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

enum class NamedKey : std::uint8_t {
  None, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Escape, ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Home, End, PageUp, PageDown,
  Delete, Insert, Tab, Space, Enter, Backspace, Shift, Control, Alt, Super,
};

struct Modifiers {
  // Bit values: Shift 4 keeps the meaning the application's state records expect.
  static constexpr std::uint32_t kShift = 4, kControl = 32, kAlt = 256, kLogo = 2048;
  // Several masks can be set at once: Shift with Control is 4 + 32 = 36, and both shift() and
  // control() are then true.
  std::uint32_t bits = 0;
  bool shift() const { return bits & kShift; }
  bool control() const { return bits & kControl; }
  bool alt() const { return bits & kAlt; }
  bool logo() const { return bits & kLogo; }
  // Control serves as the command modifier here; the logo bit plays no part.
  bool command() const { return control(); }
  friend bool operator==(Modifiers, Modifiers) = default;
};

struct Key {
  NamedKey named = NamedKey::None;
  std::string character;  // the key's character when it is not a named key ("a", "1")
  static Key of(NamedKey k) { return {k, {}}; }
  static Key of(std::string c) { return {NamedKey::None, std::move(c)}; }
  bool is(NamedKey k) const { return named == k; }
  // The first test keeps a named key from matching by text, even if character is filled. The
  // comparison is exact, so "a" does not match "A".
  bool is(std::string_view c) const { return named == NamedKey::None && character == c; }
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward };

namespace event {
struct CursorMoved { Point position; };
struct CursorLeft {};
struct ButtonPressed { MouseButton button = MouseButton::Left; };
struct ButtonReleased { MouseButton button = MouseButton::Left; };
// Lines (wheel notches) or pixels; positive y scrolls content up (towards its top).
struct WheelScrolled { Vector delta; bool pixels = false; };
struct KeyPressed { Key key; Modifiers modifiers; std::string text; bool repeat = false; };
struct KeyReleased { Key key; Modifiers modifiers; };
struct ModifiersChanged { Modifiers modifiers; };
struct ImeCommit { std::string text; };
struct WindowResized { Size size; };
struct WindowFocused { bool focused = true; };
struct FrameTick { Instant now; };
// Sent to every widget just before the window paints.
struct RedrawRequested { Instant now; };
}  // namespace event

using Event = std::variant<event::CursorMoved, event::CursorLeft, event::ButtonPressed, event::ButtonReleased,
                           event::WheelScrolled, event::KeyPressed, event::KeyReleased, event::ModifiersChanged,
                           event::ImeCommit, event::WindowResized, event::WindowFocused, event::FrameTick,
                           event::RedrawRequested>;

// CursorLeft counts too. A new pointer event must be added to this list, or it is reported as not
// a mouse event.
inline bool is_mouse_event(const Event& e) {
  return std::holds_alternative<event::CursorMoved>(e) || std::holds_alternative<event::ButtonPressed>(e) ||
         std::holds_alternative<event::ButtonReleased>(e) || std::holds_alternative<event::WheelScrolled>(e) ||
         std::holds_alternative<event::CursorLeft>(e);
}

// Where the pointer is, if it is over the widget's window area at all.
class Cursor {
 public:
  Cursor() = default;
  static Cursor at(Point p) { Cursor c; c.pos_ = p; return c; }
  static Cursor unavailable() { return {}; }
  std::optional<Point> position() const { return pos_; }
  std::optional<Point> position_over(const Rect& r) const {
    // contains() leaves out the right and bottom edges, so a pointer on the border between two
    // adjacent rectangles is over just one of them.
    if (pos_ && r.contains(*pos_)) return pos_;
    return std::nullopt;
  }
  std::optional<Point> position_in(const Rect& r) const {
    // Relative to the rectangle's top left corner: a pointer at (15, 25) over a rectangle at (10,
    // 20) gives (5, 5).
    if (auto p = position_over(r)) return Point{p->x - r.x, p->y - r.y};
    return std::nullopt;
  }
  bool is_over(const Rect& r) const { return position_over(r).has_value(); }

 private:
  // Empty means unavailable: the position queries then give nothing and is_over() is false.
  std::optional<Point> pos_;
};

enum class Interaction : std::uint8_t {
  None, Idle, Pointer, Grab, Grabbing, Text, Crosshair, ResizeHorizontal, ResizeVertical, NotAllowed,
};

enum class EventStatus : std::uint8_t { Ignored, Captured };

}  // namespace tk
