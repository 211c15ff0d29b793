#pragma once
// The built-in elements. Each is a small value with fluent setters; pass it
// where an Element is expected.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tk/widget.hpp"

namespace tk {

template <class W>
  requires std::is_base_of_v<Widget, std::decay_t<W>>
Element element(W&& w) { return Element(std::make_shared<std::decay_t<W>>(std::forward<W>(w))); }

// Lets builders accept either an element or any widget value.
struct Child {
  Element element;
  Child(Element e) : element(std::move(e)) {}  // NOLINT
  template <class W>
    requires std::is_base_of_v<Widget, std::decay_t<W>>
  Child(W&& w) : element(tk::element(std::forward<W>(w))) {}  // NOLINT
};
std::vector<Element> to_elements(std::initializer_list<Child> children);

// A shrinking container grows to fill when a child fills (fluid sizing).
inline Length enclose(Length own, Length child) {
  return own.kind == Length::Kind::Shrink && child.is_fill() ? Length::fill() : own;
}

#define TK_SETTER(Type, name, member) \
  template <class V> Type& name(V&& v) { member = std::forward<V>(v); return *this; }

// ----- layout -----

class Column : public Widget {
 public:
  Column() = default;
  Column(std::vector<Element> c) : children_(std::move(c)) {  // NOLINT
    for (auto& e : children_) fit(e);
  }
  Column& push(Child c) { fit(c.element); children_.push_back(std::move(c.element)); return *this; }
  void fit(const Element& e) { width_ = enclose(width_, e->width_hint()); height_ = enclose(height_, e->height_hint()); }
  TK_SETTER(Column, spacing, spacing_)
  TK_SETTER(Column, padding, padding_)
  TK_SETTER(Column, width, width_)
  TK_SETTER(Column, height, height_)
  TK_SETTER(Column, align_x, align_)
  TK_SETTER(Column, max_width, max_width_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override;
  std::vector<Element> children_;
  float spacing_ = 0;
  Padding padding_;
  Length width_ = Length::shrink(), height_ = Length::shrink();
  Alignment align_ = Alignment::Start;
  float max_width_ = kInfinity;
};

class Row : public Widget {
 public:
  Row() = default;
  Row(std::vector<Element> c) : children_(std::move(c)) {  // NOLINT
    for (auto& e : children_) fit(e);
  }
  Row& push(Child c) { fit(c.element); children_.push_back(std::move(c.element)); return *this; }
  void fit(const Element& e) { width_ = enclose(width_, e->width_hint()); height_ = enclose(height_, e->height_hint()); }
  TK_SETTER(Row, spacing, spacing_)
  TK_SETTER(Row, padding, padding_)
  TK_SETTER(Row, width, width_)
  TK_SETTER(Row, height, height_)
  TK_SETTER(Row, align_y, align_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override;
  std::vector<Element> children_;
  float spacing_ = 0;
  Padding padding_;
  Length width_ = Length::shrink(), height_ = Length::shrink();
  Alignment align_ = Alignment::Start;
};

// A row that wraps its children onto further lines.
class Wrap : public Widget {
 public:
  Wrap() = default;
  Wrap(std::vector<Element> c) : children_(std::move(c)) {}  // NOLINT
  TK_SETTER(Wrap, spacing, spacing_)
  TK_SETTER(Wrap, line_spacing, line_spacing_)
  TK_SETTER(Wrap, padding, padding_)
  TK_SETTER(Wrap, width, width_)
  TK_SETTER(Wrap, align_y, align_)
  Length width() const override { return width_; }
  Length height() const override { return Length::shrink(); }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override;
  std::vector<Element> children_;
  float spacing_ = 0, line_spacing_ = 0;
  Padding padding_;
  Length width_ = Length::fill();
  Alignment align_ = Alignment::Start;
};

class Container : public Widget {
 public:
  explicit Container(Child content) : content_(std::move(content.element)) {
    width_ = enclose(width_, content_->width_hint());
    height_ = enclose(height_, content_->height_hint());
  }
  TK_SETTER(Container, padding, padding_)
  TK_SETTER(Container, width, width_)
  TK_SETTER(Container, height, height_)
  TK_SETTER(Container, max_width, max_width_)
  TK_SETTER(Container, max_height, max_height_)
  TK_SETTER(Container, align_x, align_x_)
  TK_SETTER(Container, align_y, align_y_)
  TK_SETTER(Container, clip, clip_)
  TK_SETTER(Container, style, style_)
  TK_SETTER(Container, id, id_)
  Container& center_x() { align_x_ = Alignment::Center; return *this; }
  Container& center_y() { align_y_ = Alignment::Center; return *this; }
  Container& center() { return center_x().center_y(); }
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  const std::string* id() const override { return id_ ? &*id_ : nullptr; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override { return {&content_}; }
  Element content_;
  Padding padding_;
  Length width_ = Length::shrink(), height_ = Length::shrink();
  float max_width_ = kInfinity, max_height_ = kInfinity;
  Alignment align_x_ = Alignment::Start, align_y_ = Alignment::Start;
  bool clip_ = false;
  ContainerStyleFn style_;
  std::optional<std::string> id_;
};

// Layers drawn on top of each other; input reaches the top layer first.
class Stack : public Widget {
 public:
  Stack() = default;
  Stack(std::vector<Element> c) : children_(std::move(c)) {  // NOLINT
    for (auto& e : children_) fit(e);
  }
  Stack& push(Child c) { fit(c.element); children_.push_back(std::move(c.element)); return *this; }
  void fit(const Element& e) {  // the base layer alone decides the size
    if (!children_.empty() && &e != &children_.front()) return;
    width_ = enclose(width_, e->width_hint()); height_ = enclose(height_, e->height_hint()); }
  TK_SETTER(Stack, width, width_)
  TK_SETTER(Stack, height, height_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  std::vector<Element> children_;
  Length width_ = Length::shrink(), height_ = Length::shrink();
};

// Swallows every mouse event over its area that its content leaves alone (a backdrop).
class Opaque : public Widget {
 public:
  explicit Opaque(Child content) : content_(std::move(content.element)) {}
  Length width() const override { return content_->width(); }
  Length height() const override { return content_->height(); }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override { return {&content_}; }
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  Element content_;
};

class Space : public Widget {
 public:
  Space(Length w = Length::shrink(), Length h = Length::shrink()) : width_(w), height_(h) {}
  static Space with_width(Length w) { return Space(w, Length::shrink()); }
  static Space with_height(Length h) { return Space(Length::shrink(), h); }
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override {}
  Length width_, height_;
};

class Rule : public Widget {
 public:
  static Rule horizontal(float thickness) { Rule r; r.horizontal_ = true; r.thickness_ = thickness; return r; }
  static Rule vertical(float thickness) { Rule r; r.horizontal_ = false; r.thickness_ = thickness; return r; }
  TK_SETTER(Rule, style, style_)
  Length width() const override { return horizontal_ ? Length::fill() : Length::fixed(thickness_); }
  Length height() const override { return horizontal_ ? Length::fixed(thickness_) : Length::fill(); }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  bool horizontal_ = true;
  float thickness_ = 1;
  RuleStyleFn style_;
};

// Vertical scrolling area; keeps its offset across rebuilds.
class ScrollArea : public Widget {
 public:
  explicit ScrollArea(Child content) : content_(std::move(content.element)) {}
  TK_SETTER(ScrollArea, id, id_)
  TK_SETTER(ScrollArea, width, width_)
  TK_SETTER(ScrollArea, height, height_)
  TK_SETTER(ScrollArea, bar_width, bar_width_)
  TK_SETTER(ScrollArea, scroller_width, scroller_width_)
  TK_SETTER(ScrollArea, on_scroll, on_scroll_)
  TK_SETTER(ScrollArea, style, style_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  const std::string* id() const override { return id_ ? &*id_ : nullptr; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override { return {&content_}; }
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::optional<Overlay> overlay(Tree&, Layout, Size) override;
  Element content_;
  std::optional<std::string> id_;
  Length width_ = Length::fill(), height_ = Length::fill();
  float bar_width_ = 10, scroller_width_ = 10;
  std::function<Message(float offset)> on_scroll_;
  ScrollableStyleFn style_;
};

// Builds its content for the size it is offered.
class Responsive : public Widget {
 public:
  explicit Responsive(std::function<Element(Size)> view) : view_(std::move(view)) {}
  Length width() const override { return Length::fill(); }
  Length height() const override { return Length::fill(); }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override;
  void diff(Tree&) override {}
  std::function<Element(Size)> view_;
  Element content_;
};

class MouseArea : public Widget {
 public:
  explicit MouseArea(Child content) : content_(std::move(content.element)) {}
  TK_SETTER(MouseArea, on_press, on_press_)
  TK_SETTER(MouseArea, on_release, on_release_)
  TK_SETTER(MouseArea, on_right_press, on_right_press_)
  TK_SETTER(MouseArea, on_move, on_move_)
  TK_SETTER(MouseArea, interaction, interaction_)
  Length width() const override { return content_->width(); }
  Length height() const override { return content_->height(); }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override { return {&content_}; }
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  Element content_;
  std::optional<Message> on_press_, on_release_, on_right_press_;
  std::function<Message(Point)> on_move_;  // the point is relative to the area
  std::optional<Interaction> interaction_;
};

enum class TooltipPosition : std::uint8_t { Top, Bottom, Left, Right, FollowCursor };

class Tooltip : public Widget {
 public:
  Tooltip(Child content, Child tip, TooltipPosition pos)
      : content_(std::move(content.element)), tip_(std::move(tip.element)), position_(pos) {}
  TK_SETTER(Tooltip, gap, gap_)
  TK_SETTER(Tooltip, padding, padding_)
  TK_SETTER(Tooltip, style, style_)
  Length width() const override { return content_->width(); }
  Length height() const override { return content_->height(); }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override { return {&content_}; }
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  std::optional<Overlay> overlay(Tree&, Layout, Size) override;
  Element content_, tip_;
  TooltipPosition position_;
  float gap_ = 4, padding_ = 4;
  ContainerStyleFn style_;
};

// ----- controls -----

class Text : public Widget {
 public:
  explicit Text(std::string content) : content_(std::move(content)) {}
  TK_SETTER(Text, size, size_)
  TK_SETTER(Text, line_height, line_height_)
  TK_SETTER(Text, font, font_)
  TK_SETTER(Text, color, color_)
  TK_SETTER(Text, style, style_)
  TK_SETTER(Text, align_x, align_x_)
  TK_SETTER(Text, align_y, align_y_)
  TK_SETTER(Text, wrapping, wrapping_)
  TK_SETTER(Text, width, width_)
  TK_SETTER(Text, height, height_)
  Text& family(std::string f) { font_.family = std::move(f); return *this; }
  Text& weight(Weight w) { font_.weight = w; return *this; }
  Text& italic(bool i = true) { font_.italic = i; return *this; }
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  std::string content_;
  float size_ = 16;
  LineHeight line_height_;
  Font font_;
  std::optional<Color> color_;
  TextColorFn style_;
  Alignment align_x_ = Alignment::Start, align_y_ = Alignment::Start;
  Wrapping wrapping_ = Wrapping::Word;
  Length width_ = Length::shrink(), height_ = Length::shrink();
};

class Button : public Widget {
 public:
  explicit Button(Child content) : content_(std::move(content.element)) {
    width_ = enclose(width_, content_->width_hint());
    height_ = enclose(height_, content_->height_hint());
  }
  TK_SETTER(Button, on_press, on_press_)
  Button& on_press_maybe(std::optional<Message> m) { on_press_ = std::move(m); return *this; }
  TK_SETTER(Button, padding, padding_)
  TK_SETTER(Button, width, width_)
  TK_SETTER(Button, height, height_)
  TK_SETTER(Button, style, style_)
  TK_SETTER(Button, clip, clip_)
  TK_SETTER(Button, id, id_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  const std::string* id() const override { return id_ ? &*id_ : nullptr; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override { return {&content_}; }
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  Element content_;
  std::optional<Message> on_press_;
  Padding padding_{5, 10};
  Length width_ = Length::shrink(), height_ = Length::shrink();
  ButtonStyleFn style_;
  bool clip_ = false;
  std::optional<std::string> id_;
};

class TextInput : public Widget {
 public:
  TextInput(std::string placeholder, std::string value)
      : placeholder_(std::move(placeholder)), value_(std::move(value)) {}
  TK_SETTER(TextInput, on_input, on_input_)
  TK_SETTER(TextInput, on_submit, on_submit_)
  TK_SETTER(TextInput, id, id_)
  TK_SETTER(TextInput, padding, padding_)
  TK_SETTER(TextInput, size, size_)
  TK_SETTER(TextInput, font, font_)
  TK_SETTER(TextInput, width, width_)
  TK_SETTER(TextInput, style, style_)
  TK_SETTER(TextInput, secure, secure_)
  Length width() const override { return width_; }
  Length height() const override { return Length::shrink(); }
  const std::string* id() const override { return id_ ? &*id_ : nullptr; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::string placeholder_, value_;
  OnText on_input_;
  std::optional<Message> on_submit_;
  std::optional<std::string> id_;
  Padding padding_{5};
  float size_ = 16;
  Font font_;
  Length width_ = Length::fill();
  TextInputStyleFn style_;
  bool secure_ = false;
};

class Checkbox : public Widget {
 public:
  Checkbox(std::string label, bool checked) : label_(std::move(label)), checked_(checked) {}
  TK_SETTER(Checkbox, on_toggle, on_toggle_)
  TK_SETTER(Checkbox, size, size_)
  TK_SETTER(Checkbox, spacing, spacing_)
  TK_SETTER(Checkbox, text_size, text_size_)
  TK_SETTER(Checkbox, style, style_)
  TK_SETTER(Checkbox, width, width_)
  Length width() const override { return width_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::string label_;
  bool checked_;
  OnBool on_toggle_;
  float size_ = 16, spacing_ = 8, text_size_ = 16;
  CheckboxStyleFn style_;
  Length width_ = Length::shrink();
};

class Radio : public Widget {
 public:
  Radio(std::string label, bool selected, std::optional<Message> on_select)
      : label_(std::move(label)), selected_(selected), on_select_(std::move(on_select)) {}
  TK_SETTER(Radio, size, size_)
  TK_SETTER(Radio, spacing, spacing_)
  TK_SETTER(Radio, text_size, text_size_)
  TK_SETTER(Radio, style, style_)
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::string label_;
  bool selected_;
  std::optional<Message> on_select_;
  float size_ = 16, spacing_ = 8, text_size_ = 16;
  RadioStyleFn style_;
};

class Toggler : public Widget {
 public:
  Toggler(std::string label, bool on) : label_(std::move(label)), on_(on) {}
  TK_SETTER(Toggler, on_toggle, on_toggle_)
  TK_SETTER(Toggler, size, size_)
  TK_SETTER(Toggler, spacing, spacing_)
  TK_SETTER(Toggler, text_size, text_size_)
  TK_SETTER(Toggler, style, style_)
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::string label_;
  bool on_;
  OnBool on_toggle_;
  float size_ = 20, spacing_ = 8, text_size_ = 16;
  TogglerStyleFn style_;
};

class Slider : public Widget {
 public:
  Slider(float min, float max, float value, OnFloat on_change)
      : min_(min), max_(max), value_(value), on_change_(std::move(on_change)) {}
  TK_SETTER(Slider, step, step_)
  TK_SETTER(Slider, on_release, on_release_)
  TK_SETTER(Slider, width, width_)
  TK_SETTER(Slider, height, height_px_)
  TK_SETTER(Slider, style, style_)
  Length width() const override { return width_; }
  Length height() const override { return Length::fixed(height_px_); }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  float value_at(const Rect& bounds, float x) const;
  float min_, max_, value_;
  OnFloat on_change_;
  float step_ = 1;
  std::optional<Message> on_release_;
  Length width_ = Length::fill();
  float height_px_ = 22;
  SliderStyleFn style_;
};

class ProgressBar : public Widget {
 public:
  ProgressBar(float min, float max, float value) : min_(min), max_(max), value_(value) {}
  TK_SETTER(ProgressBar, width, width_)
  TK_SETTER(ProgressBar, height, height_)
  TK_SETTER(ProgressBar, style, style_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  float min_, max_, value_;
  Length width_ = Length::fill(), height_ = Length::fixed(10);
  ProgressBarStyleFn style_;
};

// A closed box showing the selected option that opens a menu overlay.
class PickList : public Widget {
 public:
  PickList(std::vector<std::string> options, std::optional<std::size_t> selected, OnIndex on_select)
      : options_(std::move(options)), selected_(selected), on_select_(std::move(on_select)) {}
  TK_SETTER(PickList, placeholder, placeholder_)
  TK_SETTER(PickList, width, width_)
  TK_SETTER(PickList, padding, padding_)
  TK_SETTER(PickList, text_size, text_size_)
  TK_SETTER(PickList, style, style_)
  TK_SETTER(PickList, menu_style, menu_style_)
  Length width() const override { return width_; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::optional<Overlay> overlay(Tree&, Layout, Size) override;
  std::vector<std::string> options_;
  std::optional<std::size_t> selected_;
  OnIndex on_select_;
  std::string placeholder_;
  Length width_ = Length::shrink();
  Padding padding_{5, 10};
  float text_size_ = 16;
  PickListStyleFn style_;
  MenuStyleFn menu_style_;
};

// A text field whose typed text filters a menu of options.
class ComboBox : public Widget {
 public:
  ComboBox(std::vector<std::string> options, std::string placeholder, std::string value, OnIndex on_select)
      : options_(std::move(options)), placeholder_(std::move(placeholder)), value_(std::move(value)),
        on_select_(std::move(on_select)) {}
  TK_SETTER(ComboBox, on_input, on_input_)
  TK_SETTER(ComboBox, id, id_)
  TK_SETTER(ComboBox, width, width_)
  TK_SETTER(ComboBox, size, size_)
  TK_SETTER(ComboBox, menu_style, menu_style_)
  Length width() const override { return width_; }
  const std::string* id() const override { return id_ ? &*id_ : nullptr; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::optional<Overlay> overlay(Tree&, Layout, Size) override;
  std::vector<std::size_t> filtered() const;
  TextInput input() const;
  std::vector<std::string> options_;
  std::string placeholder_, value_;
  OnIndex on_select_;
  OnText on_input_;
  std::optional<std::string> id_;
  Length width_ = Length::fill();
  float size_ = 16;
  MenuStyleFn menu_style_;
};

enum class ContentFit : std::uint8_t { Contain, Cover, Fill, None, ScaleDown };

class Image : public Widget {
 public:
  explicit Image(ImageHandle h) : handle_(std::move(h)) {}
  TK_SETTER(Image, width, width_)
  TK_SETTER(Image, height, height_)
  TK_SETTER(Image, content_fit, fit_)
  TK_SETTER(Image, border_radius, radius_)
  TK_SETTER(Image, opacity, opacity_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  ImageHandle handle_;
  Length width_ = Length::shrink(), height_ = Length::shrink();
  ContentFit fit_ = ContentFit::Contain;
  Radius radius_;
  float opacity_ = 1;
};

class Svg : public Widget {
 public:
  explicit Svg(SvgHandle h) : handle_(std::move(h)) {}
  TK_SETTER(Svg, width, width_)
  TK_SETTER(Svg, height, height_)
  TK_SETTER(Svg, style, style_)
  TK_SETTER(Svg, opacity, opacity_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  SvgHandle handle_;
  Length width_ = Length::fill(), height_ = Length::shrink();
  SvgStyleFn style_;
  float opacity_ = 1;
};

// ----- builders -----
Column column(std::initializer_list<Child> children);
Column column(std::vector<Element> children);
Row row(std::initializer_list<Child> children);
Row row(std::vector<Element> children);
Wrap wrapping_row(std::vector<Element> children);
Container container(Child content);
Stack stack(std::initializer_list<Child> layers);
Opaque opaque(Child content);
Space horizontal_space();
Space vertical_space();
ScrollArea scrollable(Child content);
Responsive responsive(std::function<Element(Size)> view);
MouseArea mouse_area(Child content);
Tooltip tooltip(Child content, Child tip, TooltipPosition position);
Text text(std::string content);
Button button(Child content);
TextInput text_input(std::string placeholder, std::string value);
Checkbox checkbox(std::string label, bool checked);
Radio radio(std::string label, bool selected, std::optional<Message> on_select);
Toggler toggler(std::string label, bool on);
Slider slider(float min, float max, float value, OnFloat on_change);
ProgressBar progress_bar(float min, float max, float value);
PickList pick_list(std::vector<std::string> options, std::optional<std::size_t> selected, OnIndex on_select);
ComboBox combo_box(std::vector<std::string> options, std::string placeholder, std::string value, OnIndex on_select);
Image image(ImageHandle handle);
Svg svg(SvgHandle handle);

}  // namespace tk
