/*
 * Calls the event listeners and filters directly as plain functions, without a window or a
 * runtime, and compares what each one gives with an expected text. Most tests are tables of an
 * event, its status and that text; `check` sends every row through the listener and then through
 * `said`, which puts the optional message into words. Payloads that the words leave out are read
 * from the message itself. One listener also depends on a flag set outside its arguments, so the
 * test that turns the flag on must turn it off again.
 */
#include "gui/subscriptions/listeners.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/place_review.hpp"
#include "gui/app/update.hpp"
#include "gui/handlers/settings.hpp"

namespace corvane::ui {
namespace {

using Listener = std::optional<Message> (*)(const tk::Event&, tk::EventStatus);
constexpr std::uint32_t kShift = tk::Modifiers::kShift, kCtrl = tk::Modifiers::kControl,
                        kAlt = tk::Modifiers::kAlt, kLogo = tk::Modifiers::kLogo;

// The message in words; the place review's payload spelled out.
std::string said(const std::optional<Message>& message) {
  // Silence gets a word of its own, so a row that expects no message is written like any other.
  if (!message) return "nothing";
  if (const auto* review = message->get_if<m::PlaceReview>()) {
    // The first number tells the kind of answer, the second carries the offer where there is one:
    // "3" gives Key(1, 3), "o" gives Key(2, 0).
    if (const auto* key = std::get_if<place_review::Key>(&review->v0->action))
      return fmt::format("PlaceReview(Key({}, {}))", key->v0, key->v1);
    // Whatever action is not a Key ends here, so another alternative would also read as Cancel
    // until it gets a branch.
    return "PlaceReview(Cancel)";
  }
  // Settings messages other than Cancel share one text that no row expects, so a listener giving
  // one fails its row.
  if (const auto* settings = message->get_if<m::Settings>())
    return std::holds_alternative<SettingsMsg::Cancel>(settings->v0->value) ? "Settings(Cancel)" : "Settings(..)";
  // The bare variant name drops the payload; a test that cares about it has to use get_if on the
  // message.
  return std::string(variant_name(*message));
}

// Shift does not change the letter here: the caller gives both, as in key("S", kShift).
tk::Event key(std::string character, std::uint32_t mods = 0, bool repeat = false) {
  return tk::event::KeyPressed{tk::Key::of(std::move(character)), tk::Modifiers{mods}, {}, repeat};
}
tk::Event named(tk::NamedKey k, std::uint32_t mods = 0, bool repeat = false) {
  return tk::event::KeyPressed{tk::Key::of(k), tk::Modifiers{mods}, {}, repeat};
}

// The tables fill this by position, so the order of the fields matters to every row.
struct Case {
  const char* name;
  tk::Event event;
  tk::EventStatus status;
  std::string expected;
};

// EXPECT rather than ASSERT lets the remaining rows run after a failure, and the trace names the
// row that failed.
void check(Listener listener, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(said(listener(c.event, c.status)), c.expected);
  }
}

// Ignored stands for an event no widget used, Captured for one a widget took, such as a letter
// typed into an input.
constexpr auto kFree = tk::EventStatus::Ignored;
constexpr auto kCaptured = tk::EventStatus::Captured;

// Only single digits from 1 to 9 name an offer, and the digit becomes the second number; "0" and
// "12" give nothing.
TEST(PlaceReviewKeys, AnswerKeysWithShiftAtMostAndNoRepeats) {
  check(place_review_key_listener,
        {
            {"Enter accepts", named(tk::NamedKey::Enter), kFree, "PlaceReview(Key(0, 0))"},
            {"held Enter repeats nothing", named(tk::NamedKey::Enter, 0, true), kFree, "nothing"},
            {"3 picks the third offer", key("3"), kFree, "PlaceReview(Key(1, 3))"},
            {"1", key("1"), kFree, "PlaceReview(Key(1, 1))"},
            {"9", key("9"), kFree, "PlaceReview(Key(1, 9))"},
            {"0 is no offer", key("0"), kFree, "nothing"},
            {"Ctrl+3", key("3", kCtrl), kFree, "nothing"},
            {"Alt+3", key("3", kAlt), kFree, "nothing"},
            {"system key+3", key("3", kLogo), kFree, "nothing"},
            {"o fetches online", key("o"), kFree, "PlaceReview(Key(2, 0))"},
            {"s opens same-as", key("s"), kFree, "PlaceReview(Key(3, 0))"},
            {"Shift+S is s", key("S", kShift), kFree, "PlaceReview(Key(3, 0))"},
            {"p skips", key("p"), kFree, "PlaceReview(Key(4, 0))"},
            {"b leaves off the map", key("b"), kFree, "PlaceReview(Key(5, 0))"},
            {"z undoes", key("z"), kFree, "PlaceReview(Key(6, 0))"},
            {"x", key("x"), kFree, "nothing"},
            {"two letters", key("ss"), kFree, "nothing"},
            {"12", key("12"), kFree, "nothing"},
            {"an empty key", key(""), kFree, "nothing"},
            {"Escape", named(tk::NamedKey::Escape), kFree, "nothing"},
            {"typed into the search input", key("s"), kCaptured, "nothing"},
            {"a release", tk::event::KeyReleased{tk::Key::of("s"), {}}, kFree, "nothing"},
        });
}

TEST(EscapeListeners, PlainEscapeOnly) {
  struct Listening {
    const char* name;
    Listener listener;
    std::string on_escape;
  };
  const std::vector<Listening> listeners = {
      {"modal", modal_escape_listener, "CloseModal"},
      {"settings question", settings_escape_listener, "Settings(Cancel)"},
      {"place review", place_review_escape_listener, "PlaceReview(Cancel)"},
  };
  // The three listeners share one table and differ only in the message for a plain Escape. This
  // trace nests with the one in `check`, so a failure names both listener and row.
  for (const auto& l : listeners) {
    SCOPED_TRACE(l.name);
    check(l.listener, {
                          {"Escape", named(tk::NamedKey::Escape), kFree, l.on_escape},
                          {"held Escape", named(tk::NamedKey::Escape, 0, true), kFree, "nothing"},
                          {"Shift+Escape", named(tk::NamedKey::Escape, kShift), kFree, "nothing"},
                          {"Ctrl+Escape", named(tk::NamedKey::Escape, kCtrl), kFree, "nothing"},
                          {"captured Escape", named(tk::NamedKey::Escape), kCaptured, "nothing"},
                          {"Enter", named(tk::NamedKey::Enter), kFree, "nothing"},
                      });
  }
}

TEST(EscapeListeners, TheModalListenerIsSilentDuringAShortcutCapture) {
  // The flag outlives this test. The checks are EXPECTs, so the reset below is reached even when
  // the first one fails; otherwise the listener would stay silent for later tests in the same
  // process.
  set_rebind_capture_active(true);
  EXPECT_EQ(said(modal_escape_listener(named(tk::NamedKey::Escape), kFree)), "nothing");
  set_rebind_capture_active(false);
  EXPECT_EQ(said(modal_escape_listener(named(tk::NamedKey::Escape), kFree)), "CloseModal");
}

TEST(WindowFilters, ComboBlurResizeAndFrames) {
  // Unlike the key listeners, this one also answers a captured event: a release on an option still
  // counts.
  check(combo_blur_listener, {
                                 {"left release", tk::event::ButtonReleased{tk::MouseButton::Left}, kFree, "ComboBlurred"},
                                 {"left release on an option", tk::event::ButtonReleased{tk::MouseButton::Left},
                                  kCaptured, "ComboBlurred"},
                                 {"right release", tk::event::ButtonReleased{tk::MouseButton::Right}, kFree, "nothing"},
                                 {"left press", tk::event::ButtonPressed{tk::MouseButton::Left}, kFree, "nothing"},
                             });
  check(window_resize_filter, {
                                  {"resized", tk::event::WindowResized{{800, 600}}, kFree, "WindowResized"},
                                  {"a key", key("a"), kFree, "nothing"},
                              });
  // The table above saw only the variant name, so the size is compared here.
  const auto resized = window_resize_filter(tk::event::WindowResized{{800, 600}}, kFree);
  EXPECT_EQ(resized->get_if<m::WindowResized>()->v0, (tk::Size{800, 600}));
  // Five seconds past the default instant, so a payload left at its default would not pass.
  const tk::Instant at = tk::Instant{} + std::chrono::seconds(5);
  const Message frame = frame_filter(at);
  // ASSERT ends the test on a null pointer, before the next line dereferences it.
  ASSERT_TRUE(frame.get_if<m::MapAnimFrame>());
  EXPECT_EQ(frame.get_if<m::MapAnimFrame>()->v0, at);
}

}  // namespace
}  // namespace corvane::ui
