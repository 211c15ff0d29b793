#pragma once
// The window-event listeners of the subscriptions. The toolkit may call
// them off the GUI thread, so they read only the event and process-wide
// state, never the App.
#include <optional>

#include "gui/app/message.hpp"
#include "tk/event.hpp"

namespace corvane::ui {

// The key listeners ignore events a widget captured and every event that
// is not a key press.

// Escape (no modifier, not a repeat): CloseModal; nothing while a
// shortcut's new chord is being captured.
std::optional<Message> modal_escape_listener(const tk::Event& event, tk::EventStatus status);
// Escape (no modifier, not a repeat): Settings(Cancel), which closes the
// settings page's question rather than the page.
std::optional<Message> settings_escape_listener(const tk::Event& event, tk::EventStatus status);
// Escape (no modifier, not a repeat): PlaceReview(Cancel).
std::optional<Message> place_review_escape_listener(const tk::Event& event, tk::EventStatus status);
// The place review's answer keys: Enter, "o", "s", "p", "b", "z" and the
// digits 1 to 9, with Shift at most; repeats of a held key send nothing.
std::optional<Message> place_review_key_listener(const tk::Event& event, tk::EventStatus status);

// A release closes an open combo's list (ComboBlurred), and so does a plain
// Escape, whether or not a field took it (ComboDismiss).
std::optional<Message> combo_blur_listener(const tk::Event& event, tk::EventStatus status);
// Escape alone, pressed (not repeated).
bool is_plain_escape_press(const tk::Event& event);
// The window's resized event: WindowResized with the new size.
std::optional<Message> window_resize_filter(const tk::Event& event, tk::EventStatus status);
// A redraw's time stamp: MapAnimFrame.
Message frame_filter(tk::Instant redraw_at);

}  // namespace corvane::ui
