/*
 * Splits a text editor into a lasting model and a short-lived view. Content owns the text and its
 * selection, and its perform is the only way to change them after construction. TextEditor copies
 * all three when built, so it must be built again after each change to show it. Actions carry
 * plain values and byte offsets, with no pointer back to either side.
 */
#pragma once
// A multi-line text editor. The application holds the Content; the widget
// turns input into editor Actions sent as messages, which the application
// applies with Content::perform.
#include <functional>
#include <optional>
#include <string>

#include "tk/widget.hpp"

namespace tk::editor {

// Home and End stay within the current line, while the Document motions cross the whole text.
enum class Motion : std::uint8_t { Left, Right, Up, Down, Home, End, DocumentStart, DocumentEnd };

struct Action {
  enum class Kind : std::uint8_t { Move, Select, SelectAll, Insert, Paste, Enter, Backspace, Delete, Click, Drag };
  Kind kind = Kind::Move;
  Motion motion = Motion::Left;
  std::string text;        // Insert, Paste
  std::size_t position = 0;  // Click, Drag: byte offset in the text
  // True for kinds that can alter the text. An edit may still change nothing, such as Backspace in
  // empty text.
  bool is_edit() const {
    return kind == Kind::Insert || kind == Kind::Paste || kind == Kind::Enter || kind == Kind::Backspace ||
           kind == Kind::Delete;
  }
};

// The selection lies between cursor and anchor in either order; equal offsets mean a caret.
class Content {
 public:
  Content() = default;
  // The caret starts at the end. This relies on text_ being declared before the offsets, since
  // members are initialized in declaration order.
  explicit Content(std::string text) : text_(std::move(text)), cursor_(text_.size()), anchor_(cursor_) {}
  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }
  std::size_t anchor() const { return anchor_; }
  std::optional<std::string> selection() const;
  std::size_t line_count() const;
  void perform(const Action& action);

 private:
  std::size_t moved(std::size_t from, Motion m) const;
  void replace_selection(std::string_view with);
  std::string text_;
  std::size_t cursor_ = 0, anchor_ = 0;
};

using OnAction = std::function<Message(Action)>;

class TextEditor : public Widget {
 public:
  explicit TextEditor(const Content& content) : text_(content.text()), cursor_(content.cursor()), anchor_(content.anchor()) {}
  template <class V> TextEditor& on_action(V&& v) { on_action_ = std::forward<V>(v); return *this; }
  template <class V> TextEditor& height(V&& v) { height_ = std::forward<V>(v); return *this; }
  template <class V> TextEditor& padding(V&& v) { padding_ = std::forward<V>(v); return *this; }
  template <class V> TextEditor& size(V&& v) { size_ = std::forward<V>(v); return *this; }
  template <class V> TextEditor& font(V&& v) { font_ = std::forward<V>(v); return *this; }
  template <class V> TextEditor& id(V&& v) { id_ = std::forward<V>(v); return *this; }
  template <class V> TextEditor& placeholder(V&& v) { placeholder_ = std::forward<V>(v); return *this; }
  template <class V> TextEditor& style(V&& v) { style_ = std::forward<V>(v); return *this; }
  Length width() const override { return Length::fill(); }
  Length height() const override { return height_; }
  // The pointer refers to this widget's own string, so it must not outlive the widget.
  const std::string* id() const override { return id_ ? &*id_ : nullptr; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;

 private:
  std::size_t index_at(Point local) const;
  std::string text_;
  std::size_t cursor_, anchor_;
  OnAction on_action_;
  // By default the editor asks for the height of its lines, so it grows with the text.
  Length height_ = Length::shrink();
  Padding padding_{5};
  float size_ = 16;
  Font font_;
  std::optional<std::string> id_;
  std::string placeholder_;
  TextInputStyleFn style_;
};

}  // namespace tk::editor

namespace tk {
inline editor::TextEditor text_editor(const editor::Content& content) { return editor::TextEditor(content); }
}  // namespace tk
