/*
 * Lays out, draws and routes events for the layout widgets, and defines the short builder
 * functions that create these and the other built-in elements. A parent's layout pass returns a
 * Node with one child node per element, and draw and on_event later walk elements, state trees and
 * layouts in step by index. A few wrappers return their content's node as their own and so hand on
 * their layout unchanged, while the rest descend through child(0). Event handlers offer an event
 * to the content or the top layer first, and a Captured result stops it there. State that outlives
 * a single pass sits in the Tree, not in the widget.
 */
#include <algorithm>

#include "tk/layout.hpp"
#include "tk/widgets.hpp"

namespace tk {

// The elements of an initializer_list are const, so each one is copied out here; the vector
// overloads of the builders move instead.
std::vector<Element> to_elements(std::initializer_list<Child> children) {
  std::vector<Element> out;
  out.reserve(children.size());
  for (const auto& c : children) out.push_back(c.element);
  return out;
}

namespace {
// The pointers aim into the vector's own storage, so they go stale as soon as it grows or is
// reassigned.
std::vector<Element*> pointers(std::vector<Element>& v) {
  std::vector<Element*> out;
  out.reserve(v.size());
  for (auto& e : v) out.push_back(&e);
  return out;
}

// Element i, tree i and layout i belong together. The loop stops at the shortest of the three
// lists, so a child that lacks a state tree or a layout node is skipped rather than read out of
// range.
void draw_children(const std::vector<Element>& kids, const Tree& tree, Renderer& r, const Theme& theme, Color tc,
                   Layout layout, Cursor cursor, const Rect& viewport) {
  for (std::size_t i = 0; i < kids.size() && i < tree.children.size() && i < layout.child_count(); ++i) {
    Layout cl = layout.child(i);
    if (!cl.bounds().intersects(viewport)) continue;  // off-screen children cost nothing
    kids[i]->draw(tree.children[i], r, theme, tc, cl, cursor, viewport);
  }
}
}  // namespace

// ----- Column / Row -----
Node Column::layout(Tree& tree, const Limits& limits) {
  auto kids = pointers(children_);
  return flex_layout(Axis::Vertical, limits.max_width(max_width_), width_, height_, padding_, spacing_, align_, kids,
                     tree.children, yielding_);
}
void Column::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const {
  draw_children(children_, t, r, th, tc, l, c, v);
}
std::vector<Element*> Column::children() { return pointers(children_); }

Node Row::layout(Tree& tree, const Limits& limits) {
  auto kids = pointers(children_);
  return flex_layout(Axis::Horizontal, limits, width_, height_, padding_, spacing_, align_, kids, tree.children);
}
void Row::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const {
  draw_children(children_, t, r, th, tc, l, c, v);
}
std::vector<Element*> Row::children() { return pointers(children_); }

// ----- Wrap -----
Node Wrap::layout(Tree& tree, const Limits& limits) {
  // The widget's own width is applied before the padding comes off, so max_w is the room left for
  // children, and their positions get the padding added back further down.
  Limits inner = limits.width(width_).shrink(padding_);
  float max_w = inner.max.width;
  std::vector<Node> nodes(children_.size());
  float x = 0, y = 0, line_h = 0, used_w = 0;
  std::size_t line_start = 0;
  // Aligns the half-open range from line_start up to end, using the height of the tallest child on
  // that line. It has to run before new_line resets line_h and line_start.
  auto finish_line = [&](std::size_t end) { align_line(nodes, line_start, end, line_h, align_); };
  // Closes the line before child i and makes i the first child of the next one.
  auto new_line = [&](std::size_t i) {
    finish_line(i);
    y += line_h + line_spacing_;
    x = 0;
    line_h = 0;
    line_start = i;
  };
  for (std::size_t i = 0; i < children_.size(); ++i) {
    float room = max_w;
    // A filling child is offered just the rest of the line. With max_w 300 and min_fill_ 100, at x
    // 180 it gets 120; at x 220 only 80 is left, so it moves to a new line and gets 300.
    if (min_fill_ > 0 && children_[i]->width().is_fill()) {
      // The first child of a line stays put however little room there is, otherwise an empty line
      // would be added before it.
      if (i > line_start && max_w - x < min_fill_) new_line(i);
      room = std::max(0.0f, max_w - x);
    }
    // Other children are measured against the whole line width, even part way along a line, since
    // they may yet move to the next one.
    Node n = children_[i]->layout(tree.children[i], Limits({0, 0}, {room, inner.max.height}));
    // x already includes the gap after the previous child. With max_w 100 and spacing 10, a child
    // 60 wide leaves x at 70, so one 50 wide would end at 120 and wraps. This must come before the
    // position is set, because new_line changes x and y.
    if (i > line_start && x + n.size.width > max_w) new_line(i);
    n.position = {padding_.left + x, padding_.top + y};
    x += n.size.width;
    // Taken before the spacing is added, so the gap after a line's last child does not count
    // towards the width.
    used_w = std::max(used_w, x);
    x += spacing_;
    line_h = std::max(line_h, n.size.height);
    nodes[i] = std::move(n);
  }
  // The loop closes a line when the next one starts, so the last line still needs its alignment.
  finish_line(children_.size());
  Size intrinsic{used_w + padding_.horizontal(), (children_.empty() ? 0 : y + line_h) + padding_.vertical()};
  return Node(limits.width(width_).resolve(width_, Length::shrink(), intrinsic), std::move(nodes));
}
void Wrap::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const {
  draw_children(children_, t, r, th, tc, l, c, v);
}
std::vector<Element*> Wrap::children() { return pointers(children_); }

// ----- Container -----
Node Container::layout(Tree& tree, const Limits& limits) {
  return padded_layout(limits, width_, height_, max_width_, max_height_, padding_, align_x_, align_y_, content_,
                       tree.children[0]);
}
void Container::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const {
  Rect b = l.bounds();
  Color text_color = tc;
  if (style_) {
    ContainerStyle s = style_(th);
    // The quad is skipped when background, border and shadow would all show nothing.
    if (s.background.kind != Background::Kind::None || s.border.width > 0 || s.shadow.color.a > 0)
      r.fill_quad(b, s.background, s.border, s.shadow);
    // The style's text colour replaces the inherited one for the content below; without it the
    // parent's colour passes through.
    if (s.text_color) text_color = *s.text_color;
  }
  if (clip_) {
    // The narrowed rectangle also goes down as the viewport, so descendants that test against the
    // viewport skip what the clip would hide. The push and the pop must stay paired around the
    // content's draw.
    Rect clip = b.intersection(v);
    r.push_clip(clip);
    content_->draw(t.children[0], r, th, text_color, l.child(0), c, clip);
    r.pop_clip();
  } else {
    content_->draw(t.children[0], r, th, text_color, l.child(0), c, v);
  }
}

// ----- Stack -----
Node Stack::layout(Tree& tree, const Limits& limits) {
  // Without a first layer there is nothing to measure, so the size comes from the limits and the
  // stack's own lengths alone.
  if (children_.empty()) return Node(limits.resolve(width_, height_, {}));
  Limits own = limits.width(width_).height(height_);
  std::vector<Node> nodes(children_.size());
  // The first layer sets the stack's size; the later ones are laid out within it and cannot
  // enlarge it.
  nodes[0] = children_[0]->layout(tree.children[0], own);
  Size size = own.resolve(width_, height_, nodes[0].size);
  for (std::size_t i = 1; i < children_.size(); ++i) {
    Widget& w = children_[i].widget();
    // A layer that fills an axis gets the stack's size as its minimum there, other axes start at
    // 0. Over a 200 by 100 base, a layer with fill width and shrink height gets a minimum of 200
    // by 0 and a maximum of 200 by 100.
    Size mn{w.width().is_fill() ? size.width : 0, w.height().is_fill() ? size.height : 0};
    nodes[i] = w.layout(tree.children[i], Limits(mn, size));
  }
  return Node(size, std::move(nodes));
}
// Layers paint first to last, so later ones cover earlier ones; on_event walks them in the
// opposite order to match what is seen.
void Stack::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const {
  draw_children(children_, t, r, th, tc, l, c, v);
}
std::vector<Element*> Stack::children() { return pointers(children_); }
EventStatus Stack::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect& v) {
  // Top layer first; once a layer takes the event the ones beneath never see it.
  for (std::size_t k = children_.size(); k-- > 0;) {
    if (children_[k]->on_event(tree.children[k], e, l.child(k), c, s, v) == EventStatus::Captured)
      return EventStatus::Captured;
  }
  return EventStatus::Ignored;
}

void Stack::operate(Tree& tree, Layout l, Operation& op) {
  // A modal stack needs a layer beneath the modal one to set apart; with fewer than two layers the
  // default walk is used.
  if (!modal_ || children_.size() < 2) { Widget::operate(tree, l, op); return; }
  // The modal path does not go through Widget::operate, so the stack reports its own id here.
  if (const auto* i = id()) op.container(i, l.bounds());
  // Without an index the top layer is the modal one. An index past the end is clamped to it too: 5
  // in a stack of three gives 2.
  const std::size_t modal = modal_index_ ? std::min(*modal_index_, children_.size() - 1) : children_.size() - 1;
  for (std::size_t k = 0; k < children_.size() && k < tree.children.size() && k < l.child_count(); ++k) {
    // The two calls bracket the modal layer's own walk, so the operation can tell its widgets from
    // those of the other layers.
    if (k == modal) op.modal_layer();
    children_[k]->operate(tree.children[k], l.child(k), op);
    if (k == modal) op.modal_layer_end();
  }
}

// ----- Opaque -----
Node Opaque::layout(Tree& tree, const Limits& limits) { return content_->layout(tree.children[0], limits); }
// Opaque's layout is its content's node with no wrapper around it, so l is passed on as it is;
// l.child(0) would be one level too deep.
void Opaque::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const {
  content_->draw(t.children[0], r, th, tc, l, c, v);
}
void Opaque::operate(Tree& tree, Layout l, Operation& operation) { content_->operate(tree.children[0], l, operation); }
std::optional<Overlay> Opaque::overlay(Tree& tree, Layout l, Size window) {
  return content_->overlay(tree.children[0], l, window);
}
EventStatus Opaque::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect& v) {
  if (content_->on_event(tree.children[0], e, l, c, s, v) == EventStatus::Captured) return EventStatus::Captured;
  // Presses and other mouse events over the bounds stop here even if the content ignored them.
  // Cursor moves still come back Ignored, so in a Stack the layers beneath can follow the pointer
  // and drop their hover state.
  if (is_mouse_event(e) && !std::holds_alternative<event::CursorMoved>(e) && c.is_over(l.bounds()))
    return EventStatus::Captured;
  return EventStatus::Ignored;
}
Interaction Opaque::mouse_interaction(const Tree& t, Layout l, Cursor c, const Rect& v) const {
  auto i = content_->mouse_interaction(t.children[0], l, c, v);
  // Idle counts as an answer where None does not: a MouseArea around this one applies its own
  // interaction only on None.
  if (i == Interaction::None && c.is_over(l.bounds())) return Interaction::Idle;
  return i;
}

// ----- Space / Rule -----
Node Space::layout(Tree&, const Limits& limits) { return Node(limits.width(width_).height(height_).resolve(width_, height_, {})); }

Node Rule::layout(Tree&, const Limits& limits) {
  Length w = width(), h = height();
  return Node(limits.width(w).height(h).resolve(w, h, {}));
}
void Rule::draw(const Tree&, Renderer& r, const Theme& th, Color, Layout l, Cursor, const Rect&) const {
  RuleStyle s = style_ ? style_(th) : style::rule(th);
  Rect b = l.bounds();
  Rect line = horizontal_ ? Rect(b.x, b.y + (b.height - s.width) / 2, b.width, s.width)
                          : Rect(b.x + (b.width - s.width) / 2, b.y, s.width, b.height);
  r.fill_quad(line, s.color, Border{Color::transparent, 0, s.radius});
}

// ----- Responsive -----
Node Responsive::layout(Tree& tree, const Limits& limits) {
  // Takes all the room the limits offer, because the view needs a size before its content exists
  // to be measured.
  Size offered = limits.resolve(Length::fill(), Length::fill(), limits.max);
  // The content is rebuilt on each layout pass. The tree must then be created or diffed against it
  // before the content's layout reads tree.children[0]; diffing rather than replacing it lets
  // widget state carry over.
  content_ = view_(offered);
  if (tree.children.empty()) tree.children.push_back(make_tree(content_));
  else diff_tree(tree.children[0], content_);
  Node child = content_->layout(tree.children[0], Limits({0, 0}, offered));
  return Node(offered, {std::move(child)});
}
void Responsive::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const {
  // Before the first layout there is no content and possibly no child tree, so there is nothing to
  // draw; children() likewise returns an empty list.
  if (content_ && !t.children.empty()) content_->draw(t.children[0], r, th, tc, l.child(0), c, v);
}
std::vector<Element*> Responsive::children() {
  if (content_) return {&content_};
  return {};
}

// ----- MouseArea -----
Node MouseArea::layout(Tree& tree, const Limits& limits) { return content_->layout(tree.children[0], limits); }
void MouseArea::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const {
  content_->draw(t.children[0], r, th, tc, l, c, v);
}
void MouseArea::operate(Tree& tree, Layout l, Operation& op) { content_->operate(tree.children[0], l, op); }
std::optional<Overlay> MouseArea::overlay(Tree& tree, Layout l, Size window) {
  return content_->overlay(tree.children[0], l, window);
}
EventStatus MouseArea::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect& v) {
  // The content has first claim, so a button inside the area keeps its press and the area's own
  // handlers do not run.
  if (content_->on_event(tree.children[0], e, l, c, s, v) == EventStatus::Captured) return EventStatus::Captured;
  Rect b = l.bounds();
  if (!c.is_over(b)) return EventStatus::Ignored;
  if (auto* p = std::get_if<event::ButtonPressed>(&e)) {
    // A press is captured only when a handler is set for that button; otherwise it falls through
    // as Ignored.
    if (p->button == MouseButton::Left && on_press_) { s.publish(*on_press_); return EventStatus::Captured; }
    if (p->button == MouseButton::Right && on_right_press_) { s.publish(*on_right_press_); return EventStatus::Captured; }
  } else if (auto* rel = std::get_if<event::ButtonReleased>(&e)) {
    if (rel->button == MouseButton::Left && on_release_) { s.publish(*on_release_); return EventStatus::Captured; }
  } else if (std::holds_alternative<event::CursorMoved>(e) && on_move_) {
    // Dereferenced without a test because the is_over check above has already returned for a
    // pointer outside b. The point is relative to the area, not to the window.
    auto p = *c.position_in(b);
    // The move is published but not captured, so widgets further on still see it.
    s.publish(on_move_(p));
  }
  return EventStatus::Ignored;
}
Interaction MouseArea::mouse_interaction(const Tree& t, Layout l, Cursor c, const Rect& v) const {
  auto i = content_->mouse_interaction(t.children[0], l, c, v);
  if (i == Interaction::None && interaction_ && c.is_over(l.bounds())) return *interaction_;
  return i;
}

// ----- Tooltip -----
namespace {
// A press on the content puts the tip away until the pointer leaves: the
// tip of a button that opened a panel would otherwise stand over that panel.
struct TooltipState {
  // Empty while the pointer is off the content; otherwise it is also the anchor for a tip that
  // follows the cursor.
  std::optional<Point> hovered_at;
  bool put_away = false;
  bool shown() const { return hovered_at && !put_away; }
};
}
// The tag and the initial state must name the same type that on_event and overlay fetch from the
// tree.
Tag Tooltip::tag() const { return Tag::of(typeid(TooltipState)); }
std::any Tooltip::state() const { return TooltipState{}; }
// Tooltip puts its content's node inside one of its own, so its other methods go through
// l.child(0), unlike Opaque and MouseArea.
Node Tooltip::layout(Tree& tree, const Limits& limits) {
  Node child = content_->layout(tree.children[0], limits);
  Size s = child.size;
  return Node(s, {std::move(child)});
}
void Tooltip::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const {
  content_->draw(t.children[0], r, th, tc, l.child(0), c, v);
}
EventStatus Tooltip::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect& v) {
  auto& st = tree.get<TooltipState>();
  if (is_mouse_event(e)) {
    const bool before = st.shown();
    // The state is updated before the content gets the event, so a press puts the tip away even
    // when a button inside captures it.
    st.hovered_at = c.position_over(l.bounds());
    if (!st.hovered_at) st.put_away = false;
    else if (std::holds_alternative<event::ButtonPressed>(e)) st.put_away = true;
    // Redraws are requested when the tip appears or goes, or while it trails the cursor; moves
    // under a tip with a fixed place ask for none.
    if (before != st.shown() || (st.shown() && position_ == TooltipPosition::FollowCursor)) s.request_redraw();
  }
  return content_->on_event(tree.children[0], e, l.child(0), c, s, v);
}
std::optional<Overlay> Tooltip::overlay(Tree& tree, Layout l, Size window) {
  auto& st = tree.get<TooltipState>();
  // One overlay can be returned, and the content's own, such as an open list, takes precedence
  // over the tip.
  if (auto o = content_->overlay(tree.children[0], l.child(0), window)) return o;
  if (!st.shown()) return std::nullopt;
  Container box(tip_);
  box.padding(padding_);
  box.style(style_ ? style_ : ContainerStyleFn(style::bordered_box));
  // The margins kept free at the window's sides bound the tip. In a window 800 wide with 200 kept
  // on the left, lo is 200, hi is 800 and the tip may be 600 wide. Margins that leave no room are
  // ignored.
  const float lo = keep_left_, hi = window.width - keep_right_;
  const bool kept = (keep_left_ > 0 || keep_right_ > 0) && hi > lo;
  if (kept) box.max_width(hi - lo);
  Rect b = l.bounds();
  Point cursor = *st.hovered_at;
  float gap = gap_;
  TooltipPosition pos = position_;
  Overlay o;
  o.element = element(std::move(box));
  // The tip's size is known only once it has been laid out, so its place is worked out later from
  // that size. All values are captured by copy, so the function does not depend on this widget or
  // its layout.
  o.place = [b, cursor, gap, pos, kept, lo, hi](Size s) -> Point {
    Point p = b.position();
    switch (pos) {
      // The tip is centred on the content: for content centred at x 100, a tip 60 wide starts at
      // 70.
      case TooltipPosition::Top: p = {b.center().x - s.width / 2, b.y - gap - s.height}; break;
      case TooltipPosition::Bottom: p = {b.center().x - s.width / 2, b.bottom() + gap}; break;
      case TooltipPosition::Left: p = {b.x - gap - s.width, b.center().y - s.height / 2}; break;
      case TooltipPosition::Right: p = {b.right() + gap, b.center().y - s.height / 2}; break;
      case TooltipPosition::FollowCursor: p = {cursor.x + gap, cursor.y - gap - s.height}; break;
    }
    // With lo 200, hi 800 and a tip 300 wide, x stays within 200 to 500. The inner max keeps
    // std::clamp's upper bound from falling below lo, which would be undefined behaviour; a tip
    // wider than the room starts at lo.
    if (kept) p.x = std::clamp(p.x, lo, std::max(lo, hi - s.width));
    return p;
  };
  return o;
}

// ----- builders -----
Column column(std::initializer_list<Child> c) { return Column(to_elements(c)); }
// Suits children gathered in a loop: the vector is moved in, without the copies the braced list
// needs.
Column column(std::vector<Element> c) { return Column(std::move(c)); }
Row row(std::initializer_list<Child> c) { return Row(to_elements(c)); }
Row row(std::vector<Element> c) { return Row(std::move(c)); }
Wrap wrapping_row(std::vector<Element> c) { return Wrap(std::move(c)); }
Container container(Child content) { return Container(std::move(content)); }
Stack stack(std::initializer_list<Child> layers) { return Stack(to_elements(layers)); }
Opaque opaque(Child content) { return Opaque(std::move(content)); }
// Fills along one axis and shrinks on the other, so it pushes its neighbours in a row apart
// without adding height; vertical_space does the same for a column.
Space horizontal_space() { return Space(Length::fill(), Length::shrink()); }
Space vertical_space() { return Space(Length::shrink(), Length::fill()); }
ScrollArea scrollable(Child content) { return ScrollArea(std::move(content)); }
// The view runs during layout, not here, so whatever it captures by reference must still be alive
// then.
Responsive responsive(std::function<Element(Size)> view) { return Responsive(std::move(view)); }
MouseArea mouse_area(Child content) { return MouseArea(std::move(content)); }
Tooltip tooltip(Child content, Child tip, TooltipPosition position) { return Tooltip(std::move(content), std::move(tip), position); }
Text text(std::string content) { return Text(std::move(content)); }
Button button(Child content) { return Button(std::move(content)); }
TextInput text_input(std::string placeholder, std::string value) { return TextInput(std::move(placeholder), std::move(value)); }
Checkbox checkbox(std::string label, bool checked) { return Checkbox(std::move(label), checked); }
Radio radio(std::string label, bool selected, std::optional<Message> on_select) { return Radio(std::move(label), selected, std::move(on_select)); }
Toggler toggler(std::string label, bool on) { return Toggler(std::move(label), on); }
Slider slider(float min, float max, float value, OnFloat on_change) { return Slider(min, max, value, std::move(on_change)); }
ProgressBar progress_bar(float min, float max, float value) { return ProgressBar(min, max, value); }
PickList pick_list(std::vector<std::string> o, std::optional<std::size_t> s, OnIndex f) { return PickList(std::move(o), s, std::move(f)); }
ComboBox combo_box(std::vector<std::string> o, std::string p, std::string v, OnIndex f) {
  return ComboBox(std::move(o), std::move(p), std::move(v), std::move(f));
}
Image image(ImageHandle h) { return Image(std::move(h)); }
Svg svg(SvgHandle h) { return Svg(std::move(h)); }

}  // namespace tk
