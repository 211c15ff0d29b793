/*
 * Edits a single line whose value belongs to the application, while caret, selection and focus
 * live in the tree state. An edit builds the complete next value, moves the caret to fit it and
 * publishes it; the widget's own value stays as it was. Layout and event handling therefore first
 * bring the stored offsets back inside the value at hand, and drawing relies on that. The
 * horizontal scroll is not stored but derived from the caret.
 */
#include "tk/text_input.hpp"

#include "tk/utf8.hpp"

namespace tk {

namespace {
struct TextInputState final : Focusable, TextEditable {
  bool focused = false;
  std::size_t cursor = 0, anchor = 0;  // byte offsets into the value
  // Length of the current value, kept here because the focus and caret operations below receive no
  // text.
  std::size_t value_size = 0;
  bool dragging = false;
  Instant last_click{};
  // The largest value matches no text offset, so the first click cannot count as a double click.
  std::size_t last_click_index = std::size_t(-1);
  bool is_focused() const override { return focused; }
  // Focus given through this call puts the caret at the end. A mouse press sets the flag directly
  // instead, to keep the clicked position.
  void focus() override { focused = true; cursor = anchor = value_size; }
  void unfocus() override { focused = false; dragging = false; }
  void move_cursor_to_end() override { cursor = anchor = value_size; }
  void move_cursor_to(std::size_t i) override { cursor = anchor = std::min(i, value_size); }
  void select_all() override { anchor = 0; cursor = value_size; }
  std::size_t sel_start() const { return std::min(cursor, anchor); }
  std::size_t sel_end() const { return std::max(cursor, anchor); }
  bool has_selection() const { return cursor != anchor; }
};

// Empty text counts as control text, so a key that produces no characters is turned away by the
// same test.
bool is_control_text(std::string_view t) {
  for (unsigned char c : t) if (c < 0x20 || c == 0x7f) return true;
  return t.empty();
}
}  // namespace

Tag TextInput::tag() const { return Tag::of(typeid(TextInputState)); }
std::any TextInput::state() const {
  TextInputState s;
  // The state starts with the real length, so an operation that moves the caret to the end works
  // before the next layout.
  s.value_size = value_.size();
  return s;
}

Node TextInput::layout(Tree& tree, const Limits& limits) {
  auto& st = tree.get<TextInputState>();
  st.value_size = value_.size();
  // The application may have replaced the value with a shorter or different one. The offset is cut
  // to its size and moved down to a character boundary, so it never splits a UTF-8 sequence.
  st.cursor = utf8::floor(value_, std::min(st.cursor, value_.size()));
  st.anchor = utf8::floor(value_, std::min(st.anchor, value_.size()));
  float line = LineHeight{}.to_pixels(size_);
  Size intrinsic{200, line + padding_.vertical()};
  return Node(limits.width(width_).resolve(width_, Length::shrink(), intrinsic));
}

void TextInput::draw(const Tree& t, Renderer& r, const Theme& th, Color, Layout l, Cursor c, const Rect& v) const {
  const auto& st = t.get<TextInputState>();
  Rect b = l.bounds();
  Status status = !on_input_ ? Status::Disabled : st.focused ? Status::Focused : c.is_over(b) ? Status::Hovered : Status::Active;
  TextInputStyle s = style_ ? style_(th, status) : style::text_input(th, status);
  r.fill_quad(b, s.background, s.border);
  Rect inner(b.x + padding_.left, b.y + padding_.top, std::max(0.f, b.width - padding_.horizontal()),
             std::max(0.f, b.height - padding_.vertical()));
  // One star per byte, not per character, so the byte offsets of the value also fit the masked
  // text.
  std::string shown = secure_ ? std::string(value_.size(), '*') : value_;
  float caret = caret_x(shown, font_, size_, st.cursor);
  // Shifts the text left just far enough to keep the one-pixel caret inside. With an inner width
  // of 100 and the caret at 130, scroll is 31 and the caret is drawn at 99; at 60 nothing shifts.
  float scroll = std::max(0.f, caret - inner.width + 1);
  Rect clip = inner.intersection(v);
  r.push_clip(clip);
  if (st.focused && st.has_selection()) {
    float x0 = caret_x(shown, font_, size_, st.sel_start()), x1 = caret_x(shown, font_, size_, st.sel_end());
    r.fill_quad(Rect(inner.x + x0 - scroll, inner.y, x1 - x0, inner.height), s.selection);
  }
  TextPrimitive tp;
  tp.content = value_.empty() ? placeholder_ : shown;
  tp.color = value_.empty() ? s.placeholder : s.value;
  // The unbounded width keeps long text on its line; the clip cuts what does not fit.
  tp.bounds = Rect(inner.x - scroll, inner.y, kInfinity, inner.height);
  tp.size = size_;
  tp.font = font_;
  tp.align_y = Alignment::Center;
  tp.wrapping = Wrapping::None;
  r.fill_text(std::move(tp), clip);
  if (st.focused && !st.has_selection())
    r.fill_quad(Rect(inner.x + caret - scroll, inner.y, 1, inner.height), s.value);
  r.pop_clip();
}

void TextInput::operate(Tree& tree, Layout l, Operation& op) {
  auto& st = tree.get<TextInputState>();
  op.focusable(st, id(), l.bounds());
  op.text_input(st, id(), l.bounds());
  op.control("text_input", l.bounds(), static_cast<bool>(on_input_));
  if (!placeholder_.empty()) op.text(id(), placeholder_, l.bounds());
}

EventStatus TextInput::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& shell, const Rect&) {
  auto& st = tree.get<TextInputState>();
  Rect b = l.bounds();
  const std::string& value = value_;
  // The offsets were set against the text last laid out; an event that
  // comes before the next layout must not reach past this one.
  st.value_size = value.size();
  st.cursor = utf8::floor(value, std::min(st.cursor, value.size()));
  st.anchor = utf8::floor(value, std::min(st.anchor, value.size()));
  auto index_at = [&](Point p) {
    float inner_w = std::max(0.f, b.width - padding_.horizontal());
    float scroll = std::max(0.f, caret_x(value, font_, size_, st.cursor) - inner_w + 1);
    return index_at_x(value, font_, size_, p.x - b.x - padding_.left + scroll);
  };
  // The common path for typing, pasting and deleting. Replacing bytes 1 to 4 of "hello" with "ip"
  // publishes "hipo" and leaves the caret at 3.
  auto replace_selection = [&](std::string_view with) {
    if (!on_input_) return;
    std::string next = value.substr(0, st.sel_start());
    next.append(with);
    next.append(value.substr(st.sel_end()));
    // Must come after next is built, as both of its parts are cut at the old selection. Moving the
    // caret now lets it match the new value when that arrives.
    st.cursor = st.anchor = st.sel_start() + with.size();
    st.value_size = next.size();
    shell.publish(on_input_(std::move(next)));
    shell.request_redraw();
  };

  if (auto* p = std::get_if<event::ButtonPressed>(&e)) {
    if (p->button != MouseButton::Left) return EventStatus::Ignored;
    if (auto pos = c.position_over(b)) {
      st.focused = true;
      std::size_t i = index_at(*pos);
      Instant now = Clock::now();
      // Two presses count as a double click only if they hit the same offset less than 400
      // milliseconds apart.
      if (i == st.last_click_index && now - st.last_click < std::chrono::milliseconds(400)) {
        // A double click selects the word under the pointer.
        st.anchor = previous_word_boundary(value, utf8::next(value, i));
        st.cursor = next_word_boundary(value, st.anchor);
        // Forgetting the offset makes a third quick press an ordinary click that places the caret.
        st.last_click_index = std::size_t(-1);
        shell.request_redraw();
        return EventStatus::Captured;
      }
      st.last_click = now;
      st.last_click_index = i;
      st.cursor = i;
      st.anchor = i;
      st.dragging = true;
      shell.request_redraw();
      return EventStatus::Captured;
    }
    if (st.focused) { st.unfocus(); shell.request_redraw(); }
    return EventStatus::Ignored;
  }
  if (auto* m = std::get_if<event::CursorMoved>(&e)) {
    // The anchor stays where the press put it, so dragging selects from there in either direction.
    if (st.dragging) { st.cursor = index_at(m->position); shell.request_redraw(); return EventStatus::Captured; }
    return EventStatus::Ignored;
  }
  if (std::holds_alternative<event::ButtonReleased>(e)) {
    // Ending a drag leaves the release to the parents: a mouse area around
    // the input (the combo field's) acts on it.
    st.dragging = false;
    return EventStatus::Ignored;
  }
  // Keys and composed text need focus, while the mouse cases above are what give or take it.
  if (!st.focused) return EventStatus::Ignored;
  if (auto* ime = std::get_if<event::ImeCommit>(&e)) {
    replace_selection(ime->text);
    return EventStatus::Captured;
  }
  auto* k = std::get_if<event::KeyPressed>(&e);
  if (!k) return EventStatus::Ignored;
  const bool shift = k->modifiers.shift();
  auto move = [&](std::size_t to) {
    st.cursor = to;
    // With shift held, the anchor stays and the selection extends; otherwise both ends meet at the
    // new offset.
    if (!shift) st.anchor = to;
    shell.request_redraw();
    return EventStatus::Captured;
  };
  if (k->modifiers.command() && k->key.named == NamedKey::None) {
    const std::string& ch = k->key.character;
    if (ch == "a" || ch == "A") { st.select_all(); shell.request_redraw(); return EventStatus::Captured; }
    // A secure value is neither copied nor cut; the key is then left unclaimed.
    if ((ch == "c" || ch == "C" || ch == "x" || ch == "X") && st.has_selection() && !secure_) {
      if (auto* cb = shell.clipboard()) cb->write(value.substr(st.sel_start(), st.sel_end() - st.sel_start()));
      if (ch == "x" || ch == "X") replace_selection("");
      return EventStatus::Captured;
    }
    if (ch == "v" || ch == "V") {
      if (auto* cb = shell.clipboard()) {
        std::string pasted = cb->read();
        // One line only: line breaks become spaces.
        for (auto& chr : pasted) if (chr == '\n' || chr == '\r' || chr == '\t') chr = ' ';
        // Each break character becomes its own space, so "a\r\nb" is pasted with two spaces.
        replace_selection(pasted);
      }
      return EventStatus::Captured;
    }
    return EventStatus::Ignored;
  }
  switch (k->key.named) {
    case NamedKey::Enter:
      if (on_submit_) shell.publish(*on_submit_);
      return EventStatus::Captured;
    case NamedKey::Backspace:
      if (!st.has_selection())
        st.anchor = k->modifiers.control() ? previous_word_boundary(value, st.cursor) : utf8::prev(value, st.cursor);
      // Checked again because the step above may find nothing to remove, as in an empty value. No
      // message is published then.
      if (st.has_selection()) replace_selection("");
      return EventStatus::Captured;
    case NamedKey::Delete:
      if (!st.has_selection())
        st.anchor = k->modifiers.control() ? next_word_boundary(value, st.cursor) : utf8::next(value, st.cursor);
      if (st.has_selection()) replace_selection("");
      return EventStatus::Captured;
    case NamedKey::ArrowLeft:
      if (k->modifiers.control()) return move(previous_word_boundary(value, st.cursor));
      // Without shift, an arrow collapses the selection to its edge instead of stepping past it.
      // The word-wise move with control comes first and ignores the selection.
      if (!shift && st.has_selection()) return move(st.sel_start());
      return move(utf8::prev(value, st.cursor));
    case NamedKey::ArrowRight:
      if (k->modifiers.control()) return move(next_word_boundary(value, st.cursor));
      if (!shift && st.has_selection()) return move(st.sel_end());
      return move(utf8::next(value, st.cursor));
    case NamedKey::Home: return move(0);
    case NamedKey::End: return move(value.size());
    case NamedKey::Escape:
      st.unfocus();
      shell.request_redraw();
      return EventStatus::Captured;
    // Left unclaimed and kept away from the typing code below, so Tab inserts nothing.
    case NamedKey::Tab: return EventStatus::Ignored;
    default: break;
  }
  if (k->modifiers.alt() || k->modifiers.control()) return EventStatus::Ignored;
  std::string typed = k->text;
  // Covers a space key event that arrives without text.
  if (typed.empty() && k->key.named == NamedKey::Space) typed.push_back(' ');
  if (is_control_text(typed)) return EventStatus::Ignored;
  replace_selection(typed);
  return EventStatus::Captured;
}

Interaction TextInput::mouse_interaction(const Tree&, Layout l, Cursor c, const Rect&) const {
  if (!c.is_over(l.bounds())) return Interaction::None;
  // Without an input handler the value cannot be edited, and the pointer shows it.
  return on_input_ ? Interaction::Text : Interaction::NotAllowed;
}

}  // namespace tk
