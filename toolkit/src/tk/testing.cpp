/*
 * Drives a user interface without a window, for tests. Searches walk the current tree with an
 * Operation and give back rectangles, and the input helpers turn those into events that all pass
 * through send. There an event is dispatched, listeners answer, update runs for each message, the
 * messages are recorded and the view is rebuilt once. The free functions at the end read layout
 * and focus geometry for checks.
 */
#include "tk/testing.hpp"

#include <iterator>
#include <stdexcept>

#include "tk/utf8.hpp"

namespace tk::testing {

// The view is built inside the constructor, so the state it reads must already exist.
Simulator::Simulator(std::function<Element()> view, Size window, Theme theme)
    : view_(std::move(view)), ui_(window), theme_(std::move(theme)) {
  ui_.rebuild(view_());
}

void Simulator::rebuild() { ui_.rebuild(view_()); }
void Simulator::resize(Size window) { ui_.resize(window); }

void Simulator::send(const Event& event) {
  auto out = ui_.dispatch(event, &clipboard_);
  // The window queues the listeners' answers before the widgets' messages.
  if (subscription_) {
    std::vector<Message> heard;
    // Kept in a local because recipes() returns a reference into it. It is asked for before update
    // runs, so it reflects the state the event arrived in.
    const Subscription listening = subscription_();
    for (const auto& recipe : listening.recipes())
      if (recipe.kind == Subscription::Kind::Events && recipe.on_event)
        if (auto m = recipe.on_event(event, out.status)) heard.push_back(std::move(*m));
    // A listener's answer A and widget messages B and C end up as A, B, C, the order update sees.
    out.messages.insert(out.messages.begin(), std::make_move_iterator(heard.begin()), std::make_move_iterator(heard.end()));
  }
  host_.hold_widgets();
  for (auto& m : out.messages) {
    // Update reads the message before it is moved into the record; the other way round it would
    // get a moved-from one.
    if (update_) update_(m);
    messages_.push_back(std::move(m));
  }
  // Moving the elements out left the vector's size alone, so empty() still tells whether something
  // was published. Without an update function the view stays as it is until rebuild() is called.
  if (update_ && !out.messages.empty()) rebuild();
  host_.release_widgets();
}

namespace {
struct TextFinder : Operation {
  std::vector<Found> found;
  void text(const std::string*, std::string_view content, Rect bounds) override {
    found.push_back({bounds, std::string(content)});
  }
};
// Keeps the first match in walk order, where find_text takes the last. Only containers, focusables
// and scrollables are compared, and those without an id are passed over.
struct IdFinder : Operation {
  std::string_view want;
  std::optional<Rect> hit;
  void check(const std::string* id, Rect b) { if (!hit && id && *id == want) hit = b; }
  void container(const std::string* id, Rect b) override { check(id, b); }
  void focusable(Focusable&, const std::string* id, Rect b) override { check(id, b); }
  void scrollable(Scrollable&, const std::string* id, Rect b, Rect) override { check(id, b); }
};
}  // namespace

std::vector<Found> Simulator::all_texts() {
  TextFinder f;
  ui_.operate(f);
  return std::move(f.found);
}

Found& FoundText::checked() {
  if (!has_value()) throw std::logic_error("no \"" + looked_for_ + "\" found in the view");
  // The cast reaches std::optional's own operator*; dereferencing *this would call FoundText's
  // operator, which calls checked() again without end.
  return **static_cast<std::optional<Found>*>(this);
}

const Found& FoundText::checked() const { return const_cast<FoundText*>(this)->checked(); }

// Compares the whole text, so "Save" does not find "Save as".
FoundText Simulator::find_text(std::string_view text) {
  auto all = all_texts();
  // The last match is the topmost (overlays report after the base layer).
  for (auto it = all.rbegin(); it != all.rend(); ++it) if (it->text == text) return {*it, text};
  return {std::nullopt, text};
}

FoundText Simulator::find_id(std::string_view id) {
  IdFinder f;
  f.want = id;
  ui_.operate(f);
  if (!f.hit) return {std::nullopt, id};
  // The text of this result is the id searched for, not what the widget shows.
  return {Found{*f.hit, std::string(id)}, id};
}

void Simulator::move_to(Point p) { send(event::CursorMoved{p}); }
// The button event carries no position, so the cursor must be moved there first.
void Simulator::press_at(Point p, MouseButton b) { move_to(p); send(event::ButtonPressed{b}); }
void Simulator::release_at(Point p, MouseButton b) { move_to(p); send(event::ButtonReleased{b}); }
// Sends four events, each through send, so with an update function the view may be rebuilt between
// press and release while p stays the same.
void Simulator::click_at(Point p, MouseButton b) { press_at(p, b); release_at(p, b); }

// True means the click was sent, not that a widget reacted to it.
bool Simulator::click(std::string_view text) {
  auto f = find_text(text);
  if (!f) return false;
  click_at(f->bounds.center());
  return true;
}

bool Simulator::click_id(std::string_view id) {
  auto f = find_id(id);
  if (!f) return false;
  click_at(f->bounds.center());
  return true;
}

void Simulator::scroll_at(Point p, float lines) {
  move_to(p);
  send(event::WheelScrolled{{0, lines}, false});
}

// utf8::next gives the index where the next character starts, so a two-byte "é" at 0 moves i to 2
// and goes out as one press. No key release is sent, unlike tap_key.
void Simulator::type(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = utf8::next(text, i);
    std::string ch(text.substr(i, n - i));
    event::KeyPressed k;
    k.key = ch == " " ? Key::of(NamedKey::Space) : Key::of(ch);
    k.text = ch;
    send(k);
    i = n;
  }
}

void Simulator::tap_key(NamedKey key, Modifiers mods) {
  send(event::KeyPressed{Key::of(key), mods, {}});
  send(event::KeyReleased{Key::of(key), mods});
}

void Simulator::tap_char(std::string ch, Modifiers mods) {
  // With control or alt held the press names the key but carries no text. Shift does not change
  // ch, so a capital must be passed as one.
  std::string text = mods.control() || mods.alt() ? std::string() : ch;
  send(event::KeyPressed{Key::of(ch), mods, text});
}

void Simulator::ime_commit(std::string text) { send(event::ImeCommit{std::move(text)}); }

bool Simulator::select(std::string_view current, std::string_view option) {
  if (!click(current)) return false;
  // Without an open overlay the option's text could match something in the base view. The first
  // click has been sent by then, even when this returns false.
  if (!ui_.has_overlay()) return false;
  return click(option);
}

// Leaves the record empty, so the next call returns only what was published since.
std::vector<Message> Simulator::take_messages() { return std::exchange(messages_, {}); }

Node layout_of(Element root, Size window) {
  UserInterface ui(window);
  ui.rebuild(std::move(root));
  return ui.layout();
}

// Positions are relative to the parent, so they add up: a root at (0,0), a child at (10,20) and
// its child at (5,5) give (15,25). An empty path gives the root itself, and a wrong index throws
// std::out_of_range.
Rect rect_at(const Node& root, std::initializer_list<std::size_t> path) {
  const Node* n = &root;
  Point origin = root.position;
  for (std::size_t i : path) {
    n = &n->children.at(i);
    origin = origin + Vector{n->position.x, n->position.y};
  }
  return Rect(origin, n->size);
}

FocusView focus_view(Simulator& sim) {
  struct Walk : Operation {
    FocusView out;
    // A stack of the scroll areas around the current point of the walk: scrollable pushes and
    // scrollable_end pops, so the outermost comes first.
    std::vector<std::pair<Rect, float>> open;
    void scrollable(Scrollable& s, const std::string*, Rect bounds, Rect) override {
      open.emplace_back(bounds, s.offset());
    }
    void scrollable_end() override { open.pop_back(); }
    void focusable(Focusable& f, const std::string*, Rect bounds) override {
      if (!f.is_focused()) return;
      // Must be tested before the push below, so that only the first focused widget records its
      // viewports.
      if (out.focused.empty())
        for (const auto& [b, offset] : open) {
          out.viewports.push_back(b);
          out.offsets.push_back(offset);
        }
      out.focused.push_back(bounds);
    }
  } walk;
  sim.ui().operate(walk);
  return walk.out;
}

bool inside(const Rect& inner, const Rect& outer) {
  // With outer.x at 10, an inner.x of 9.6 passes and 9.4 does not.
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.right() <= outer.right() + 0.5f &&
         inner.bottom() <= outer.bottom() + 0.5f;
}

}  // namespace tk::testing
