#pragma once
// The drag and wheel handling the canvases share (tree, network, timeline):
// a left drag pans, a release without a drag is a click, a right press
// asks for a context menu, a wheel turn zooms about the cursor.
#include <cstdint>
#include <variant>

#include "tk/event.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

enum class PanZoomPhase : std::uint8_t { Idle, Pressed, Dragging };

// A canvas's drag state, kept by the toolkit between events.
struct PanZoom {
  tk::Modifiers modifiers;
  tk::Point press;              // where the left button went down
  tk::Vector pan_at_press;      // the canvas's pan then
  tk::Point last_cursor;
  tk::Vector last_pan;          // the pan seen at the last move
  PanZoomPhase phase = PanZoomPhase::Idle;
};

// A cursor that moved farther than this from the press (horizontal plus
// vertical distance) makes the press a drag; until then a move pans nothing.
inline constexpr float kPanDragThreshold = 3.0f;

namespace pan_zoom {
struct Ignored {};
struct Consumed {};
struct PanTo {
  tk::Vector offset;
};
struct Click {
  tk::Point at;  // relative to the canvas's top-left corner
};
struct ContextPress {
  tk::Point at;      // relative to the canvas
  tk::Point window;  // the cursor in window coordinates
};
struct ZoomBy {
  float factor = 1;
  tk::Point about;  // relative to the canvas
};
}  // namespace pan_zoom

using PanZoomOutcome =
    std::variant<pan_zoom::Ignored, pan_zoom::Consumed, pan_zoom::PanTo, pan_zoom::Click, pan_zoom::ContextPress,
                 pan_zoom::ZoomBy>;

// One input event. `bounds` and `cursor` are in window coordinates; `pan`
// is the canvas's current pan offset. With `wheel_lines_pan`, a wheel turn
// counted in lines pans instead of zooming unless Ctrl is held (the tree
// passes false: every turn zooms). A turn in pixels counts as pixels / 40
// lines; the factor is 1 + 0.15 x lines, clamped to 0.5..1.8.
PanZoomOutcome canvas_pan_zoom_event(PanZoom& state, const tk::Event& event, const tk::Rect& bounds,
                                     const tk::Cursor& cursor, tk::Vector pan, bool wheel_lines_pan);

}  // namespace corvane::ui
