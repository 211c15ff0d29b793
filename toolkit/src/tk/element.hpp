#pragma once
// What every built-in element header shares: making an Element from a widget
// value, the Child parameter builders take, fluid sizing and fluent setters.
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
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

}  // namespace tk
