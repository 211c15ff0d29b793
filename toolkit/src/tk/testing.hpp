#pragma once
// Headless testing tools: build a view, find controls, press and type into
// them, and collect the messages they publish.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tk/render.hpp"
#include "tk/runtime.hpp"
#include "tk/subscription.hpp"
#include "tk/user_interface.hpp"

namespace tk::testing {

class MemoryClipboard : public Clipboard {
 public:
  std::string read() override { return text; }
  void write(std::string t) override { text = std::move(t); }
  std::string text;
};

struct Found {
  Rect bounds;
  std::string text;
};

// What a search of the view gives: an optional Found that remembers what
// it looked for. Reaching into it when nothing was found (`->`, `*`) throws
// naming the text, so the test fails there instead of reading nothing.
class FoundText : public std::optional<Found> {
 public:
  FoundText(std::optional<Found> found, std::string_view looked_for)
      : std::optional<Found>(std::move(found)), looked_for_(looked_for) {}
  Found* operator->() { return &checked(); }
  const Found* operator->() const { return &checked(); }
  Found& operator*() & { return checked(); }
  const Found& operator*() const& { return checked(); }
  const std::string& looked_for() const { return looked_for_; }

 private:
  Found& checked();
  const Found& checked() const;
  std::string looked_for_;
};

class Simulator {
 public:
  // `view` builds the element tree from the current state; call rebuild() after the state changes.
  explicit Simulator(std::function<Element()> view, Size window = {1024, 768}, Theme theme = Theme::light());
  // With `update`, every published message goes to it at once and the view is rebuilt.
  void set_update(std::function<void(const Message&)> update) { update_ = std::move(update); }
  // As in the window, the event listeners of `subscription` (asked for anew
  // at each event) hear every event with whether a widget captured it; what
  // they answer is published like a widget's message.
  void set_subscription(std::function<Subscription()> subscription) { subscription_ = std::move(subscription); }
  // Where the updates' tasks send widget and clipboard operations: as in the
  // window, a widget operation asked for while an event's messages are being
  // handled applies once the view of the new state is built.
  InterfaceHost& host() { return host_; }
  void rebuild();
  void resize(Size window);

  FoundText find_text(std::string_view text);
  FoundText find_id(std::string_view id);
  std::vector<Found> all_texts();

  bool click(std::string_view text);
  bool click_id(std::string_view id);
  void click_at(Point p, MouseButton button = MouseButton::Left);
  void move_to(Point p);
  void press_at(Point p, MouseButton button = MouseButton::Left);
  void release_at(Point p, MouseButton button = MouseButton::Left);
  void scroll_at(Point p, float lines_y);
  // Types each character as a key press carrying its text.
  void type(std::string_view text);
  void tap_key(NamedKey key, Modifiers mods = {});
  void tap_char(std::string ch, Modifiers mods = {});
  void ime_commit(std::string text);
  // Opens the pick list currently showing `current` and chooses `option`.
  bool select(std::string_view current, std::string_view option);
  void send(const Event& event);
  // What the window does before it paints.
  void redraw() { send(event::RedrawRequested{Clock::now()}); }

  std::vector<Message> take_messages();
  const std::vector<Message>& messages() const { return messages_; }
  MemoryClipboard& clipboard() { return clipboard_; }
  UserInterface& ui() { return ui_; }
  Snapshot snapshot(float scale = 1) const { return render(ui_, theme_, scale); }
  void set_theme(Theme t) { theme_ = std::move(t); }
  const Theme& theme() const { return theme_; }

 private:
  std::function<Element()> view_;
  std::function<void(const Message&)> update_;
  std::function<Subscription()> subscription_;
  UserInterface ui_;
  Theme theme_;
  MemoryClipboard clipboard_;
  InterfaceHost host_{ui_, &clipboard_};
  std::vector<Message> messages_;
};

// The focused widgets' rectangles and, for the first, the viewports of the
// scroll areas around it (outermost first) with their offsets.
struct FocusView {
  std::vector<Rect> focused;
  std::vector<Rect> viewports;
  std::vector<float> offsets;
};
FocusView focus_view(Simulator& sim);
// Whether `inner` lies within `outer`, give or take half a pixel.
bool inside(const Rect& inner, const Rect& outer);

// Lays out an element alone and returns its layout tree (for layout tests).
Node layout_of(Element root, Size window);
// Absolute rectangle of the node reached by following child indices from the root.
Rect rect_at(const Node& root, std::initializer_list<std::size_t> path);

}  // namespace tk::testing
