/*
 * Translates toolkit events into application messages, with an empty result meaning that the event
 * is not the listener's concern. The modal, settings and review listeners first drop captured
 * events through a shared helper, then test the key; the combo and resize listeners ignore the
 * capture status. Nothing here changes state: the caller decides which listeners run, and the
 * returned message carries the effect.
 */
#include "gui/subscriptions/listeners.hpp"

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/app/place_review.hpp"
#include "gui/app/handler.hpp"
#include "gui/app/settings_msg.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

const tk::event::KeyPressed* uncaptured_key_press(const tk::Event& event, tk::EventStatus status) {
  if (status == tk::EventStatus::Captured) return nullptr;
  return std::get_if<tk::event::KeyPressed>(&event);
}

bool is_plain_escape(const tk::event::KeyPressed& press) {
  // Shift+Escape fails this test too, since no modifier bit may be set. Refusing repeats keeps one
  // held Escape from sending a second message.
  return press.key.is(tk::NamedKey::Escape) && press.modifiers.bits == 0 && !press.repeat;
}

Message review_message(PlaceReviewMsg action) {
  return place_review_message(std::move(action));
}

// Code 0 is Enter, 1 a digit and 2 to 6 the letters; number is 0 except for a digit, so "7" gives
// {1, 7}.
Message review_key(std::uint8_t code, std::uint8_t number) {
  return review_message(PlaceReviewMsg{place_review::Key{code, number}});
}

// 1 to 9 when the whole text is that decimal number.
std::optional<std::uint8_t> digit_one_to_nine(std::string_view text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Text must be consumed to its end: "3a" stops early, "12" is out of range and empty text is a
  // parse error. The range check also makes the narrowing below lossless.
  if (ec != std::errc() || ptr != end || value < 1 || value > 9) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

}  // namespace

std::optional<Message> modal_escape_listener(const tk::Event& event, tk::EventStatus status) {
  const auto* press = uncaptured_key_press(event, status);
  if (!press || rebind_capture_active()) return std::nullopt;
  if (is_plain_escape(*press)) return Message{m::CloseModal{}};
  return std::nullopt;
}

std::optional<Message> settings_escape_listener(const tk::Event& event, tk::EventStatus status) {
  const auto* press = uncaptured_key_press(event, status);
  if (!press || !is_plain_escape(*press)) return std::nullopt;
  return settings_message(SettingsMsg::Cancel{});
}

std::optional<Message> place_review_escape_listener(const tk::Event& event, tk::EventStatus status) {
  const auto* press = uncaptured_key_press(event, status);
  if (!press || !is_plain_escape(*press)) return std::nullopt;
  return review_message(PlaceReviewMsg{place_review::Cancel{}});
}

std::optional<Message> place_review_key_listener(const tk::Event& event, tk::EventStatus status) {
  const auto* press = uncaptured_key_press(event, status);
  if (!press || press->repeat) return std::nullopt;
  const tk::Modifiers mods = press->modifiers;
  // Shift is left out of this test, and lowering the text below makes "O" answer like "o".
  if (mods.control() || mods.alt() || mods.logo()) return std::nullopt;
  if (press->key.is(tk::NamedKey::Enter)) return review_key(0, 0);
  // Named keys other than Enter end here, so only typed text reaches the letter and digit tests.
  if (press->key.named != tk::NamedKey::None || press->key.character.empty()) return std::nullopt;
  const std::string key = text::to_lower(press->key.character);
  static constexpr std::pair<std::string_view, std::uint8_t> kLetters[] = {
      {"o", 2}, {"s", 3}, {"p", 4}, {"b", 5}, {"z", 6}};
  for (const auto& [letter, code] : kLetters)
    if (key == letter) return review_key(code, 0);
  if (auto n = digit_one_to_nine(key)) return review_key(1, *n);
  return std::nullopt;
}

std::optional<Message> combo_blur_listener(const tk::Event& event, tk::EventStatus) {
  const auto* release = std::get_if<tk::event::ButtonReleased>(&event);
  // The status is ignored, so a left release that a widget captured still sends the message.
  if (release && release->button == tk::MouseButton::Left) return Message{m::ComboBlurred{}};
  // Also when the field took the key to let go of its focus: the list
  // closes with the first Escape, not after the keys' other work.
  if (const auto* press = std::get_if<tk::event::KeyPressed>(&event); press && is_plain_escape(*press))
    return Message{m::ComboDismiss{}};
  return std::nullopt;
}

bool is_plain_escape_press(const tk::Event& event) {
  const auto* press = std::get_if<tk::event::KeyPressed>(&event);
  // Takes no status, so a captured Escape counts as well.
  return press && is_plain_escape(*press);
}

std::optional<Message> window_resize_filter(const tk::Event& event, tk::EventStatus) {
  if (const auto* resized = std::get_if<tk::event::WindowResized>(&event)) return Message{m::WindowResized{resized->size}};
  return std::nullopt;
}

Message frame_filter(tk::Instant redraw_at) { return m::MapAnimFrame{redraw_at}; }

}  // namespace corvane::ui
