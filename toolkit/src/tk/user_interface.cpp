/*
 * Runs one window's interface by keeping the element tree, its state tree, the layout and at most
 * one overlay in step. A rebuild carries state over and then lays out; laying out ends by asking
 * the root for its overlay, so the overlay follows the layout. Events go to the overlay first and
 * then to the root, after which the layout, or at least the overlay, is refreshed. Focus and
 * scrolling work by walking the root and then the overlay with an Operation; the pointers a walk
 * collects are used within the same call and not kept.
 */
#include "tk/user_interface.hpp"

#include <algorithm>
#include <vector>

namespace tk {

UserInterface::UserInterface(Size window) : window_(window) {}

void UserInterface::rebuild(Element root) {
  // With no old root or no new one there is no state to carry over, so a new root gets a fresh
  // tree. An empty root leaves the old tree_ behind, but the next rebuild then comes through here
  // and replaces it.
  if (!root_ || !root) {
    root_ = std::move(root);
    if (root_) tree_ = make_tree(root_);
  } else {
    root_ = std::move(root);
    diff_tree(tree_, root_);
  }
  relayout();
}

void UserInterface::resize(Size window) {
  window_ = window;
  relayout();
}

void UserInterface::relayout() {
  if (!root_) { layout_ = Node(); overlay_.reset(); return; }
  // tree_ must already match root_ here, which is why rebuild makes or diffs the tree before it
  // calls relayout.
  layout_ = root_->layout(tree_, Limits({0, 0}, window_));
  refresh_overlay();
}

void UserInterface::refresh_overlay() {
  std::optional<Overlay> o;
  if (root_) o = root_->overlay(tree_, Layout(layout_), window_);
  if (!o) { overlay_.reset(); return; }
  Element el = o->element;
  // State is kept while an overlay of the same kind stays open. Once it has closed, the tree left
  // from it is not reused: the next overlay starts afresh.
  if (!overlay_ || overlay_tree_.tag != el->tag()) overlay_tree_ = make_tree(el);
  else diff_tree(overlay_tree_, el);
  Node node = el->layout(overlay_tree_, Limits({0, 0}, window_));
  Point p = o->place ? o->place(node.size) : Point{};
  // Overlays always stay inside the window.
  p.x = std::clamp(p.x, 0.f, std::max(0.f, window_.width - node.size.width));
  // In a window 768 high, an overlay 100 high placed at y 700 moves up to 668. The inner max keeps
  // the upper bound from going below 0, which std::clamp requires; an overlay taller than the
  // window starts at 0.
  p.y = std::clamp(p.y, 0.f, std::max(0.f, window_.height - node.size.height));
  node.position = p;
  overlay_ = ActiveOverlay{std::move(el), std::move(node)};
}

std::optional<Rect> UserInterface::overlay_bounds() const {
  if (!overlay_) return std::nullopt;
  return Layout(overlay_->node).bounds();
}

UserInterface::Outcome UserInterface::dispatch(const Event& event, Clipboard* clipboard) {
  Outcome out;
  if (auto* m = std::get_if<event::CursorMoved>(&event)) cursor_ = Cursor::at(m->position);
  if (std::holds_alternative<event::CursorLeft>(event)) cursor_ = Cursor::unavailable();
  // Laid out before the event is passed on, so that the widgets receive it with bounds that fit
  // the new size.
  if (auto* r = std::get_if<event::WindowResized>(&event)) { window_ = r->size; relayout(); out.redraw = true; }
  if (!root_) return out;
  Shell shell(clipboard);
  Rect viewport(0, 0, window_.width, window_.height);
  EventStatus status = EventStatus::Ignored;
  // The root gets its own copy of the cursor: where the overlay covers the pointer, the widgets
  // beneath must not react to it, though they still receive events the overlay did not capture.
  Cursor root_cursor = cursor_;
  if (overlay_) {
    Layout ol(overlay_->node);
    status = overlay_->element->on_event(overlay_tree_, event, ol, cursor_, shell, viewport);
    if (cursor_.is_over(ol.bounds())) root_cursor = Cursor::unavailable();
  }
  if (status != EventStatus::Captured)
    status = root_->on_event(tree_, event, Layout(layout_), root_cursor, shell, viewport);
  // The press is taken to be at the last known cursor position.
  if (status == EventStatus::Captured)
    if (std::holds_alternative<event::ButtonPressed>(event)) keep_one_focus(cursor_.position());
  // Either way the overlay is asked for again, since handling the event may have changed the state
  // that decides whether one shows.
  if (shell.layout_invalidated()) relayout();
  else refresh_overlay();
  out.messages = std::move(shell.messages());
  out.status = status;
  // A published message counts as a reason to redraw even when no widget asked for it.
  out.redraw = out.redraw || shell.redraw_requested() || !out.messages.empty();
  out.redraw_at = shell.redraw_at();
  return out;
}

void UserInterface::draw(Renderer& r, const Theme& theme) const {
  if (!root_) return;
  Rect viewport(0, 0, window_.width, window_.height);
  Cursor root_cursor = cursor_;
  // The same masking as in dispatch, so that a widget under the overlay is not drawn as hovered.
  // The overlay itself is drawn last, on top, with the real cursor.
  if (overlay_ && cursor_.is_over(Layout(overlay_->node).bounds())) root_cursor = Cursor::unavailable();
  root_->draw(tree_, r, theme, theme.palette().text, Layout(layout_), root_cursor, viewport);
  if (overlay_)
    overlay_->element->draw(overlay_tree_, r, theme, theme.palette().text, Layout(overlay_->node), cursor_, viewport);
}

void UserInterface::operate(Operation& op) {
  if (!root_) return;
  // The root is walked before the overlay, so collected widgets come in that order and a search
  // that stops at its first match prefers the root.
  root_->operate(tree_, Layout(layout_), op);
  if (overlay_) overlay_->element->operate(overlay_tree_, Layout(overlay_->node), op);
}

Interaction UserInterface::mouse_interaction() const {
  if (!root_) return Interaction::Idle;
  Rect viewport(0, 0, window_.width, window_.height);
  if (overlay_) {
    auto i = overlay_->element->mouse_interaction(overlay_tree_, Layout(overlay_->node), cursor_, viewport);
    if (i != Interaction::None) return i;
    // An overlay without a wish of its own still hides the widgets below it, so their pointer
    // shape must not show through.
    if (cursor_.is_over(Layout(overlay_->node).bounds())) return Interaction::Idle;
  }
  auto i = root_->mouse_interaction(tree_, Layout(layout_), cursor_, viewport);
  return i == Interaction::None ? Interaction::Idle : i;
}

namespace {
struct CollectFocusables : Operation {
  std::vector<std::pair<Focusable*, std::optional<std::string>>> items;
  void focusable(Focusable& f, const std::string* id, Rect) override {
    items.emplace_back(&f, id ? std::optional<std::string>(*id) : std::nullopt);
  }
};
struct FindScrollable : Operation {
  // A reference to the caller's string: the operation must not outlive the call that made it.
  const std::string& id;
  std::function<void(Scrollable&)> act;
  FindScrollable(const std::string& i, std::function<void(Scrollable&)> a) : id(i), act(std::move(a)) {}
  void scrollable(Scrollable& s, const std::string* sid, Rect, Rect) override { if (sid && *sid == id) act(s); }
};
}  // namespace

// The focus order: what the last modal layer holds, else everything;
// `beneath` holds the rest (the layers under it, the widgets after it),
// which only lets go of the focus.
struct CollectFocusOrder : Operation {
  std::vector<Focusable*> items, beneath;
  bool after_modal = false;
  void focusable(Focusable& f, const std::string*, Rect) override { (after_modal ? beneath : items).push_back(&f); }
  void modal_layer() override {
    // For a widget A, a modal layer holding B, and then C: A is collected first and moves to
    // beneath here, B fills items, and C goes to beneath after the layer ends. A second layer
    // would push B down as well.
    beneath.insert(beneath.end(), items.begin(), items.end());
    items.clear();
    after_modal = false;
  }
  void modal_layer_end() override { after_modal = true; }
};

void UserInterface::keep_one_focus(std::optional<Point> press) {
  if (!press) return;
  struct CollectFocused : Operation {
    std::vector<std::pair<Focusable*, Rect>> items;
    bool focused_only() const override { return true; }
    void focusable(Focusable& f, const std::string*, Rect bounds) override {
      if (f.is_focused()) items.emplace_back(&f, bounds);
    }
  } focused;
  operate(focused);
  auto pressed = [&](const Rect& bounds) { return bounds.contains(*press); };
  // A button keeps the focus Tab gave it only until a press elsewhere, even
  // one that a widget before it captured.
  std::erase_if(focused.items, [&](const auto& it) {
    if (it.first->takes_text() || pressed(it.second)) return false;
    it.first->unfocus();
    return true;
  });
  // What is left are text fields and whatever was pressed. A single one is no conflict, so a text
  // field keeps its focus when the press was elsewhere.
  if (focused.items.size() < 2) return;
  // If none of them lies under the press there is no winner to choose, and they stay as they are.
  if (std::none_of(focused.items.begin(), focused.items.end(), [&](const auto& it) { return pressed(it.second); })) return;
  for (auto& [f, bounds] : focused.items)
    if (!pressed(bounds)) f->unfocus();
}

void UserInterface::focus(const std::string& id) {
  CollectFocusables c;
  operate(c);
  for (auto& [f, fid] : c.items) {
    // An id that no widget carries leaves nothing focused.
    if (fid && *fid == id) f->focus();
    else if (f->is_focused()) f->unfocus();
  }
}

void UserInterface::collect_focus_order(CollectFocusOrder& c) {
  if (!root_) return;
  root_->operate(tree_, Layout(layout_), c);
  // An overlay (a menu that drops down) belongs to the widget that opened it.
  c.after_modal = false;
  if (overlay_) overlay_->element->operate(overlay_tree_, Layout(overlay_->node), c);
}

void UserInterface::focus_next() {
  CollectFocusOrder c;
  collect_focus_order(c);
  // Focus beneath a modal layer is dropped even when the layer has nothing to focus.
  for (Focusable* f : c.beneath) if (f->is_focused()) f->unfocus();
  if (c.items.empty()) return;
  // The size stands for "none focused". Of three items, index 2 goes on to (2 + 1) % 3 = 0, and
  // with none focused the first one is taken. All are unfocused before one gains the focus, so
  // exactly one is asked to take it.
  std::size_t cur = c.items.size();
  for (std::size_t i = 0; i < c.items.size(); ++i) if (c.items[i]->is_focused()) { cur = i; break; }
  for (Focusable* f : c.items) if (f->is_focused()) f->unfocus();
  c.items[cur >= c.items.size() ? 0 : (cur + 1) % c.items.size()]->focus();
  scroll_focus_into_view();
}

void UserInterface::focus_previous() {
  CollectFocusOrder c;
  collect_focus_order(c);
  for (Focusable* f : c.beneath) if (f->is_focused()) f->unfocus();
  if (c.items.empty()) return;
  std::size_t n = c.items.size(), cur = n;
  for (std::size_t i = 0; i < n; ++i) if (c.items[i]->is_focused()) { cur = i; break; }
  for (Focusable* f : c.items) if (f->is_focused()) f->unfocus();
  // n is added before 1 is subtracted because the index is unsigned: with three items, index 0
  // gives (0 + 3 - 1) % 3 = 2. With none focused the last one is taken.
  c.items[cur >= n ? n - 1 : (cur + n - 1) % n]->focus();
  scroll_focus_into_view();
}

void UserInterface::scroll_focus_into_view() {
  struct FindFocused : Operation {
    struct Area {
      Scrollable* state;
      Rect bounds;
    };
    // open is the stack of scroll areas the walk is inside at the moment, outermost first; around
    // is its copy taken at the first focused widget.
    std::vector<Area> open, around;
    std::optional<Rect> target;
    bool focused_only() const override { return true; }
    void scrollable(Scrollable& s, const std::string*, Rect bounds, Rect) override { open.push_back({&s, bounds}); }
    void scrollable_end() override { if (!open.empty()) open.pop_back(); }
    void focusable(Focusable& f, const std::string*, Rect bounds) override {
      if (target || !f.is_focused()) return;
      target = bounds;
      around = open;
    }
  } find;
  operate(find);
  if (!find.target) return;
  // A few pixels more than the widget, where they fit, so that the focus
  // ring around it shows too.
  constexpr float kMargin = 4;
  Rect shown = *find.target;
  const Rect window(0, 0, window_.width, window_.height);
  for (auto area = find.around.rbegin(); area != find.around.rend(); ++area) {
    // The outermost area, where it runs past the window's edge, shows only
    // its part inside (an inner one is brought in by those around it).
    Rect view = area->bounds;
    if (area + 1 == find.around.rend() && view.intersection(window).height > 0) view = view.intersection(window);
    // A widget 30 high needs 38 with both margins. In an area 34 high they are left out, so that
    // it does not count as too tall.
    const float margin = shown.height + 2 * kMargin <= view.height ? kMargin : 0;
    const float top = shown.y - margin, bottom = shown.bottom() + margin;
    // Take an area from y 100 to 300 and a widget at 290, 30 high: with the margin it ends at 324,
    // so the offset grows by 24. If the area can scroll that far, the widget ends up at 266 to
    // 296.
    const float before = area->state->offset();
    // Taller than the area: its top shows.
    if (top < view.y || bottom - top > view.height) area->state->scroll_to(before - (view.y - top));
    else if (bottom > view.bottom()) area->state->scroll_to(before + (bottom - view.bottom()));
    // Bounds come from the walk made before scrolling, so the shift is applied by hand. It uses
    // the offset read back, which holds even if the area did not move by the full amount.
    shown.y -= area->state->offset() - before;
    // To the areas outside, only the part that shows through this one matters.
    const Rect through = shown.intersection(view);
    if (through.height > 0) shown = through;
  }
  // Scrolling changed the state without a new layout, so the overlay is placed again.
  refresh_overlay();
}

void UserInterface::unfocus() {
  CollectFocusables c;
  operate(c);
  for (auto& it : c.items) if (it.first->is_focused()) it.first->unfocus();
}

bool UserInterface::is_focused(const std::string& id) {
  CollectFocusables c;
  operate(c);
  // The first widget with the id decides.
  for (auto& [f, fid] : c.items) if (fid && *fid == id) return f->is_focused();
  return false;
}

bool UserInterface::text_focused() {
  // Asked after every event and redraw, so it walks only what holds state.
  struct FindTextFocus : Operation {
    bool found = false;
    bool focused_only() const override { return true; }
    void focusable(Focusable& f, const std::string*, Rect) override {
      if (f.is_focused() && f.takes_text()) found = true;
    }
  } find;
  operate(find);
  return find.found;
}

void UserInterface::scroll_to(const std::string& id, float offset_y) {
  FindScrollable f(id, [&](Scrollable& s) { s.scroll_to(offset_y); });
  operate(f);
}

void UserInterface::snap_to(const std::string& id, float rel) {
  FindScrollable f(id, [&](Scrollable& s) { s.snap_to(rel); });
  operate(f);
}

}  // namespace tk
