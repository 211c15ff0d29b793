/*
 * Declares two widgets that let the user choose one entry from a list of strings and that take an
 * OnIndex callback for the choice. Each keeps its options and its current choice or text as plain
 * members given at construction, and is handed the Tree in layout, events and overlay instead of
 * storing it. Both can return an Overlay for the menu, apart from the box that draw() paints.
 * PickList knows its choice by index, while ComboBox starts from a text value and narrows the
 * options through filtered().
 */
#pragma once
// Choosing one option from a menu overlay: PickList and ComboBox.
#include <any>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tk/element.hpp"
#include "tk/text_input.hpp"

namespace tk {

// A closed box showing the selected option that opens a menu overlay.
class PickList : public Widget {
 public:
  // An empty `selected` means that no option is chosen yet. Otherwise it is a zero-based index
  // into `options`: with three options the valid values are 0 to 2.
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
  // The pointer refers to the string inside this widget, so it is good only while the widget lives
  // and id_ is not replaced. Null means that no id was set.
  const std::string* id() const override { return id_ ? &*id_ : nullptr; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::optional<Overlay> overlay(Tree&, Layout, Size) override;
  // Gives positions in options_ instead of copies of the strings. The vector is built by each
  // call, so a result kept across a change of options_ or value_ is out of date.
  std::vector<std::size_t> filtered() const;
  TextInput input() const;
  std::vector<std::string> options_;
  std::string placeholder_, value_;
  OnIndex on_select_;
  // Not a constructor argument: it stays default-constructed until the on_input setter is used,
  // and so does id_ with its own setter.
  OnText on_input_;
  std::optional<std::string> id_;
  Length width_ = Length::fill();
  float size_ = 16;
  MenuStyleFn menu_style_;
};

PickList pick_list(std::vector<std::string> options, std::optional<std::size_t> selected, OnIndex on_select);
ComboBox combo_box(std::vector<std::string> options, std::string placeholder, std::string value, OnIndex on_select);

}  // namespace tk
