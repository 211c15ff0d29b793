/*
 * Edits UTF-8 text through byte offsets and draws it as rows broken only at line feeds, without
 * wrapping. Input handlers never change the text they draw: they publish an action computed from
 * it, and the new text and caret show once a widget is built from the updated content. Focus, drag
 * and scroll live in the tree state instead, and are changed directly. Layout, hit testing,
 * drawing and wheel limits share one line split and one line height, so they must change together
 * or clicks land on the wrong row.
 */
#include "tk/text_editor.hpp"

#include "tk/utf8.hpp"

namespace tk::editor {

namespace {
// Searches backwards from the byte before i, so an offset that sits on a line feed still belongs
// to the line it ends. In "ab\ncd", offset 2 gives 0 and offset 3 gives 3.
std::size_t line_start(std::string_view t, std::size_t i) {
  auto p = t.rfind('\n', i == 0 ? 0 : i - 1);
  if (i == 0 || p == std::string_view::npos) return 0;
  return p + 1;
}
// The result is the offset of the line feed itself, or the text size on the last line, so the
// break is not part of the line.
std::size_t line_end(std::string_view t, std::size_t i) {
  auto p = t.find('\n', i);
  return p == std::string_view::npos ? t.size() : p;
}
// The result has at least one entry: empty text gives one empty line, and a trailing line feed
// adds an empty last line. Callers rely on this when they subtract 1 from the count. The views
// point into t, which must outlive them unchanged.
std::vector<std::string_view> split_lines(std::string_view t) {
  std::vector<std::string_view> out;
  std::size_t s = 0;
  for (;;) {
    auto e = t.find('\n', s);
    if (e == std::string_view::npos) { out.push_back(t.substr(s)); break; }
    out.push_back(t.substr(s, e - s));
    s = e + 1;
  }
  return out;
}
// Characters (code points) from the line start: keeps the column on vertical moves.
std::size_t column_of(std::string_view t, std::size_t i) {
  std::size_t n = 0;
  for (std::size_t k = line_start(t, i); k < i; k = utf8::next(t, k)) ++n;
  return n;
}
// Stops at the line end when the line is shorter than col, so a vertical move never spills into
// the following line.
std::size_t at_column(std::string_view t, std::size_t start, std::size_t col) {
  std::size_t end = line_end(t, start), k = start;
  while (col-- > 0 && k < end) k = utf8::next(t, k);
  return k;
}
}  // namespace

// The anchor may lie after the cursor when selecting backwards, so the two are ordered first.
// Equal offsets mean a bare caret, reported as no value and not as an empty string.
std::optional<std::string> Content::selection() const {
  if (cursor_ == anchor_) return std::nullopt;
  auto a = std::min(cursor_, anchor_), b = std::max(cursor_, anchor_);
  return text_.substr(a, b - a);
}

std::size_t Content::line_count() const { return split_lines(text_).size(); }

// Computes a target offset without changing anything, so perform can use it both for moving the
// caret and for extending a selection.
std::size_t Content::moved(std::size_t from, Motion m) const {
  switch (m) {
    case Motion::Left: return utf8::prev(text_, from);
    case Motion::Right: return utf8::next(text_, from);
    case Motion::Home: return line_start(text_, from);
    case Motion::End: return line_end(text_, from);
    case Motion::DocumentStart: return 0;
    case Motion::DocumentEnd: return text_.size();
    // On the first line, Up goes to the start of the text. Otherwise s - 1 is the line feed that
    // ends the previous line, and its line start is where the column is counted from. In "ab\ncd"
    // from offset 4, s is 3, the column is 1 and the result is offset 1.
    case Motion::Up: {
      std::size_t s = line_start(text_, from);
      if (s == 0) return 0;
      return at_column(text_, line_start(text_, s - 1), column_of(text_, from));
    }
    // On the last line, Down goes to the end of the text. The column comes from the current offset
    // on each move and is not remembered, so passing through a shorter line also shortens it for
    // the next one.
    case Motion::Down: {
      std::size_t e = line_end(text_, from);
      if (e >= text_.size()) return text_.size();
      return at_column(text_, e + 1, column_of(text_, from));
    }
  }
  return from;
}

// The single place where the text changes. An empty selection makes this an insertion, and an
// empty replacement a deletion. Replacing bytes 1 to 3 of "abcd" with "XYZ" gives "aXYZd" with the
// caret at 4, after the new text.
void Content::replace_selection(std::string_view with) {
  auto a = std::min(cursor_, anchor_), b = std::max(cursor_, anchor_);
  text_.replace(a, b - a, with);
  cursor_ = anchor_ = a + with.size();
}

// Each action works on the current cursor and anchor, so actions must be applied in the order they
// were sent.
void Content::perform(const Action& act) {
  cursor_ = std::min(cursor_, text_.size());
  anchor_ = std::min(anchor_, text_.size());
  switch (act.kind) {
    case Action::Kind::Move:
      // With a selection, Left and Right only collapse it to its near edge: with bytes 1 to 3
      // selected, Left gives 1 and Right gives 3. Other motions start from the cursor and drop the
      // selection.
      if (cursor_ != anchor_ && (act.motion == Motion::Left || act.motion == Motion::Right)) {
        cursor_ = anchor_ = act.motion == Motion::Left ? std::min(cursor_, anchor_) : std::max(cursor_, anchor_);
      } else {
        cursor_ = anchor_ = moved(cursor_, act.motion);
      }
      break;
    // Only the cursor moves. The anchor stays as the fixed end, so repeated Select actions grow or
    // shrink the same selection.
    case Action::Kind::Select: cursor_ = moved(cursor_, act.motion); break;
    case Action::Kind::SelectAll: anchor_ = 0; cursor_ = text_.size(); break;
    case Action::Kind::Insert:
    case Action::Kind::Paste: replace_selection(act.text); break;
    case Action::Kind::Enter: replace_selection("\n"); break;
    case Action::Kind::Backspace:
      // Without a selection, the anchor is moved back one character to make one, so both cases
      // share the same removal and a multi-byte character goes as a whole.
      if (cursor_ == anchor_) anchor_ = utf8::prev(text_, cursor_);
      replace_selection("");
      break;
    case Action::Kind::Delete:
      if (cursor_ == anchor_) anchor_ = utf8::next(text_, cursor_);
      replace_selection("");
      break;
    // The position was computed against the widget's copy of the text, so it is limited to the
    // present size and moved down to a character boundary before it is stored.
    case Action::Kind::Click: cursor_ = anchor_ = utf8::floor(text_, std::min(act.position, text_.size())); break;
    case Action::Kind::Drag: cursor_ = utf8::floor(text_, std::min(act.position, text_.size())); break;
  }
}

namespace {
// What must survive between widget rebuilds. The caret is absent because it belongs to the
// content; scroll is in pixels from the top of the text.
struct EditorState final : Focusable {
  bool focused = false, dragging = false;
  float scroll = 0;
  bool is_focused() const override { return focused; }
  void focus() override { focused = true; }
  // Losing focus also ends a drag, or later pointer movement would keep sending Drag actions.
  void unfocus() override { focused = false; dragging = false; }
};
}  // namespace

Tag TextEditor::tag() const { return Tag::of(typeid(EditorState)); }
std::any TextEditor::state() const { return EditorState{}; }

Node TextEditor::layout(Tree&, const Limits& limits) {
  float lh = LineHeight{}.to_pixels(size_);
  float lines = float(split_lines(text_).size());
  Limits own = limits.height(height_);
  // The intrinsic height fits every line: three lines at size 16 take 3 * 1.3 * 16 = 62.4 pixels
  // plus the vertical padding.
  return Node(own.resolve(Length::fill(), height_, {200, lines * lh + padding_.vertical()}));
}

// Expects a point relative to the top left of the text, with padding removed and scroll added.
std::size_t TextEditor::index_at(Point local) const {
  float lh = LineHeight{}.to_pixels(size_);
  auto lines = split_lines(text_);
  // Points above the text fall on the first row and points below it on the last, so a drag outside
  // the editor still gives a valid offset.
  auto row = std::size_t(std::clamp(local.y / lh, 0.f, float(lines.size() - 1)));
  std::size_t offset = 0;
  // The extra 1 stands for the line feed that split_lines leaves out.
  for (std::size_t i = 0; i < row; ++i) offset += lines[i].size() + 1;
  return offset + index_at_x(lines[row], font_, size_, local.x);
}

void TextEditor::draw(const Tree& t, Renderer& r, const Theme& th, Color, Layout l, Cursor c, const Rect& v) const {
  const auto& st = t.get<EditorState>();
  Rect b = l.bounds();
  // The order sets the priority: an editor without a handler looks disabled even while focused,
  // and focus wins over hovering.
  Status status = !on_action_ ? Status::Disabled : st.focused ? Status::Focused : c.is_over(b) ? Status::Hovered : Status::Active;
  TextInputStyle s = style_ ? style_(th, status) : style::text_input(th, status);
  r.fill_quad(b, s.background, s.border);
  Rect inner(b.x + padding_.left, b.y + padding_.top, std::max(0.f, b.width - padding_.horizontal()),
             std::max(0.f, b.height - padding_.vertical()));
  // Limited to the visible area too, so partly hidden rows do not paint outside the parent's
  // viewport.
  Rect clip = inner.intersection(v);
  r.push_clip(clip);
  float lh = LineHeight{}.to_pixels(size_);
  auto lines = split_lines(text_);
  std::size_t sel_a = std::min(cursor_, anchor_), sel_b = std::max(cursor_, anchor_);
  std::size_t offset = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    float y = inner.y + float(i) * lh - st.scroll;
    std::size_t ls = offset, le = offset + lines[i].size();
    // Rows outside the clip are skipped, but offset still advances below, since later rows need
    // it.
    if (y + lh >= clip.y && y <= clip.bottom()) {
      // Both comparisons include the row's ends, which also keeps the unsigned subtractions below
      // from wrapping.
      if (st.focused && sel_a != sel_b && sel_a <= le && sel_b >= ls) {
        float x0 = caret_x(lines[i], font_, size_, std::max(sel_a, ls) - ls);
        // A selection running past this row is filled to the right edge to show that the line
        // break is included. For bytes 1 to 4 of "ab\ncd", the first row fills from before "b" to
        // the edge and the second only under "c".
        float x1 = sel_b > le ? inner.width : caret_x(lines[i], font_, size_, sel_b - ls);
        r.fill_quad(Rect(inner.x + x0, y, std::max(1.f, x1 - x0), lh), s.selection);
      }
      TextPrimitive tp;
      tp.content = std::string(lines[i]);
      tp.bounds = Rect(inner.x, y, kInfinity, lh);
      tp.size = size_;
      tp.font = font_;
      tp.color = s.value;
      tp.wrapping = Wrapping::None;
      r.fill_text(std::move(tp), clip);
      // The end offset counts as part of the row, so the caret can stand after its last character.
      // The next row starts one byte later, so no offset gets two carets.
      if (st.focused && sel_a == sel_b && cursor_ >= ls && cursor_ <= le)
        r.fill_quad(Rect(inner.x + caret_x(lines[i], font_, size_, cursor_ - ls), y, 1, lh), s.value);
    }
    offset = le + 1;
  }
  if (text_.empty() && !placeholder_.empty()) {
    TextPrimitive tp;
    tp.content = placeholder_;
    tp.bounds = Rect(inner.x, inner.y, inner.width, lh);
    tp.size = size_;
    tp.color = s.placeholder;
    tp.wrapping = Wrapping::None;
    r.fill_text(std::move(tp), clip);
  }
  r.pop_clip();
}

void TextEditor::operate(Tree& tree, Layout l, Operation& op) {
  op.focusable(tree.get<EditorState>(), id(), l.bounds());
  op.control("text_editor", l.bounds(), static_cast<bool>(on_action_));
}

EventStatus TextEditor::on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& shell, const Rect&) {
  auto& st = tree.get<EditorState>();
  Rect b = l.bounds();
  if (!on_action_) return EventStatus::Ignored;
  auto send = [&](Action a) {
    shell.publish(on_action_(std::move(a)));
    shell.request_redraw();
    return EventStatus::Captured;
  };
  // Turns a window point into text coordinates. Adding scroll mirrors its subtraction in draw.
  auto local = [&](Point p) { return Point{p.x - b.x - padding_.left, p.y - b.y - padding_.top + st.scroll}; };
  if (std::holds_alternative<event::ButtonPressed>(e)) {
    if (auto p = c.position_over(b)) {
      st.focused = true;
      st.dragging = true;
      Action a;
      a.kind = Action::Kind::Click;
      a.position = index_at(local(*p));
      return send(std::move(a));
    }
    // A press elsewhere drops focus but stays unclaimed, so other widgets can handle it.
    st.unfocus();
    return EventStatus::Ignored;
  }
  if (auto* m = std::get_if<event::CursorMoved>(&e); m && st.dragging) {
    Action a;
    a.kind = Action::Kind::Drag;
    a.position = index_at(local(m->position));
    return send(std::move(a));
  }
  if (std::holds_alternative<event::ButtonReleased>(e) && st.dragging) { st.dragging = false; return EventStatus::Captured; }
  if (auto* w = std::get_if<event::WheelScrolled>(&e); w && c.is_over(b)) {
    float lh = LineHeight{}.to_pixels(size_);
    float content_h = float(split_lines(text_).size()) * lh;
    float max = std::max(0.f, content_h - (b.height - padding_.vertical()));
    float before = st.scroll;
    // Line-based wheels move three rows per unit, pixel-based ones by the given distance. With ten
    // rows of 20.8 pixels in an inner height of 100, scroll stays between 0 and 108.
    st.scroll = std::clamp(st.scroll - (w->pixels ? w->delta.y : w->delta.y * lh * 3), 0.f, max);
    // Claimed only if the view really moved, so at either end the event is left to others.
    if (st.scroll != before) { shell.request_redraw(); return EventStatus::Captured; }
    return EventStatus::Ignored;
  }
  // The pointer and wheel cases above work without focus; text and keys below need it.
  if (!st.focused) return EventStatus::Ignored;
  if (auto* ime = std::get_if<event::ImeCommit>(&e)) {
    Action a;
    a.kind = Action::Kind::Paste;
    a.text = ime->text;
    return send(std::move(a));
  }
  auto* k = std::get_if<event::KeyPressed>(&e);
  if (!k) return EventStatus::Ignored;
  const bool shift = k->modifiers.shift();
  auto motion = [&](Motion m) {
    Action a;
    a.kind = shift ? Action::Kind::Select : Action::Kind::Move;
    a.motion = m;
    return send(std::move(a));
  };
  if (k->modifiers.command() && k->key.named == NamedKey::None) {
    const auto& ch = k->key.character;
    if (ch == "a" || ch == "A") { Action a; a.kind = Action::Kind::SelectAll; return send(std::move(a)); }
    std::size_t s0 = std::min(cursor_, anchor_), s1 = std::max(cursor_, anchor_);
    if ((ch == "c" || ch == "C" || ch == "x" || ch == "X") && s0 != s1) {
      if (auto* cb = shell.clipboard()) cb->write(text_.substr(s0, s1 - s0));
      // Delete removes exactly the selection here, because this branch requires one. The clipboard
      // is written first, from the widget's own copy.
      if (ch == "x" || ch == "X") { Action a; a.kind = Action::Kind::Delete; return send(std::move(a)); }
      return EventStatus::Captured;
    }
    if (ch == "v" || ch == "V") {
      if (auto* cb = shell.clipboard()) { Action a; a.kind = Action::Kind::Paste; a.text = cb->read(); return send(std::move(a)); }
      return EventStatus::Captured;
    }
    return EventStatus::Ignored;
  }
  switch (k->key.named) {
    case NamedKey::ArrowLeft: return motion(Motion::Left);
    case NamedKey::ArrowRight: return motion(Motion::Right);
    case NamedKey::ArrowUp: return motion(Motion::Up);
    case NamedKey::ArrowDown: return motion(Motion::Down);
    case NamedKey::Home: return motion(k->modifiers.control() ? Motion::DocumentStart : Motion::Home);
    case NamedKey::End: return motion(k->modifiers.control() ? Motion::DocumentEnd : Motion::End);
    case NamedKey::Enter: { Action a; a.kind = Action::Kind::Enter; return send(std::move(a)); }
    case NamedKey::Backspace: { Action a; a.kind = Action::Kind::Backspace; return send(std::move(a)); }
    case NamedKey::Delete: { Action a; a.kind = Action::Kind::Delete; return send(std::move(a)); }
    case NamedKey::Escape: st.unfocus(); shell.request_redraw(); return EventStatus::Captured;
    case NamedKey::Tab: return EventStatus::Ignored;
    default: break;
  }
  // Checked only after the named keys, as Home and End give control a meaning of their own.
  if (k->modifiers.control() || k->modifiers.alt()) return EventStatus::Ignored;
  std::string typed = k->text;
  if (typed.empty() && k->key.named == NamedKey::Space) typed.push_back(' ');
  if (typed.empty()) return EventStatus::Ignored;
  // One control byte rejects the whole input. Reading bytes as unsigned lets UTF-8 bytes of 0x80
  // and above through.
  for (unsigned char ch : typed) if (ch < 0x20 || ch == 0x7f) return EventStatus::Ignored;
  Action a;
  a.kind = Action::Kind::Insert;
  a.text = typed;
  return send(std::move(a));
}

Interaction TextEditor::mouse_interaction(const Tree&, Layout l, Cursor c, const Rect&) const {
  return c.is_over(l.bounds()) ? Interaction::Text : Interaction::None;
}

}  // namespace tk::editor
