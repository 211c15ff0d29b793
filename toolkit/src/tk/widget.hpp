#pragma once
// The widget interface every element implements, including the application's
// own custom widgets, and the widget-state tree kept across rebuilds.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "tk/draw.hpp"
#include "tk/event.hpp"
#include "tk/geometry.hpp"
#include "tk/message.hpp"
#include "tk/theme.hpp"

namespace tk {

// Identity of a widget's state: its kind (a type) and nothing else.
struct Tag {
  std::size_t kind = 0;  // 0: stateless
  static Tag stateless() { return {}; }
  static Tag of(const std::type_info& t) { return {t.hash_code()}; }
  friend bool operator==(Tag, Tag) = default;
};

// One node of the widget-state tree. Widgets find their own state here.
struct Tree {
  Tag tag;
  std::optional<std::string> id;
  std::any state;
  std::vector<Tree> children;

  template <class T> T& get() { return std::any_cast<T&>(state); }
  template <class T> const T& get() const { return std::any_cast<const T&>(state); }
};

class Element;

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string read() = 0;
  virtual void write(std::string text) = 0;
};

// What an event handler may ask of the runtime.
class Shell {
 public:
  explicit Shell(Clipboard* clipboard = nullptr) : clipboard_(clipboard) {}
  void publish(Message m) { messages_.push_back(std::move(m)); }
  void request_redraw() { redraw_ = true; }
  void request_redraw_at(Instant at) { redraw_ = true; if (!redraw_at_ || at < *redraw_at_) redraw_at_ = at; }
  void invalidate_layout() { relayout_ = true; }
  void capture_event() { captured_ = true; }
  bool is_event_captured() const { return captured_; }
  Clipboard* clipboard() const { return clipboard_; }
  std::vector<Message>& messages() { return messages_; }
  bool redraw_requested() const { return redraw_; }
  std::optional<Instant> redraw_at() const { return redraw_at_; }
  bool layout_invalidated() const { return relayout_; }
  void set_interaction_override(std::optional<Interaction> i) { interaction_ = i; }

 private:
  Clipboard* clipboard_;
  std::vector<Message> messages_;
  bool redraw_ = false, relayout_ = false, captured_ = false;
  std::optional<Instant> redraw_at_;
  std::optional<Interaction> interaction_;
};

// Widget operations (focus, scroll, queries) walk the tree with one of these.
class Focusable {
 public:
  virtual ~Focusable() = default;
  virtual bool is_focused() const = 0;
  virtual void focus() = 0;
  virtual void unfocus() = 0;
  // Whether typing goes to the widget (a text field, not a button); the
  // window turns the input method on only for these.
  virtual bool takes_text() const { return true; }
};

class Scrollable {
 public:
  virtual ~Scrollable() = default;
  virtual void snap_to(float relative_y) = 0;  // 0 top .. 1 bottom
  virtual void scroll_to(float offset_y) = 0;  // absolute offset in pixels
  virtual float offset() const = 0;
};

class TextEditable {
 public:
  virtual ~TextEditable() = default;
  virtual void move_cursor_to_end() = 0;
  virtual void move_cursor_to(std::size_t byte_index) = 0;
  virtual void select_all() = 0;
};

class Operation {
 public:
  virtual ~Operation() = default;
  // Whether the walk only looks for widgets that hold state (the focus): a
  // widget that makes its children lazily may skip those it never made.
  virtual bool focused_only() const { return false; }
  // Widgets with an id report it; `descend` continues into their children.
  virtual void container(const std::string* id, Rect bounds) { (void)id; (void)bounds; }
  virtual void focusable(Focusable& state, const std::string* id, Rect bounds) { (void)state; (void)id; (void)bounds; }
  virtual void scrollable(Scrollable& state, const std::string* id, Rect bounds, Rect content) {
    (void)state; (void)id; (void)bounds; (void)content;
  }
  // What the scroll area last reported holds nothing more: the widgets
  // reported after this lie outside it.
  virtual void scrollable_end() {}
  virtual void text_input(TextEditable& state, const std::string* id, Rect bounds) { (void)state; (void)id; (void)bounds; }
  virtual void text(const std::string* id, std::string_view content, Rect bounds) { (void)id; (void)content; (void)bounds; }
  virtual void custom(std::any& state, const std::string* id) { (void)state; (void)id; }
  // What follows is a modal layer (Stack::modal): the widgets reported
  // before it lie beneath, out of the keyboard focus order.
  virtual void modal_layer() {}
  // The modal layer is over: the widgets reported after it lie outside it.
  virtual void modal_layer_end() {}
  // A control that can be pressed reports here so tests can find it by label.
  virtual void control(std::string_view kind, Rect bounds, bool enabled) { (void)kind; (void)bounds; (void)enabled; }
};

struct Overlay;

class Widget {
 public:
  virtual ~Widget() = default;
  // The lengths the widget asks for.
  virtual Length width() const { return Length::shrink(); }
  virtual Length height() const { return Length::shrink(); }
  virtual Length width_hint() const { return width(); }
  virtual Length height_hint() const { return height(); }
  virtual Node layout(Tree& tree, const Limits& limits) = 0;
  virtual void draw(const Tree& tree, Renderer& renderer, const Theme& theme, Color text_color, Layout layout,
                    Cursor cursor, const Rect& viewport) const = 0;
  virtual Tag tag() const { return Tag::stateless(); }
  virtual std::any state() const { return {}; }
  virtual const std::string* id() const { return nullptr; }
  virtual std::vector<Element*> children() { return {}; }
  virtual void diff(Tree& tree);
  virtual void operate(Tree& tree, Layout layout, Operation& operation);
  virtual EventStatus on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                               const Rect& viewport);
  virtual Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport) const;
  virtual std::optional<Overlay> overlay(Tree& tree, Layout layout, Size window);
};

// An element is a shared, immutable-by-convention widget.
class Element {
 public:
  Element() = default;
  Element(std::shared_ptr<Widget> w) : widget_(std::move(w)) {}  // NOLINT
  template <class W>
    requires std::is_base_of_v<Widget, W>
  Element(std::shared_ptr<W> w) : widget_(std::move(w)) {}  // NOLINT
  Widget& widget() const { return *widget_; }
  Widget* operator->() const { return widget_.get(); }
  explicit operator bool() const { return widget_ != nullptr; }

 private:
  std::shared_ptr<Widget> widget_;
};

// A floating layer (a menu, a tooltip) placed by the runtime inside the window.
struct Overlay {
  Element element;
  std::function<Point(Size overlay_size)> place;
};

// Makes a fresh state subtree for a widget.
Tree make_tree(Element& element);
// Keeps state where kind (and id) match, makes new state elsewhere.
void diff_tree(Tree& tree, Element& element);
void diff_children(Tree& tree, const std::vector<Element*>& children);

// Default forwarding helpers for container widgets.
void operate_children(Tree& tree, Layout layout, Operation& op, const std::vector<Element*>& children);

}  // namespace tk
