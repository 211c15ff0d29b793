#pragma once
// A wrapping row with joiners: children marked as joiners (the "·" between
// two names) stand only between two children on one line. At a line's
// start or end a joiner takes no room and is neither drawn nor reported,
// so that no line ends or starts with one.
#include <vector>

#include "tk/wrap.hpp"

namespace tk {

class JoinedWrap : public Wrap {
 public:
  // `joiners[i]` marks child i; missing entries are ordinary children.
  JoinedWrap(std::vector<Element> children, std::vector<bool> joiners)
      : Wrap(std::move(children)), joiners_(std::move(joiners)) {}
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree& tree, Layout layout, Operation& operation) override;

 private:
  bool joiner(std::size_t i) const { return i < joiners_.size() && joiners_[i]; }
  // A joiner left out of its line: laid out at no size.
  bool left_out(std::size_t i, const Layout& child) const {
    return joiner(i) && child.bounds().width == 0 && child.bounds().height == 0;
  }
  std::vector<bool> joiners_;
};

}  // namespace tk
