/*
 * Draws and drives two controls that offer options in a list floating beneath them: a button-like
 * pick list and a text field that filters as its value changes. The widgets hold what the caller
 * supplied, while the open flag, the focus and the arrow-key position live in the state kept in
 * the widget tree. While that flag is set, overlay() builds a Menu from the current options and
 * hands it a pointer to the flag. The Menu turns a press into an option index, publishes the
 * message made from it and clears the flag through the pointer.
 */
#include "tk/pick_list.hpp"

namespace tk {

namespace {
// The floating list of options shared by the pick list and the combo box.
class Menu : public Widget {
 public:
  // The open pointer is borrowed and may be null. It points into the owner's tree state, so that
  // state has to outlive the menu and stay where it is.
  Menu(std::vector<std::string> options, std::vector<std::size_t> indices, std::optional<std::size_t> selected,
       OnIndex on_select, bool* open, float width, float text_size, Padding padding, MenuStyleFn style)
      : options_(std::move(options)), indices_(std::move(indices)), selected_(selected),
        on_select_(std::move(on_select)), open_(open), width_px_(width), text_size_(text_size), padding_(padding),
        style_(std::move(style)) {}
  // Layout, drawing, text reporting and hit testing all take the row pitch from here; a different
  // height in one of them would make presses land on the wrong row.
  float row_height() const { return LineHeight{}.to_pixels(text_size_) + padding_.vertical(); }
  Node layout(Tree&, const Limits& limits) override {
    float h = row_height() * float(indices_.size());
    // The height is the sum of the rows, limited by the available space and by 320. With rows of
    // 30, 10 options give 300, while 12 would need 360 and get 320.
    return Node(Size{std::min(width_px_, limits.max.width), std::min(h, std::min(limits.max.height, 320.f))});
  }
  void draw(const Tree&, Renderer& r, const Theme& th, Color, Layout l, Cursor c, const Rect&) const override {
    MenuStyle s = style_ ? style_(th) : style::menu(th);
    Rect b = l.bounds();
    r.fill_quad(b, s.background, s.border, s.shadow);
    // The clip keeps rows that extend past a capped height from painting outside the menu.
    r.push_clip(b);
    float rh = row_height();
    for (std::size_t k = 0; k < indices_.size(); ++k) {
      Rect row(b.x, b.y + rh * float(k), b.width, rh);
      // The pointer wins over the keyboard: once it is anywhere over the menu, only the row under
      // it is lit. The selected or arrow-key row is lit only while the pointer is elsewhere. An
      // empty selected_ equals no index, so it lights nothing.
      bool hot = c.is_over(row) || (!c.is_over(b) && selected_ == indices_[k]);
      if (hot) r.fill_quad(row, s.selected_background);
      TextPrimitive t;
      t.content = options_[indices_[k]];
      t.bounds = Rect(row.x + padding_.left, row.y, row.width - padding_.horizontal(), rh);
      t.size = text_size_;
      t.color = hot ? s.selected_text_color : s.text_color;
      t.align_y = Alignment::Center;
      t.wrapping = Wrapping::None;
      r.fill_text(std::move(t), b);
    }
    r.pop_clip();
  }
  void operate(Tree&, Layout l, Operation& op) override {
    Rect b = l.bounds();
    float rh = row_height();
    for (std::size_t k = 0; k < indices_.size(); ++k)
      op.text(nullptr, options_[indices_[k]], Rect(b.x, b.y + rh * float(k), b.width, rh));
  }
  EventStatus on_event(Tree&, const Event& e, Layout l, Cursor c, Shell& s, const Rect&) override {
    Rect b = l.bounds();
    auto pos = c.position_over(b);
    // Which row is lit depends on the pointer position alone, so a move inside the menu needs a
    // redraw even though no stored state changes.
    if (std::holds_alternative<event::CursorMoved>(e) && pos) { s.request_redraw(); return EventStatus::Captured; }
    if (auto* p = std::get_if<event::ButtonPressed>(&e); p && pos) {
      // Dividing the offset from the top by the pitch and dropping the fraction gives the row: 65
      // with rows of 30 is row 2. The bound check below covers a position past the last row, which
      // is captured without publishing.
      auto k = std::size_t((pos->y - b.y) / row_height());
      if (k < indices_.size()) {
        s.publish(on_select_(indices_[k]));
        if (open_) *open_ = false;
        s.request_redraw();
      }
      return EventStatus::Captured;
    }
    // Other mouse events over the menu are consumed too, so that they are not handled by what it
    // covers.
    if (pos && is_mouse_event(e)) return EventStatus::Captured;
    return EventStatus::Ignored;
  }
  Interaction mouse_interaction(const Tree&, Layout l, Cursor c, const Rect&) const override {
    return c.is_over(l.bounds()) ? Interaction::Pointer : Interaction::None;
  }

 private:
  std::vector<std::string> options_;
  std::vector<std::size_t> indices_;
  std::optional<std::size_t> selected_;
  OnIndex on_select_;
  bool* open_;
  float width_px_, text_size_;
  Padding padding_;
  MenuStyleFn style_;
};

// Tab focuses an enabled pick list (a click does not, as with buttons);
// the focus leaving it closes its menu.
struct PickListState final : Focusable {
  // Separate from focused: a click opens the list without giving the control the focus, and keys
  // are handled for as long as this is set.
  bool open = false;
  // The option the arrow keys have moved to while the list is open.
  std::optional<std::size_t> keyed;
  bool focused = false;
  bool is_focused() const override { return focused; }
  void focus() override { focused = true; }
  // Clears everything at once, which lets layout and on_event use it both to drop the focus and to
  // close the list.
  void unfocus() override {
    focused = false;
    open = false;
    keyed.reset();
  }
  bool takes_text() const override { return false; }
};

// Shift is not tested, so Shift+Enter and Shift+Space count as plain.
bool plain(const event::KeyPressed& k) { return !k.modifiers.control() && !k.modifiers.alt() && !k.modifiers.logo(); }
// Enter, Space or Alt+Down open a focused, closed pick list.
bool opens_focused_list(const event::KeyPressed& k) {
  if (k.key.is(NamedKey::ArrowDown)) return k.modifiers.alt() && !k.modifiers.control() && !k.modifiers.logo();
  return plain(k) && (k.key.is(NamedKey::Enter) || k.key.is(NamedKey::Space));
}

// The anchor is copied into the callback, which may run after the caller's rectangle is gone. The
// menu's corner goes to the anchor's lower left: an anchor at (10, 20) with height 30 gives (10,
// 50).
Overlay below(Element menu, Rect anchor) {
  Overlay o;
  o.element = std::move(menu);
  o.place = [anchor](Size) { return Point{anchor.x, anchor.bottom()}; };
  return o;
}
}  // namespace

Tag PickList::tag() const { return Tag::of(typeid(PickListState)); }
std::any PickList::state() const { return PickListState{}; }

Node PickList::layout(Tree& tree, const Limits& limits) {
  // A pick list that turns disabled lets go of the focus.
  if (!on_select_) tree.get<PickListState>().unfocus();
  // The width is taken from the widest of the placeholder and all the options, so a shrinking
  // control keeps its size when the selection changes. A widest text of 80, text size 16 and
  // horizontal padding of 20 give 80 + 16 + 20 + 4 = 120.
  float widest = measure_line(placeholder_, {}, text_size_).width;
  for (const auto& o : options_) widest = std::max(widest, measure_line(o, {}, text_size_).width);
  float handle = text_size_;
  Size intrinsic{widest + handle + padding_.horizontal() + 4, LineHeight{}.to_pixels(text_size_) + padding_.vertical()};
  return Node(limits.width(width_).resolve(width_, Length::shrink(), intrinsic));
}

void PickList::draw(const Tree& t, Renderer& r, const Theme& th, Color, Layout l, Cursor c, const Rect&) const {
  Rect b = l.bounds();
  const auto& st = t.get<PickListState>();
  Status status = st.open ? Status::Pressed : c.is_over(b) ? Status::Hovered : Status::Active;
  PickListStyle s = style_ ? style_(th, status) : style::pick_list(th, status);
  r.fill_quad(b, s.background, s.border);
  TextPrimitive tp;
  // An index beyond the options, as after the list has become shorter, counts as no selection and
  // shows the placeholder.
  bool has = selected_ && *selected_ < options_.size();
  tp.content = has ? options_[*selected_] : placeholder_;
  tp.color = has ? s.text_color : s.placeholder_color;
  // One text size is kept free on the right for the handle; the floor at zero avoids a negative
  // width in a very narrow control.
  tp.bounds = Rect(b.x + padding_.left, b.y, std::max(0.f, b.width - padding_.horizontal() - text_size_), b.height);
  tp.size = text_size_;
  tp.align_y = Alignment::Center;
  tp.wrapping = Wrapping::None;
  r.fill_text(std::move(tp), b);
  // The handle: a small downward triangle.
  float hs = text_size_ * 0.5f;
  // The triangle is hs wide and hs / 2 high, so starting hs / 4 above the middle centres it. At
  // text size 16 it is 8 wide and runs from 2 above the middle to 2 below.
  float hx = b.right() - padding_.right - hs, hy = b.y + b.height / 2 - hs / 4;
  Path p;
  p.move_to({hx, hy}).line_to({hx + hs, hy}).line_to({hx + hs / 2, hy + hs / 2}).close();
  r.push(op::FillPath{std::move(p), Fill(s.handle_color)});
  if (st.focused && on_select_) {
    const Border ring = style::focus_ring(th, s.border.radius);
    // The ring is drawn outside the control's bounds: a ring width of 2 moves each side out by 3
    // and adds 6 to the width and height.
    const float grow = ring.width + 1;
    r.fill_quad(Rect(b.x - grow, b.y - grow, b.width + 2 * grow, b.height + 2 * grow), Background(), ring);
  }
}

void PickList::operate(Tree& tree, Layout l, Operation& op) {
  // A disabled pick list is not offered as focusable, so moving the focus passes it by, but it
  // still reports itself and its text.
  if (on_select_) op.focusable(tree.get<PickListState>(), nullptr, l.bounds());
  op.control("pick_list", l.bounds(), static_cast<bool>(on_select_));
  bool has = selected_ && *selected_ < options_.size();
  op.text(nullptr, has ? options_[*selected_] : placeholder_, l.bounds());
}

EventStatus PickList::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect&) {
  auto& st = tree.get<PickListState>();
  auto* p = std::get_if<event::ButtonPressed>(&e);
  // Everything except a left press goes through this branch, where only key presses have an
  // effect; other mouse buttons and pointer moves are ignored.
  if (!p || p->button != MouseButton::Left) {
    auto* k = std::get_if<event::KeyPressed>(&e);
    if (!k) return EventStatus::Ignored;
    if (!st.open) {
      if (!st.focused || !on_select_ || !opens_focused_list(*k)) return EventStatus::Ignored;
      // A held key repeats its press: the list opens once and stays open.
      if (!k->repeat) {
        st.open = true;
        st.keyed.reset();
        s.request_redraw();
      }
      return EventStatus::Captured;
    }
    // As in the combo boxes: the arrows move through the open list, Enter
    // picks, Escape (or Alt+Up, Alt+Down) closes it.
    const bool alt_arrow = k->modifiers.alt() && (k->key.is(NamedKey::ArrowDown) || k->key.is(NamedKey::ArrowUp));
    if (k->key.is(NamedKey::Escape) || alt_arrow) {
      st.open = false;
    } else if ((k->key.is(NamedKey::ArrowDown) || k->key.is(NamedKey::ArrowUp)) && !options_.empty()) {
      const std::size_t last = options_.size() - 1;
      // The arrows continue from the last keyed option, or from the selection on the first press.
      // With neither, or with an index past the end, Down starts at the first option and Up at the
      // last. There is no wrapping: with 5 options, Down on 4 stays at 4 and Up on 0 stays at 0.
      const std::optional<std::size_t> from = st.keyed ? st.keyed : selected_;
      if (!from || *from > last) st.keyed = k->key.is(NamedKey::ArrowDown) ? 0 : last;
      else if (k->key.is(NamedKey::ArrowDown)) st.keyed = std::min(*from + 1, last);
      else st.keyed = *from == 0 ? 0 : *from - 1;
    } else if (k->key.is(NamedKey::Enter)) {
      // Enter without any arrow press publishes the current selection again. With nothing chosen
      // it just closes the list.
      const std::optional<std::size_t> chosen = st.keyed ? st.keyed : selected_;
      if (chosen && *chosen < options_.size() && on_select_) s.publish(on_select_(*chosen));
      st.open = false;
    } else if (k->key.is(NamedKey::Space) && plain(*k)) {
      // The Space that may have opened the list, held or pressed again, is
      // the list's and not the window's.
    } else {
      return EventStatus::Ignored;
    }
    // Runs for every way of closing above, after Enter has read keyed.
    if (!st.open) st.keyed.reset();
    s.request_redraw();
    return EventStatus::Captured;
  }
  if (c.is_over(l.bounds())) {
    // A click toggles the list, but without on_select_ it stays closed. The click is captured
    // either way.
    st.open = !st.open && on_select_;
    // Needed on opening as well: a pick made in the menu clears only the open flag, so an old
    // arrow position could still be here.
    st.keyed.reset();
    s.request_redraw();
    return EventStatus::Captured;
  }
  // A press anywhere else (the menu took its own presses first) closes the
  // menu and takes the focus.
  if (st.open || st.focused) { st.unfocus(); s.request_redraw(); }
  return EventStatus::Ignored;
}

Interaction PickList::mouse_interaction(const Tree&, Layout l, Cursor c, const Rect&) const {
  return c.is_over(l.bounds()) ? Interaction::Pointer : Interaction::None;
}

std::optional<Overlay> PickList::overlay(Tree& tree, Layout l, Size) {
  auto& st = tree.get<PickListState>();
  if (!st.open) return std::nullopt;
  // The pick list shows every option, so row and option numbers are the same here.
  std::vector<std::size_t> all(options_.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  Rect b = l.bounds();
  return below(element(Menu(options_, std::move(all), st.keyed ? st.keyed : selected_, on_select_, &st.open, b.width,
                            text_size_, padding_, menu_style_)),
               b);
}

// ----- ComboBox -----
namespace {
// The text field is rebuilt from the combo box's fields for each call, so whatever it must
// remember between calls lives in this nested tree.
struct ComboState {
  Tree input;
  bool open = false;
};
// Only the bytes A to Z change. Multi-byte UTF-8 characters pass through intact, so accented
// letters match only in the same case.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (auto& ch : out) if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return out;
}
}  // namespace

Tag ComboBox::tag() const { return Tag::of(typeid(ComboState)); }
std::any ComboBox::state() const {
  ComboState s;
  Element e = element(input());
  // The nested tree is made from the same kind of widget that input() returns later; the two must
  // agree, because that widget reads its state from this tree.
  s.input = make_tree(e);
  return s;
}
TextInput ComboBox::input() const {
  TextInput t(placeholder_, value_);
  t.size(size_).width(width_);
  if (on_input_) t.on_input(on_input_);
  if (id_) t.id(*id_);
  return t;
}
// Returns positions in options_, in their original order. With Apple, Banana and Mango, the value
// AN gives {1, 2}; an empty value gives all three.
std::vector<std::size_t> ComboBox::filtered() const {
  std::vector<std::size_t> out;
  std::string needle = ascii_lower(value_);
  for (std::size_t i = 0; i < options_.size(); ++i)
    if (needle.empty() || ascii_lower(options_[i]).find(needle) != std::string::npos) out.push_back(i);
  return out;
}
Node ComboBox::layout(Tree& tree, const Limits& limits) {
  auto& st = tree.get<ComboState>();
  TextInput in = input();
  return in.layout(st.input, limits);
}
void ComboBox::draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const {
  input().draw(t.get<ComboState>().input, r, th, tc, l, c, v);
}
void ComboBox::operate(Tree& tree, Layout l, Operation& op) { input().operate(tree.get<ComboState>().input, l, op); }
EventStatus ComboBox::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect& v) {
  auto& st = tree.get<ComboState>();
  TextInput in = input();
  // The field handles the event first, so the focus read below is the one that results from it. A
  // click into the field therefore opens the list at once.
  EventStatus status = in.on_event(st.input, e, l, c, s, v);
  // The field's focus is held in its own state, so it is read by running an operation over it. If
  // no focusable is reported, the result stays false.
  struct FocusProbe : Operation {
    bool focused = false;
    void focusable(Focusable& f, const std::string*, Rect) override { focused = f.is_focused(); }
  } probe;
  in.operate(st.input, l, probe);
  bool was = st.open;
  // Losing the focus closes the list, and an event the focused field consumed opens it. An event
  // it ignored leaves the list as it was.
  if (!probe.focused) st.open = false;
  else if (status == EventStatus::Captured) st.open = true;
  // Comes after the rule above so that Escape closes the list even when the field captured the
  // key.
  if (auto* k = std::get_if<event::KeyPressed>(&e); k && k->key.is(NamedKey::Escape)) st.open = false;
  if (was != st.open) s.request_redraw();
  return status;
}
Interaction ComboBox::mouse_interaction(const Tree& t, Layout l, Cursor c, const Rect& v) const {
  return input().mouse_interaction(t.get<ComboState>().input, l, c, v);
}
std::optional<Overlay> ComboBox::overlay(Tree& tree, Layout l, Size) {
  auto& st = tree.get<ComboState>();
  if (!st.open) return std::nullopt;
  auto idx = filtered();
  // No match hides the menu but leaves the open flag set, so the menu returns as soon as the value
  // matches something again.
  if (idx.empty()) return std::nullopt;
  Rect b = l.bounds();
  // No selection is passed, so a row is lit only under the pointer.
  return below(element(Menu(options_, std::move(idx), std::nullopt, on_select_, &st.open, b.width, size_, Padding{5, 10},
                            menu_style_)),
               b);
}

}  // namespace tk
