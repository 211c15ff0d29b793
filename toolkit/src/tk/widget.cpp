/*
 * Builds and updates the state tree that runs parallel to the elements, and supplies the default
 * forwarding of container widgets. diff_tree and diff_children call each other through
 * Widget::diff, so a match is decided anew at each level. The forwarding methods pair child, state
 * and layout by index and skip children that lack either of the other two.
 */
#include "tk/widget.hpp"

#include <unordered_map>

namespace tk {

Tree make_tree(Element& element) {
  Widget& w = element.widget();
  Tree t;
  t.tag = w.tag();
  if (const auto* id = w.id()) t.id = *id;
  t.state = w.state();
  for (Element* c : w.children()) t.children.push_back(make_tree(*c));
  return t;
}

void diff_tree(Tree& tree, Element& element) {
  Widget& w = element.widget();
  const std::string* id = w.id();
  // Two widgets without an id count as the same; one with an id never matches state without it.
  bool same_id = id ? (tree.id && *tree.id == *id) : !tree.id.has_value();
  if (tree.tag == w.tag() && same_id) {
    w.diff(tree);
  } else {
    // Replaces the whole subtree, so the state of everything below is lost too.
    tree = make_tree(element);
  }
}

void diff_children(Tree& tree, const std::vector<Element*>& children) {
  // Children with an id find their old state by id wherever it moved; the rest by position.
  bool any_id = false;
  for (Element* c : children) if (c->widget().id()) { any_id = true; break; }
  if (!any_id) {
    // State of children that are gone is dropped from the end, so removing a first child without
    // an id shifts the others onto their neighbour's state.
    if (tree.children.size() > children.size()) tree.children.resize(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (i < tree.children.size()) diff_tree(tree.children[i], *children[i]);
      else tree.children.push_back(make_tree(*children[i]));
    }
    return;
  }
  std::vector<Tree> old = std::move(tree.children);
  std::vector<bool> taken(old.size(), false);
  std::unordered_map<std::string, std::size_t> by_id;
  // emplace keeps the first of duplicate ids. With taken, a second new child of the same id gets
  // fresh state.
  for (std::size_t i = 0; i < old.size(); ++i) if (old[i].id) by_id.emplace(*old[i].id, i);
  tree.children.clear();
  tree.children.reserve(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    Widget& w = children[i]->widget();
    std::optional<std::size_t> from;
    if (const auto* id = w.id()) {
      if (auto it = by_id.find(*id); it != by_id.end() && !taken[it->second]) from = it->second;
    } else if (i < old.size() && !old[i].id && !taken[i]) {
      // A child without an id inherits only from a slot without one. If the old list was "a",
      // unnamed and the new one is unnamed, "a", then "a" keeps its state and the unnamed child
      // starts afresh.
      from = i;
    }
    if (from) {
      taken[*from] = true;
      // The old entry is hollow after the move; marking it as taken keeps it from being used
      // again.
      Tree t = std::move(old[*from]);
      diff_tree(t, *children[i]);
      tree.children.push_back(std::move(t));
    } else {
      tree.children.push_back(make_tree(*children[i]));
    }
  }
}

void Widget::diff(Tree& tree) { diff_children(tree, children()); }

void operate_children(Tree& tree, Layout layout, Operation& op, const std::vector<Element*>& children) {
  for (std::size_t i = 0; i < children.size() && i < tree.children.size() && i < layout.child_count(); ++i)
    children[i]->widget().operate(tree.children[i], layout.child(i), op);
}

void Widget::operate(Tree& tree, Layout layout, Operation& operation) {
  if (const auto* i = id()) operation.container(i, layout.bounds());
  operate_children(tree, layout, operation, children());
}

EventStatus Widget::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
                             const Rect& viewport) {
  auto kids = children();
  // Later children sit on top: they see the event first.
  for (std::size_t k = kids.size(); k-- > 0;) {
    if (k >= tree.children.size() || k >= layout.child_count()) continue;
    if (kids[k]->widget().on_event(tree.children[k], event, layout.child(k), cursor, shell, viewport) ==
        EventStatus::Captured)
      return EventStatus::Captured;
  }
  return EventStatus::Ignored;
}

Interaction Widget::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport) const {
  // children() is not const, hence the cast; the list is only used for const queries here.
  auto kids = const_cast<Widget*>(this)->children();
  for (std::size_t k = kids.size(); k-- > 0;) {
    if (k >= tree.children.size() || k >= layout.child_count()) continue;
    auto i = kids[k]->widget().mouse_interaction(tree.children[k], layout.child(k), cursor, viewport);
    if (i != Interaction::None) return i;
  }
  return Interaction::None;
}

std::optional<Overlay> Widget::overlay(Tree& tree, Layout layout, Size window) {
  auto kids = children();
  // The first child to offer an overlay wins, as only one is returned.
  for (std::size_t k = 0; k < kids.size() && k < tree.children.size() && k < layout.child_count(); ++k)
    if (auto o = kids[k]->widget().overlay(tree.children[k], layout.child(k), window)) return o;
  return std::nullopt;
}

}  // namespace tk
