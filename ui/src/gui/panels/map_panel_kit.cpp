/*
 * Turns plain values and message factories into the elements the map panel's tabs are composed
 * from. Nothing is kept between calls: an input shows the string it is given, and an edit leaves
 * as a message whose handler has to bring the new text back on the next build. An optional message
 * or callback doubles as the enabled switch, since a control without one gets no handler.
 * Suggestion fields run from filter_combo_field through filter_suggestions to combo_field, with
 * one factory serving typing, picking and clearing.
 */
#include "gui/panels/map_panel_kit.hpp"

#include <utility>

#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

tk::Element map_panel_clear_x(Message message) {
  return tk::element(tk::button(sized_text("×", 12))
                         .padding(tk::Padding(2, 6))
                         .style(pill_button_style)
                         .on_press(msg(std::move(message))));
}


tk::Text map_panel_text(std::string content, float size) {
  tk::Text t = sized_text(std::move(content), size);
  t.line_height(tk::LineHeight::factor(1.3f));
  return t;
}

tk::Element map_panel_muted(std::string content) {
  tk::Text t = map_panel_text(std::move(content), 13);
  t.style(muted_text_style);
  return tk::element(std::move(t));
}

tk::Element map_panel_column(std::vector<tk::Element> children, float spacing) {
  return tk::element(tk::column(std::move(children)).spacing(spacing).width(tk::fill()));
}

// A selected pill ignores status, so it looks the same hovered, pressed or idle. The others keep
// the shared pill look, which does follow status.
tk::ButtonStyle tab_pill_style(const tk::Theme& theme, tk::Status status, bool selected) {
  if (!selected) return pill_button_style(theme, status);
  tk::ButtonStyle s;
  s.background = theme.extended().primary.base.color;
  s.text_color = theme.extended().primary.base.text;
  s.border = {tk::Color::transparent, 0, 999};
  return s;
}

// Being inactive changes just the text colour; background and border still come from
// pill_button_style and react to status.
tk::ButtonStyle muted_pill_style(const tk::Theme& theme, tk::Status status, bool active) {
  tk::ButtonStyle s = pill_button_style(theme, status);
  if (!active) s.text_color = theme.is_dark() ? tk::Color::rgb8(131, 118, 101) : tk::Color::rgb8(167, 154, 135);
  return s;
}

tk::ContainerStyle tab_strip_style(const tk::Theme& theme) {
  tk::ContainerStyle s;
  s.background = theme.is_dark() ? tk::Color::rgb8(46, 42, 37) : tk::Color::rgb8(239, 231, 216);
  s.border = {tk::Color::transparent, 0, 10};
  return s;
}

// The message alone decides whether the pill can be pressed. A selected pill that has one can be
// pressed again, unlike the current value in number_choice_row.
tk::Element option_pill(std::string text, bool selected, std::optional<Message> message) {
  tk::Button b = tk::button(map_panel_text(std::move(text), 13))
                     .padding(tk::Padding(3, 8))
                     .style([selected](const tk::Theme& t, tk::Status s) {
                       return selectable_pill_style(t, s, selected ? 1 : 0);
                     });
  if (message) b.on_press(msg(std::move(*message)));
  return tk::element(std::move(b));
}

tk::Element pill_row(std::vector<tk::Element> pills) {
  return tk::element(tk::wrapping_row(std::move(pills)).spacing(4));
}

tk::Element labelled_checkbox(bool selected, std::string_view key, std::optional<std::function<Message(bool)>> toggle) {
  tk::Checkbox c = tk::checkbox(lookup_text(key), selected).size(16).spacing(8);
  if (toggle) c.on_toggle([toggle = std::move(*toggle)](bool on) { return msg(toggle(on)); });
  // A box that cannot be used says so by its label too, as a disabled pill does.
  else
    c.style([](const tk::Theme& t, tk::Status st, bool checked) {
      // Starts from the stock style so that the box keeps its normal look for each status, and
      // replaces just the label colour.
      tk::CheckboxStyle s = tk::style::checkbox(t, st, checked);
      s.text_color = kit_colors(t).faint;
      return s;
    });
  return tk::element(std::move(c));
}

// A current value above 3 matches no button, so all four stay unselected and pressable.
tk::Element number_choice_row(std::uint8_t current, std::function<Message(std::uint8_t)> choose) {
  std::vector<tk::Element> buttons;
  for (std::uint8_t n = 0; n <= 3; ++n) {
    const bool selected = n == current;
    // Adding n to '0' yields one digit character, for example n = 2 gives "2". This works for
    // single digits, so a bound above 9 would need real number formatting.
    tk::Button b = tk::button(map_panel_text(std::string(1, static_cast<char>('0' + n)), 13))
                       .padding(tk::Padding(3, 8))
                       .style([selected](const tk::Theme& t, tk::Status s) { return tab_pill_style(t, s, selected); });
    // choose runs here, while the row is built, once for each value that is not current; the press
    // then sends the finished message.
    if (!selected) b.on_press(msg(choose(n)));
    buttons.push_back(tk::element(std::move(b)));
  }
  return tk::element(tk::row(std::move(buttons)).spacing(4));
}

tk::Element panel_section_with_child(std::string_view icon, std::string title, tk::Element child) {
  std::vector<tk::Element> children;
  children.push_back(std::move(child));
  return icon_titled_card(icon, std::move(title), std::nullopt, std::move(children));
}

// Candidates are ranked only while this very combo is the open one; otherwise the field gets an
// empty option list. A picked option sends make(label), the same kind of message as typing that
// label in full.
tk::Element filter_suggestions(std::optional<ComboId> open, ComboId id, tk::TextInput input, const std::string& typed,
                               std::span<const std::string> candidates, const std::function<Message(std::string)>& make) {
  std::vector<ComboOption> options;
  if (open && *open == id)
    for (const RankedMatch& match : rank_search_matches(typed, candidates))
      options.push_back(ComboOption{make(*match.label), *match.label, false});
  return combo_field(id, open, std::move(input), std::move(options), {});
}

tk::Element filter_combo_field(std::optional<ComboId> open, ComboId id, std::string placeholder, const std::string& value,
                               std::span<const std::string> candidates, std::function<Message(std::string)> make) {
  tk::TextInput input = padded_text_input(std::move(placeholder), value);
  // make is copied into the handler, not moved, because the suggestions and the clear button below
  // still call it.
  input.size(13).on_input([make](std::string text) { return msg(make(std::move(text))); });
  std::vector<tk::Element> row;
  row.push_back(filter_suggestions(open, id, std::move(input), value, candidates, make));
  // An empty field has nothing to clear, so the button is left out. Otherwise it sends make(""),
  // exactly what deleting the text by hand would send.
  if (!value.empty()) row.push_back(map_panel_clear_x(make(std::string())));
  return tk::element(tk::row(std::move(row)).spacing(4).width(tk::fill()));
}

// No number is parsed or checked here. The text goes out as typed, so a half-finished or invalid
// entry such as "12a" reaches the message's handler unchanged.
tk::Element number_text_input(std::string text, std::function<Message(std::string)> make) {
  tk::TextInput input = padded_text_input("", std::move(text));
  input.size(13).on_input([make = std::move(make)](std::string t) { return msg(make(std::move(t))); });
  return tk::element(std::move(input));
}

tk::Element labelled_text_input(std::string_view label_key, std::string_view placeholder_key, std::string text, bool enabled,
                                std::function<Message(std::string)> make) {
  tk::TextInput input = padded_text_input(lookup_text(placeholder_key), std::move(text));
  input.size(13);
  // When disabled, the input still shows its text but has no edit handler; make is then unused.
  if (enabled) input.on_input([make = std::move(make)](std::string t) { return msg(make(std::move(t))); });
  tk::Text label = sized_text(lookup_text(label_key), 13);
  label.style(muted_text_style);
  return tk::element(tk::column({tk::element(std::move(label)), tk::element(std::move(input))}).spacing(2));
}

// Appends to out without clearing it, so a caller can put other pills before or after. The
// messages are copied because the entries are read-only.
void option_pills_from_list(std::vector<tk::Element>& out, std::span<const PillEntry> entries) {
  for (const PillEntry& e : entries) out.push_back(option_pill(lookup_text(e.key), e.selected, e.message));
}

// The label is the first item of the same wrapping row as its pills, so on a narrow panel they
// wrap together as one flow.
tk::Element option_group(std::string label, std::vector<tk::Element> pills) {
  std::vector<tk::Element> items;
  items.push_back(map_panel_muted(std::move(label)));
  for (tk::Element& p : pills) items.push_back(std::move(p));
  return tk::element(tk::wrapping_row(std::move(items)).spacing(4).align_y(tk::Alignment::Center));
}

}  // namespace corvane::ui
