#pragma once
// The form kit: small builders that every panel, dialog and form uses, so
// that all of them look and behave alike. Each is a pure function of its
// arguments: no state, no App; the controls carry the messages passed in,
// plus the kit's own ComboOpen and ComboPick.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/message.hpp"
#include "tk/button.hpp"
#include "tk/element.hpp"
#include "tk/text_input.hpp"

namespace corvane::ui {

// One option of a combo field; the first highlighted one is what Enter picks.
struct ComboOption {
  Message message;
  std::string label;
  bool highlighted = false;
};

// An entry under the options (such as "create new"); sends its message unwrapped.
struct ComboAction {
  std::string label;
  Message message;
};

// The footer of an editing side panel. No save message: save is disabled.
struct FormActions {
  std::string cancel_label;
  Message cancel;
  std::string save_label;
  std::optional<Message> save;
  std::uint64_t change_count = 0;
  std::optional<std::string> note;
};

// Text inputs and labels.
tk::TextInput padded_text_input(std::string placeholder, std::string value);
tk::Element labelled_field(std::string label, bool changed, std::optional<std::string> hint, tk::Element widget);
tk::Element label_above_input(std::string label, tk::TextInput input, tk::Length width);
// The label row above a field: label, the hint's glyph when given, and the
// upper-case "changed" marker, or an empty text of its style keeping the height.
tk::Element field_label_row(std::string label, bool changed, std::optional<std::string> hint);
// A muted "ⓘ" whose tooltip below it holds `text`.
tk::Element info_hint_tooltip(std::string text);

// Two hint rules. For descriptions written "label · explanation": the
// explanation after the first "· ", else nothing.
std::optional<std::string> explanation_after_separator(std::string_view text);
std::optional<tk::Element> hint_after_separator(std::string text);
// For plain hints: trimmed, leading "· " markers dropped, trimmed again;
// nothing when nothing is left.
std::optional<std::string> plain_hint_text(std::string_view text);
std::optional<tk::Element> info_hint_of(std::string text);

// The combo field: the input, and below it (pushing what follows down)
// the dropdown while `open` names this field and there is anything to show.
tk::Element combo_field(ComboId id, std::optional<ComboId> open, tk::TextInput input, std::vector<ComboOption> options,
                        std::vector<ComboAction> actions);
// A combo field over a fixed list: while `open` names it, the `choices`
// that rank_search_matches keeps for `value`, in its order, each option
// sending `make(choice)`; no options otherwise.
tk::Element filtered_combo_field(ComboId id, std::optional<ComboId> open, tk::TextInput input, std::string_view value,
                                 std::span<const std::string> choices, const std::function<Message(std::string)>& make);
// The options block's maximum height: six rows of 13-point text with 3/8 padding.
inline constexpr float kComboOptionsMaxHeight = 137.4f;

// Buttons.
tk::Button small_text_button(std::string label, Message message);
tk::Button close_x_button(Message message);
tk::Element action_button_pair(std::string first_label, Message first, std::string second_label, Message second);
tk::Element spaced_danger_button(std::string label, Message message);

// Separators and frames.
tk::Element thin_divider();
tk::Element panel_header_with_close(std::vector<tk::Element> children, Message close);
tk::Element form_action_bar(std::string cancel_label, Message cancel, std::string save_label,
                            std::optional<Message> save, std::uint64_t change_count, std::optional<std::string> note);
tk::Element panel_page_frame(std::string title, std::vector<tk::Element> body, FormActions actions);

}  // namespace corvane::ui
