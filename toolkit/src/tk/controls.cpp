// The small controls: Text, Button, Checkbox, Radio, Toggler, Slider,
// ProgressBar, Image and Svg.
#include <cmath>

#include "internal/qt_paint.hpp"
#include "tk/button.hpp"
#include "tk/checkbox.hpp"
#include "tk/image_widget.hpp"
#include "tk/layout.hpp"
#include "tk/progress_bar.hpp"
#include "tk/radio.hpp"
#include "tk/slider.hpp"
#include "tk/text_widget.hpp"
#include "tk/toggler.hpp"

namespace tk {

namespace {
// Starts as one unwrapped line; callers set the vertical alignment, and Word wrapping where the
// label needs it.
TextPrimitive label_text(std::string s, float size, Color color, Rect bounds) {
  TextPrimitive t;
  t.content = std::move(s);
  t.size = size;
  t.color = color;
  t.bounds = bounds;
  t.wrapping = Wrapping::None;
  return t;
}
// The order decides: disabled hides the rest, and pressed beats hovered, so a held button still
// looks pressed after the pointer has left it.
Status status_for(bool enabled, bool hovered, bool pressed) {
  if (!enabled) return Status::Disabled;
  if (pressed) return Status::Pressed;
  return hovered ? Status::Hovered : Status::Active;
}
bool is_left_press(const Event& e) {
  auto* p = std::get_if<event::ButtonPressed>(&e);
  return p && p->button == MouseButton::Left;
}
bool is_left_release(const Event& e) {
  auto* p = std::get_if<event::ButtonReleased>(&e);
  return p && p->button == MouseButton::Left;
}
}  // namespace

// ----- Text -----
Node Text::layout(Tree&, const Limits& limits) {
  // The narrowed limits serve both the measuring and the resolving, so the text is wrapped for the
  // same maximum width the node may take.
  Limits own = limits.width(width_).height(height_);
  Size measured = measure_paragraph(content_, font_, size_, line_height_, own.max.width, wrapping_);
  return Node(own.resolve(width_, height_, measured));
}
void Text::draw(const Tree&, Renderer& r, const Theme& th, Color tc, Layout l, Cursor, const Rect& v) const {
  TextPrimitive t;
  t.content = content_;
  t.bounds = l.bounds();
  t.size = size_;
  t.line_height = line_height_;
  t.font = font_;
  // The inherited colour is the fallback, color_ overrides it, and a colour returned by the style
  // overrides both.
  t.color = color_ ? *color_ : tc;
  if (style_) if (auto c = style_(th)) t.color = *c;
  t.align_x = align_x_;
  t.align_y = align_y_;
  t.wrapping = wrapping_;
  r.fill_text(std::move(t), v);
}
void Text::operate(Tree&, Layout l, Operation& op) { op.text(nullptr, content_, l.bounds()); }

// ----- Button -----
namespace {
// Tab gives an enabled button the keyboard focus (a click does not: Space
// then keeps its meaning for the window); Space or Enter presses it.
struct ButtonState final : Focusable {
  bool pressed = false;
  bool focused = false;
  bool is_focused() const override { return focused; }
  void focus() override { focused = true; }
  void unfocus() override { focused = false; }
  bool takes_text() const override { return false; }
};
// Key presses with Control, Alt or the logo key are left for others to handle. Shift is not
// tested, so Shift+Enter still presses the button.
bool presses_focused_button(const event::KeyPressed& k) {
  if (k.modifiers.control() || k.modifiers.alt() || k.modifiers.logo()) return false;
  return k.key.is(NamedKey::Space) || k.key.is(NamedKey::Enter);
}
}  // namespace
// The tag must name the type state() returns, because the other methods read the tree's state as a
// ButtonState.
Tag Button::tag() const { return Tag::of(typeid(ButtonState)); }
std::any Button::state() const { return ButtonState{}; }
Node Button::layout(Tree& tree, const Limits& limits) {
  // A button that turns disabled lets go of the focus.
  if (!on_press_ || !takes_focus_) tree.get<ButtonState>().focused = false;
  // The content becomes child 0 of the node, which draw, operate and the event methods fetch with
  // l.child(0).
  return padded_layout(limits, width_, height_, kInfinity, kInfinity, padding_, Alignment::Start, Alignment::Start,
                       content_, tree.children[0]);
}
void Button::draw(const Tree& t, Renderer& r, const Theme& th, Color, Layout l, Cursor c, const Rect& v) const {
  Rect b = l.bounds();
  const auto& st = t.get<ButtonState>();
  Status status = status_for(on_press_.has_value(), c.is_over(b), st.pressed);
  ButtonStyle s = style_ ? style_(th, status) : style::primary(th, status);
  // No quad is pushed when there is no background, no border width and a fully transparent shadow.
  if (s.background.kind != Background::Kind::None || s.border.width > 0 || s.shadow.color.a > 0)
    r.fill_quad(b, s.background, s.border, s.shadow);
  // The content gets the clipped rectangle as its visible area as well. push_clip and pop_clip
  // hang on the same flag and must stay paired.
  Rect clip = clip_ ? b.intersection(v) : v;
  if (clip_) r.push_clip(clip);
  content_->draw(t.children[0], r, th, s.text_color, l.child(0), c, clip);
  if (clip_) r.pop_clip();
  // Drawn after the pop, since it lies outside the bounds and the button's own clip would cut it
  // off. With a ring width of 2, grow is 3, so an 80 by 30 button at (10, 10) gets an 86 by 36
  // ring at (7, 7).
  if (st.focused && on_press_) {
    const Border ring = style::focus_ring(th, s.border.radius);
    const float grow = ring.width + 1;
    r.fill_quad(Rect(b.x - grow, b.y - grow, b.width + 2 * grow, b.height + 2 * grow), Background(), ring);
  }
}
void Button::operate(Tree& tree, Layout l, Operation& op) {
  if (id_) op.container(&*id_, l.bounds());
  // Only an enabled button is in the focus order: Tab skips a disabled one.
  if (on_press_ && takes_focus_) op.focusable(tree.get<ButtonState>(), id(), l.bounds());
  op.control("button", l.bounds(), on_press_.has_value());
  content_->operate(tree.children[0], l.child(0), op);
}
EventStatus Button::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect& v) {
  // The content sees the event first; if it captures it, the button's own state stays as it was.
  if (content_->on_event(tree.children[0], e, l.child(0), c, s, v) == EventStatus::Captured) return EventStatus::Captured;
  auto& st = tree.get<ButtonState>();
  Rect b = l.bounds();
  // Both flags are dropped so that a button enabled again later does not act on an old press or
  // keep an old focus.
  if (!on_press_) { st.pressed = false; st.focused = false; return EventStatus::Ignored; }
  // A press elsewhere takes the focus away but is not captured, so other widgets can still react
  // to it.
  if (is_left_press(e) && st.focused && !c.is_over(b)) {
    st.focused = false;
    s.request_redraw();
  }
  // The press only arms the button; the message waits for the release.
  if (is_left_press(e) && c.is_over(b)) {
    st.pressed = true;
    s.request_redraw();
    return EventStatus::Captured;
  }
  // pressed is cleared wherever the release happens, but the message goes out only over the
  // button, so dragging off before letting go cancels the click. The release is captured in both
  // cases.
  if (is_left_release(e) && st.pressed) {
    st.pressed = false;
    s.request_redraw();
    if (c.is_over(b)) s.publish(*on_press_);
    return EventStatus::Captured;
  }
  if (auto* k = std::get_if<event::KeyPressed>(&e); k && st.focused && presses_focused_button(*k)) {
    // A held key repeats its press; the button sends its message once.
    if (!k->repeat) s.publish(*on_press_);
    return EventStatus::Captured;
  }
  // The hover look depends on the cursor, so each move asks for a redraw without claiming the
  // event.
  if (std::holds_alternative<event::CursorMoved>(e)) s.request_redraw();
  return EventStatus::Ignored;
}
Interaction Button::mouse_interaction(const Tree& t, Layout l, Cursor c, const Rect& v) const {
  // A cursor shape chosen by the content wins over the button's pointer.
  auto i = content_->mouse_interaction(t.children[0], l.child(0), c, v);
  if (i != Interaction::None) return i;
  return on_press_ && c.is_over(l.bounds()) ? Interaction::Pointer : Interaction::None;
}

// ----- Checkbox -----
namespace {
// As a button's: Tab gives the focus, a click does not.
struct CheckboxState final : Focusable {
  bool focused = false;
  bool is_focused() const override { return focused; }
  void focus() override { focused = true; }
  void unfocus() override { focused = false; }
  bool takes_text() const override { return false; }
};
// A label wider than the room beside the box wraps at words instead of
// running past its container (check boxes and radios alike).
bool checkbox_label_wraps(std::string_view label, float text_size, float room) {
  // Half a unit of slack absorbs small measuring differences: with room for 100, a label of 100.4
  // stays on one line and one of 100.6 wraps. The layouts make the same comparison inline, so
  // change them together.
  return measure_line(label, {}, text_size).width > room + 0.5f;
}
}  // namespace

Tag Checkbox::tag() const { return Tag::of(typeid(CheckboxState)); }
std::any Checkbox::state() const { return CheckboxState{}; }

Node Checkbox::layout(Tree& tree, const Limits& limits) {
  // A check box that turns disabled lets go of the focus.
  if (!on_toggle_) tree.get<CheckboxState>().focused = false;
  // Measured as a single line first; only a label that does not fit is measured again as a
  // paragraph.
  Size label = measure_line(label_, {}, text_size_);
  const Limits own = limits.width(width_);
  // What is left for the label: a maximum width of 200 with a 16 box and a gap of 8 leaves 176.
  const float room = own.max.width - size_ - spacing_;
  // With unbounded width, or no room at all beside the box, the single-line size stands.
  if (!label_.empty() && std::isfinite(room) && room > 0 && label.width > room + 0.5f)
    label = measure_paragraph(label_, {}, text_size_, {}, room, Wrapping::Word);
  // The gap counts only with a label: 16 + 8 + 60 gives 84. The height is that of the taller part,
  // so a wrapped label makes the widget grow.
  Size intrinsic{size_ + (label_.empty() ? 0 : spacing_ + label.width), std::max(size_, label.height)};
  return Node(own.resolve(width_, Length::shrink(), intrinsic));
}
void Checkbox::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect&) const {
  Rect b = l.bounds();
  // There is no pressed look, because the box toggles on the press itself and keeps no held state.
  Status status = status_for(static_cast<bool>(on_toggle_), c.is_over(b), false);
  CheckboxStyle s = style_ ? style_(th, status, checked_) : style::checkbox(th, status, checked_);
  // Centred vertically: in a widget 40 high, a box of 16 starts 12 down.
  Rect box(b.x, b.y + (b.height - size_) / 2, size_, size_);
  r.fill_quad(box, s.background, s.border);
  // The ring goes round the box alone: a wrapped label would make it tall.
  if (t.get<CheckboxState>().focused && on_toggle_) {
    const Border ring = style::focus_ring(th, s.border.radius);
    const float grow = ring.width + 1;
    r.fill_quad(Rect(box.x - grow, box.y - grow, box.width + 2 * grow, box.height + 2 * grow), Background(), ring);
  }
  if (checked_) {
    Path p;
    // The tick's corners are fractions of the box, so it scales with size_. For 16 they lie at
    // about (3.5, 8.3), (6.7, 11.5) and (12.5, 4.8) from the box's corner.
    p.move_to({box.x + size_ * 0.22f, box.y + size_ * 0.52f})
        .line_to({box.x + size_ * 0.42f, box.y + size_ * 0.72f})
        .line_to({box.x + size_ * 0.78f, box.y + size_ * 0.30f});
    // The line is an eighth of the box but at least 1.5 wide: 2 for a box of 16, and 1.5 for
    // anything under 12.
    r.push(op::StrokePath{std::move(p), Stroke{s.icon_color, std::max(1.5f, size_ / 8), LineCap::Round, LineJoin::Round, {}, 0}});
  }
  if (!label_.empty()) {
    // The clamp keeps the label's width from going negative when the widget is narrower than box
    // and gap.
    Rect lb(box.right() + spacing_, b.y, std::max(0.f, b.width - size_ - spacing_), b.height);
    auto t = label_text(label_, text_size_, s.text_color.value_or(tc), lb);
    t.align_y = Alignment::Center;
    // Decided again from the width actually given, which may differ from the room that layout
    // measured with.
    if (checkbox_label_wraps(label_, text_size_, lb.width)) t.wrapping = Wrapping::Word;
    r.fill_text(std::move(t), lb);
  }
}
void Checkbox::operate(Tree& tree, Layout l, Operation& op) {
  // A disabled box is not offered to the focus order, though it is still reported as a control.
  if (on_toggle_) op.focusable(tree.get<CheckboxState>(), nullptr, l.bounds());
  op.control("checkbox", l.bounds(), static_cast<bool>(on_toggle_));
  op.text(nullptr, label_, l.bounds());
}
EventStatus Checkbox::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect&) {
  auto& st = tree.get<CheckboxState>();
  if (!on_toggle_) { st.focused = false; return EventStatus::Ignored; }
  // Losing the focus does not capture the press, so it can still act on whatever lies under it.
  if (is_left_press(e) && st.focused && !c.is_over(l.bounds())) {
    st.focused = false;
    s.request_redraw();
  }
  if (is_left_press(e) && c.is_over(l.bounds())) {
    // Toggles on the press, not the release. The callback gets the wanted value, while checked_
    // stays unchanged here.
    s.publish(on_toggle_(!checked_));
    return EventStatus::Captured;
  }
  // Only Space toggles; Enter, which does press a focused button, passes through as Ignored.
  if (auto* k = std::get_if<event::KeyPressed>(&e); k && st.focused && k->key.is(NamedKey::Space) &&
                                                     !k->modifiers.control() && !k->modifiers.alt() &&
                                                     !k->modifiers.logo()) {
    // A held Space repeats its press; the box toggles once.
    if (!k->repeat) s.publish(on_toggle_(!checked_));
    return EventStatus::Captured;
  }
  return EventStatus::Ignored;
}
Interaction Checkbox::mouse_interaction(const Tree&, Layout l, Cursor c, const Rect&) const {
  return on_toggle_ && c.is_over(l.bounds()) ? Interaction::Pointer : Interaction::None;
}

// ----- Radio -----
Node Radio::layout(Tree&, const Limits& limits) {
  Size label = measure_line(label_, {}, text_size_);
  // Works like the check box's layout, but from the incoming limits directly, as a radio has no
  // width setting here.
  const float room = limits.max.width - size_ - spacing_;
  if (!label_.empty() && std::isfinite(room) && room > 0 && label.width > room + 0.5f)
    label = measure_paragraph(label_, {}, text_size_, {}, room, Wrapping::Word);
  Size intrinsic{size_ + (label_.empty() ? 0 : spacing_ + label.width), std::max(size_, label.height)};
  return Node(limits.resolve(Length::shrink(), Length::shrink(), intrinsic));
}
void Radio::draw(const Tree&, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect&) const {
  Rect b = l.bounds();
  Status status = status_for(on_select_.has_value(), c.is_over(b), false);
  RadioStyle s = style_ ? style_(th, status, selected_) : style::radio(th, status, selected_);
  Rect box(b.x, b.y + (b.height - size_) / 2, size_, size_);
  // A corner radius of half the side turns the square into a circle.
  r.fill_quad(box, s.background, Border{s.border_color, s.border_width, size_ / 2});
  if (selected_) {
    // The dot is half as wide as the circle and centred: for a size of 16 it is 8 across and inset
    // by 4.
    float d = size_ / 2;
    r.fill_quad(Rect(box.x + d / 2, box.y + d / 2, d, d), s.dot_color, Border{Color::transparent, 0, d / 2});
  }
  Rect lb(box.right() + spacing_, b.y, std::max(0.f, b.width - size_ - spacing_), b.height);
  auto t = label_text(label_, text_size_, s.text_color.value_or(tc), lb);
  t.align_y = Alignment::Center;
  if (checkbox_label_wraps(label_, text_size_, lb.width)) t.wrapping = Wrapping::Word;
  r.fill_text(std::move(t), lb);
}
void Radio::operate(Tree&, Layout l, Operation& op) {
  op.control("radio", l.bounds(), on_select_.has_value());
  op.text(nullptr, label_, l.bounds());
}
EventStatus Radio::on_event(Tree&, const Event& e, Layout l, Cursor c, Shell& s, const Rect&) {
  // selected_ is not consulted, so pressing the chosen option publishes its message again.
  if (on_select_ && is_left_press(e) && c.is_over(l.bounds())) {
    s.publish(*on_select_);
    return EventStatus::Captured;
  }
  return EventStatus::Ignored;
}
Interaction Radio::mouse_interaction(const Tree&, Layout l, Cursor c, const Rect&) const {
  return on_select_ && c.is_over(l.bounds()) ? Interaction::Pointer : Interaction::None;
}

// ----- Toggler -----
Node Toggler::layout(Tree&, const Limits& limits) {
  // The label is measured as one line and never wrapped; the track beside it is twice as wide as
  // it is high.
  Size label = label_.empty() ? Size{} : measure_line(label_, {}, text_size_);
  Size intrinsic{2 * size_ + (label_.empty() ? 0 : spacing_ + label.width), std::max(size_, label.height)};
  return Node(limits.resolve(Length::shrink(), Length::shrink(), intrinsic));
}
void Toggler::draw(const Tree&, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect&) const {
  Rect b = l.bounds();
  Status status = status_for(static_cast<bool>(on_toggle_), c.is_over(b), false);
  TogglerStyle s = style_ ? style_(th, status, on_) : style::toggler(th, status, on_);
  float label_w = 0;
  if (!label_.empty()) {
    // The label takes what the track and the gap leave. For a width of 200, a size of 20 and a gap
    // of 8 it gets 152; adding the gap then puts the track at 160, ending at 200. Without a label
    // the track starts at the left edge.
    label_w = b.width - 2 * size_ - spacing_;
    Rect lb(b.x, b.y, label_w, b.height);
    auto t = label_text(label_, text_size_, tc, lb);
    t.align_y = Alignment::Center;
    r.fill_text(std::move(t), lb);
    label_w += spacing_;
  }
  Rect track(b.x + label_w, b.y + (b.height - size_) / 2, 2 * size_, size_);
  r.fill_quad(track, s.background, Border{s.background_border_color, s.background_border_width, size_ / 2});
  // The knob keeps a margin of 15% of the size on each side: for 20 the margin is 3 and the knob
  // 14 across, resting against the right margin when on and the left one when off.
  float pad = size_ * 0.15f, knob = size_ - 2 * pad;
  float x = on_ ? track.right() - pad - knob : track.x + pad;
  r.fill_quad(Rect(x, track.y + pad, knob, knob), s.foreground, Border{Color::transparent, 0, knob / 2});
}
void Toggler::operate(Tree&, Layout l, Operation& op) {
  op.control("toggler", l.bounds(), static_cast<bool>(on_toggle_));
  if (!label_.empty()) op.text(nullptr, label_, l.bounds());
}
EventStatus Toggler::on_event(Tree&, const Event& e, Layout l, Cursor c, Shell& s, const Rect&) {
  if (on_toggle_ && is_left_press(e) && c.is_over(l.bounds())) {
    // Publishes the message for the opposite value; on_ itself is not changed here.
    s.publish(on_toggle_(!on_));
    return EventStatus::Captured;
  }
  return EventStatus::Ignored;
}
Interaction Toggler::mouse_interaction(const Tree&, Layout l, Cursor c, const Rect&) const {
  return on_toggle_ && c.is_over(l.bounds()) ? Interaction::Pointer : Interaction::None;
}

// ----- Slider -----
namespace {
// Kept in the tree so that a drag carries on from one event to the next.
struct SliderState { bool dragging = false; };
}
Tag Slider::tag() const { return Tag::of(typeid(SliderState)); }
std::any Slider::state() const { return SliderState{}; }
Node Slider::layout(Tree&, const Limits& limits) {
  return Node(limits.width(width_).height(height()).resolve(width_, height(), {100, height_px_}));
}
// Turns a horizontal position into a value. With bounds from 20 to 220, a range of 0 to 100 and a
// step of 10, x = 125 gives rel 0.525, then 52.5, which rounds to 50.
float Slider::value_at(const Rect& b, float x) const {
  // Avoids dividing by a zero width, and keeps a reversed range away from the last clamp, which
  // needs min_ <= max_.
  if (b.width <= 0 || max_ <= min_) return min_;
  float rel = std::clamp((x - b.x) / b.width, 0.f, 1.f);
  float v = min_ + rel * (max_ - min_);
  // Steps count from min_, not from zero: a minimum of 5 with a step of 10 gives 5, 15, 25.
  if (step_ > 0) v = min_ + std::round((v - min_) / step_) * step_;
  // Rounding can overshoot when the range is no whole number of steps: with 0 to 25 and a step of
  // 10, the top rounds to 30 and is brought back to 25.
  return std::clamp(v, min_, max_);
}
void Slider::draw(const Tree& t, Renderer& r, const Theme& th, Color, Layout l, Cursor c, const Rect&) const {
  Rect b = l.bounds();
  const auto& st = t.get<SliderState>();
  Status status = status_for(static_cast<bool>(on_change_), c.is_over(b), st.dragging);
  SliderStyle s = style_ ? style_(th, status) : style::slider(th, status);
  // An empty range puts the handle at the start instead of dividing by zero.
  float rel = max_ > min_ ? std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f) : 0;
  float hr = s.handle_radius;
  // The rail is inset by the handle's radius so that the handle stays inside the bounds at both
  // ends: a width of 200 and a radius of 8 leave 184.
  float track_x = b.x + hr, track_w = std::max(0.f, b.width - 2 * hr);
  float cy = b.y + b.height / 2;
  float hx = track_x + rel * track_w;
  r.fill_quad(Rect(track_x, cy - s.rail_width / 2, hx - track_x, s.rail_width), s.rail_active, Border{Color::transparent, 0, s.rail_width / 2});
  r.fill_quad(Rect(hx, cy - s.rail_width / 2, track_x + track_w - hx, s.rail_width), s.rail_inactive, Border{Color::transparent, 0, s.rail_width / 2});
  // Drawn last, so that the handle covers the point where the two rail parts meet.
  r.fill_quad(Rect(hx - hr, cy - hr, 2 * hr, 2 * hr), s.handle_color, Border{s.handle_border_color, s.handle_border_width, hr});
}
void Slider::operate(Tree&, Layout l, Operation& op) { op.control("slider", l.bounds(), static_cast<bool>(on_change_)); }
EventStatus Slider::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect&) {
  auto& st = tree.get<SliderState>();
  Rect b = l.bounds();
  if (!on_change_) return EventStatus::Ignored;
  if (is_left_press(e) && c.is_over(b)) {
    // A press both starts the drag and moves the value to the pointer at once. Reading the
    // position relies on is_over being true only when the cursor has one.
    st.dragging = true;
    float v = value_at(b, c.position()->x);
    if (v != value_) s.publish(on_change_(v));
    return EventStatus::Captured;
  }
  if (st.dragging) {
    // No bounds check here: the drag goes on outside the slider, and value_at clamps the result to
    // the range.
    if (auto* m = std::get_if<event::CursorMoved>(&e)) {
      float v = value_at(b, m->position.x);
      // Compared with the value the slider holds, so moves that stay within its current step
      // publish nothing.
      if (v != value_) s.publish(on_change_(v));
      return EventStatus::Captured;
    }
    if (is_left_release(e)) {
      st.dragging = false;
      // Sent once when the drag ends, even if the value never changed.
      if (on_release_) s.publish(*on_release_);
      return EventStatus::Captured;
    }
  }
  return EventStatus::Ignored;
}
Interaction Slider::mouse_interaction(const Tree& t, Layout l, Cursor c, const Rect&) const {
  // While dragging, the grabbing cursor shows wherever the pointer is.
  if (t.get<SliderState>().dragging) return Interaction::Grabbing;
  return on_change_ && c.is_over(l.bounds()) ? Interaction::Grab : Interaction::None;
}

// ----- ProgressBar -----
Node ProgressBar::layout(Tree&, const Limits& limits) {
  return Node(limits.width(width_).height(height_).resolve(width_, height_, {100, 10}));
}
void ProgressBar::draw(const Tree&, Renderer& r, const Theme& th, Color, Layout l, Cursor, const Rect&) const {
  Rect b = l.bounds();
  ProgressBarStyle s = style_ ? style_(th) : style::progress_bar(th);
  r.fill_quad(b, s.background, s.border);
  // An empty or reversed range counts as no progress, and then no bar is pushed, only the
  // background.
  float rel = max_ > min_ ? std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f) : 0;
  if (rel > 0) r.fill_quad(Rect(b.x, b.y, b.width * rel, b.height), s.bar, Border{Color::transparent, 0, s.border.radius});
}

// ----- Image / Svg -----
namespace {
// Sizes a picture's node. If the lengths resolve to 100 by 100 for a 400 by 200 picture, the scale
// is the smaller of 0.25 and 0.5, which gives 100 by 50.
Size fitted(Size natural, const Limits& limits, Length w, Length h) {
  Size full = limits.width(w).height(h).resolve(w, h, natural);
  // A picture without a size has no ratio to keep, and dividing by it must be avoided.
  if (natural.width <= 0 || natural.height <= 0) return full;
  // Keep the aspect ratio inside what the lengths allow.
  float scale = std::min(full.width / natural.width, full.height / natural.height);
  // With both lengths shrinking, a picture is never enlarged beyond its natural size.
  if (w.kind == Length::Kind::Shrink && h.kind == Length::Kind::Shrink) scale = std::min(scale, 1.f);
  Size s{natural.width * scale, natural.height * scale};
  // A length that does not shrink takes its full extent even if that breaks the ratio; drawing
  // then fits the picture inside the box.
  if (w.kind != Length::Kind::Shrink) s.width = full.width;
  if (h.kind != Length::Kind::Shrink) s.height = full.height;
  return s;
}
// Places a picture centred in b. For a 200 by 100 picture in a 100 by 100 box, Contain scales by
// 0.5 and leaves 25 above and below, while Cover scales by 1 and sticks out 50 on the left and
// right.
Rect fit_rect(Rect b, Size natural, ContentFit fit) {
  if (natural.width <= 0 || natural.height <= 0 || fit == ContentFit::Fill) return b;
  float sx = b.width / natural.width, sy = b.height / natural.height;
  float s = fit == ContentFit::Cover ? std::max(sx, sy) : fit == ContentFit::None ? 1.f : std::min(sx, sy);
  // ScaleDown starts from the same scale as Contain but never enlarges.
  if (fit == ContentFit::ScaleDown) s = std::min(s, 1.f);
  Size sz{natural.width * s, natural.height * s};
  return Rect(b.x + (b.width - sz.width) / 2, b.y + (b.height - sz.height) / 2, sz.width, sz.height);
}
}  // namespace

Node Image::layout(Tree&, const Limits& limits) {
  auto d = image_dimensions(handle_);
  return Node(fitted({float(d.width), float(d.height)}, limits, width_, height_));
}
void prepare_image(const ImageHandle& handle, Rect bounds, ContentFit fit, float scale) {
  const auto d = image_dimensions(handle);
  // Uses the same fit_rect as Image::draw, so that the picture is prepared for the rectangle it
  // will be drawn in; keep the two in step.
  qt::prepare_scaled(handle, fit_rect(bounds, {float(d.width), float(d.height)}, fit), scale);
}

void Image::draw(const Tree&, Renderer& r, const Theme&, Color, Layout l, Cursor, const Rect& v) const {
  auto d = image_dimensions(handle_);
  Rect b = l.bounds();
  Rect target = fit_rect(b, {float(d.width), float(d.height)}, fit_);
  // Only Cover and None can reach outside the bounds; the other fits stay within them and need no
  // clip.
  bool clip = fit_ == ContentFit::Cover || fit_ == ContentFit::None;
  if (clip) r.push_clip(b.intersection(v));
  r.push(op::Image{handle_, target, radius_, opacity_});
  if (clip) r.pop_clip();
}

Node Svg::layout(Tree&, const Limits& limits) {
  auto d = svg_dimensions(handle_);
  return Node(fitted({float(d.width), float(d.height)}, limits, width_, height_));
}
void Svg::draw(const Tree&, Renderer& r, const Theme& th, Color, Layout l, Cursor c, const Rect&) const {
  auto d = svg_dimensions(handle_);
  Rect b = l.bounds();
  // Only hover is told apart here, as there is no disabled or pressed state to report.
  Status status = c.is_over(b) ? Status::Hovered : Status::Active;
  std::optional<Color> tint;
  if (style_) tint = style_(th, status).color;
  // Contain keeps the whole drawing within the bounds, so no clip is pushed.
  r.push(op::Svg{handle_, fit_rect(b, {float(d.width), float(d.height)}, ContentFit::Contain), tint, opacity_});
}

}  // namespace tk
