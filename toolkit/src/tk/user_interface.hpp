#pragma once
// One window's worth of interface: the element tree, its kept state, layout,
// overlays, event dispatch and drawing. The application loop and the testing
// tools both drive this.
#include <optional>
#include <string>
#include <vector>

#include "tk/widget.hpp"

namespace tk {

struct CollectFocusOrder;

class UserInterface {
 public:
  explicit UserInterface(Size window = {1024, 768});
  // Replaces the element tree; state is kept where kind, position and id match.
  void rebuild(Element root);
  void resize(Size window);
  Size window_size() const { return window_; }
  void relayout();

  // Handles one event; returns the messages the widgets published.
  struct Outcome {
    std::vector<Message> messages;
    EventStatus status = EventStatus::Ignored;
    bool redraw = false;
    std::optional<Instant> redraw_at;
  };
  Outcome dispatch(const Event& event, Clipboard* clipboard = nullptr);

  void draw(Renderer& renderer, const Theme& theme) const;
  void operate(Operation& operation);
  Interaction mouse_interaction() const;
  Cursor cursor() const { return cursor_; }

  const Node& layout() const { return layout_; }
  const Tree& state() const { return tree_; }
  bool has_overlay() const { return overlay_.has_value(); }
  std::optional<Rect> overlay_bounds() const;

  // Widget operations. The focus order is the reading order of the text
  // fields and the enabled buttons, check boxes and pick lists; Tab's
  // focus_next and focus_previous scroll the newly focused widget into view.
  void focus(const std::string& id);
  void focus_next();
  void focus_previous();
  void unfocus();
  void scroll_to(const std::string& id, float offset_y);
  void snap_to(const std::string& id, float relative_y);
  bool is_focused(const std::string& id);
  // Whether any text field has keyboard focus (the window routes IME then);
  // a focused button is no text field.
  bool text_focused();

 private:
  void refresh_overlay();
  void collect_focus_order(CollectFocusOrder& order);
  // After a captured press: a press stops at the widget that captures it,
  // so an input that had the focus may never see it. When two are focused
  // then, those away from the press let go.
  void keep_one_focus(std::optional<Point> press);
  // After Tab moved the focus: each scroll area around the focused widget,
  // innermost first, scrolls just enough to show it.
  void scroll_focus_into_view();

  Size window_;
  Element root_;
  Tree tree_;
  Node layout_;
  Cursor cursor_;
  struct ActiveOverlay {
    Element element;
    Node node;
  };
  std::optional<ActiveOverlay> overlay_;
  Tree overlay_tree_;
};

}  // namespace tk
