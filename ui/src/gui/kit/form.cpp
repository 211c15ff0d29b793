/*
 * Assembles form parts from toolkit builders, moving each argument into the widget that ends up
 * owning it. The smaller builders feed the larger ones: the hint functions turn a description into
 * an optional tooltip, the label row tops a labelled field, and the action bar becomes the footer
 * of the page frame. The combo field is the most involved part, since the open id decides whether
 * a dropdown is built, and its input, options and background send different messages. Nothing is
 * kept between calls, so a changed value shows only once the caller builds the element again.
 */
#include "gui/kit/form.hpp"

#include <utility>

#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The middle dot and blank that separate a label from its explanation.
constexpr std::string_view kSeparator = "\xC2\xB7 ";

// A ghost button whose label fills it, centred both ways.
tk::Button label_button(std::string label, tk::TextColorFn colour, Message message) {
  // Both the text and the button fill their width: the button takes its share of the row, and the
  // text has to span the button for its horizontal centring to have any effect.
  return tk::button(sized_text(std::move(label), 13)
                        .style(std::move(colour))
                        .width(tk::fill())
                        .align_x(tk::Alignment::Center)
                        .align_y(tk::Alignment::Center))
      .padding(tk::Padding(3, 8))
      .style(ghost_button_style)
      .width(tk::fill())
      .on_press(msg(std::move(message)));
}

}  // namespace

// Returns the input itself, not an Element, so that a caller can go on configuring it; combo_field
// takes a TextInput and may still replace its submit handler.
tk::TextInput padded_text_input(std::string placeholder, std::string value) {
  return tk::text_input(std::move(placeholder), std::move(value)).padding(tk::Padding(7, 12));
}

tk::Element info_hint_tooltip(std::string text) {
  tk::Element glyph = tk::element(sized_text("\xE2\x93\x98", 13).style(muted_text_style));
  tk::Element tip = tk::element(tk::container(sized_text(std::move(text), 12))
                                    .max_width(300)
                                    .padding(12)
                                    .style(popover_style));
  // The tip's container already draws the popover box and its padding, so the tooltip around it is
  // given no padding and a transparent style; otherwise a second box would show around the first.
  return tk::element(tk::tooltip(std::move(glyph), std::move(tip), tk::TooltipPosition::Bottom)
                         .padding(0.f)
                         .style(tk::style::transparent));
}

tk::Element field_label_row(std::string label, bool changed, std::optional<std::string> hint) {
  // The marker is pushed whether or not the field changed, so the row has two items without a hint
  // and three with one, and toggling `changed` alters only a text.
  std::vector<tk::Element> items;
  items.push_back(tk::element(sized_text(std::move(label), 13)));
  if (hint) items.push_back(info_hint_tooltip(std::move(*hint)));
  // Unchanged, an empty text of the same style keeps the row as high as a changed one.
  std::string marker = changed ? text::to_upper(lookup_text("form.changed")) : std::string();
  items.push_back(tk::element(sized_text(std::move(marker), 11)
                                  .font(tk::Font::named("Inter", tk::Weight::Semibold))
                                  .style(primary_text_style)));
  return tk::element(
      tk::wrapping_row(std::move(items)).spacing(4).line_spacing(2).align_y(tk::Alignment::Center));
}

tk::Element labelled_field(std::string label, bool changed, std::optional<std::string> hint, tk::Element widget) {
  return tk::element(tk::column({field_label_row(std::move(label), changed, std::move(hint)), std::move(widget)})
                         .spacing(2));
}

tk::Element label_above_input(std::string label, tk::TextInput input, tk::Length width) {
  // The width applies to the column, not to the input, which keeps whatever width the caller gave
  // it.
  return tk::element(tk::column({sized_text(std::move(label), 13), std::move(input)}).spacing(2).width(width));
}

// The search runs on the trimmed text and stops at the first separator, so "Name · given · family"
// yields "given · family". A separator needs its blank: "Name ·" has none left after trimming and
// gives nothing. The result is a copy, because the views point into the caller's text.
std::optional<std::string> explanation_after_separator(std::string_view text) {
  std::string_view trimmed = text::trim(text);
  std::size_t at = trimmed.find(kSeparator);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = text::trim(trimmed.substr(at + kSeparator.size()));
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

// An empty result lets the caller leave the glyph out altogether instead of showing one with a
// blank tooltip.
std::optional<tk::Element> hint_after_separator(std::string text) {
  std::optional<std::string> rest = explanation_after_separator(text);
  if (!rest) return std::nullopt;
  return info_hint_tooltip(std::move(*rest));
}

// Drops separators only at the front, and repeatedly: "· · note" becomes "note", while "Name ·
// note" stays whole. That is the difference from explanation_after_separator, which would cut the
// second one down to "note".
std::optional<std::string> plain_hint_text(std::string_view text) {
  std::string_view rest = text::trim(text);
  while (rest.starts_with(kSeparator)) rest = text::trim(rest.substr(kSeparator.size()));
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

std::optional<tk::Element> info_hint_of(std::string text) {
  std::optional<std::string> rest = plain_hint_text(text);
  if (!rest) return std::nullopt;
  return info_hint_tooltip(std::move(*rest));
}

// Options and actions are taken by value because their labels and messages are moved into the
// buttons. The result is a column of two children, the input and the dropdown, with the dropdown
// reduced to an empty space when there is nothing to show.
tk::Element combo_field(ComboId id, std::optional<ComboId> open, tk::TextInput input, std::vector<ComboOption> options,
                        std::vector<ComboAction> actions) {
  const bool is_open = open.has_value() && *open == id;
  // Enter picks the first highlighted option, open or not, over the caller's submit.
  for (const ComboOption& option : options) {
    if (option.highlighted) {
      // The message is copied here, not moved, since the same option may still become a row below
      // and needs its message there. With no highlighted option the submit handler set by the
      // caller stays in force.
      input.on_submit(msg(m::ComboPick{Box<Message>(option.message)}));
      break;
    }
  }
  // Only the input is wrapped, so a release on it asks for this field to open; the dropdown has
  // its own handler further down.
  tk::Element field = tk::element(tk::mouse_area(std::move(input)).on_release(msg(m::ComboOpen{id})));

  tk::Element dropdown;
  if (is_open && (!options.empty() || !actions.empty())) {
    // The line is drawn only between two groups; with options alone or actions alone it would
    // separate nothing.
    const bool divider = !options.empty() && !actions.empty();
    std::vector<tk::Element> rows;
    rows.reserve(options.size());
    for (ComboOption& option : options) {
      // Copied into a local so that the style function can capture it by value; the function is
      // kept by the button and outlives `options`.
      const bool highlighted = option.highlighted;
      rows.push_back(tk::element(
          tk::button(sized_text(std::move(option.label), 13))
              .width(tk::fill())
              .padding(tk::Padding(3, 8))
              .style([highlighted](const tk::Theme& theme, tk::Status status) {
                return combo_option_style(theme, status, highlighted);
              })
              .on_press(msg(m::ComboPick{Box<Message>(std::move(option.message))}))));
    }
    std::vector<tk::Element> parts;
    // Shrinking to the content and capping the height makes a short list take only the room it
    // needs and a long one scroll. The cap follows from the row's look: text of 13 × 1.3 = 16.9
    // plus 2 × 3 padding is 22.9, and six rows make 137.4. Changing the row's font size or padding
    // calls for a new cap.
    parts.push_back(tk::element(
        tk::container(tk::scrollable(tk::column(std::move(rows)).width(tk::fill())).height(tk::shrink()))
            .max_height(kComboOptionsMaxHeight)
            .width(tk::fill())));
    if (divider) parts.push_back(thin_divider());
    // The actions go below the scroll area, not into it, so they stay in view while the options
    // scroll.
    for (ComboAction& action : actions) {
      parts.push_back(tk::element(tk::button(sized_text(std::move(action.label), 12))
                                      .width(tk::fill())
                                      .padding(tk::Padding(3, 8))
                                      .style(link_button_style)
                                      .on_press(msg(std::move(action.message)))));
    }
    tk::Element card = tk::element(
        tk::container(tk::column(std::move(parts)).spacing(2).width(tk::fill())).padding(4).style(popover_style));
    // A release on the card's background or between its entries sends ComboOpen
    // again. A bare button does it: the toolkit's mouse area hands its content
    // a wrong layout on tree walks, and the scroll area inside would crash.
    // Tab passes it by for the options inside, each of which Enter or Space
    // picks; focused itself, the card took those keys and only reopened.
    dropdown = tk::element(tk::button(std::move(card))
                               .takes_focus(false)
                               .padding(0)
                               .width(tk::fill())
                               .style([](const tk::Theme& theme, tk::Status) {
                                 // Starts from a default button style and sets just the text
                                 // colour, in every status, so the card does not react to hovering
                                 // or pressing like a button.
                                 tk::ButtonStyle plain;
                                 plain.text_color = theme.palette().text;
                                 return plain;
                               })
                               .on_press(msg(m::ComboOpen{id})));
  } else {
    // Keeps the column at two children when closed; with the column's spacing of 0 this space adds
    // no height.
    dropdown = tk::element(tk::Space(tk::fixed(0), tk::fixed(0)));
  }
  return tk::element(tk::column({std::move(field), std::move(dropdown)}).spacing(0));
}

tk::Element filtered_combo_field(ComboId id, std::optional<ComboId> open, tk::TextInput input, std::string_view value,
                                 std::span<const std::string> choices, const std::function<Message(std::string)>& make) {
  std::vector<ComboOption> options;
  // Ranking is skipped while the field is closed. As no option is marked highlighted, Enter is
  // left to the submit handler that came with `input`.
  if (open && *open == id)
    for (const RankedMatch& match : rank_search_matches(value, choices))
      options.push_back(ComboOption{make(*match.label), *match.label, false});
  return combo_field(id, open, std::move(input), std::move(options), {});
}

tk::Button small_text_button(std::string label, Message message) {
  return tk::button(sized_text(std::move(label), 13))
      .padding(tk::Padding(3, 8))
      .style(tinted_pill_style)
      .on_press(msg(std::move(message)));
}

tk::Button close_x_button(Message message) {
  return tk::button(sized_text("\xC3\x97", 17).style(danger_text_style))
      .padding(tk::Padding(2, 6))
      .style(ghost_button_style)
      .on_press(msg(std::move(message)));
}

// Both buttons fill, so they share the row; the first is muted and the second has the primary
// colour, which makes the order of the arguments matter.
tk::Element action_button_pair(std::string first_label, Message first, std::string second_label, Message second) {
  return tk::element(tk::row({label_button(std::move(first_label), muted_text_style, std::move(first)),
                              label_button(std::move(second_label), primary_text_style, std::move(second))})
                         .spacing(4)
                         .align_y(tk::Alignment::Center));
}

// The 20-pixel space on top is part of the element, so callers get the distance from the preceding
// controls without adding their own.
tk::Element spaced_danger_button(std::string label, Message message) {
  return tk::element(tk::column({tk::Space(tk::shrink(), tk::fixed(20)),
                                 tk::button(sized_text(std::move(label), 12))
                                     .padding(tk::Padding(3, 8))
                                     .style(danger_pill_style)
                                     .on_press(msg(std::move(message)))})
                         .spacing(0));
}

tk::Element thin_divider() {
  return tk::element(
      tk::container(tk::Space(tk::fill(), tk::fixed(1))).width(tk::fill()).style(divider_style));
}

tk::Element panel_header_with_close(std::vector<tk::Element> children, Message close) {
  // Appended last, so the button stands at the end of the row after whatever the caller passed.
  children.push_back(tk::element(close_x_button(std::move(close))));
  return tk::element(tk::row(std::move(children)).spacing(4).align_y(tk::Alignment::End));
}

tk::Element form_action_bar(std::string cancel_label, Message cancel, std::string save_label,
                            std::optional<Message> save, std::uint64_t change_count, std::optional<std::string> note) {
  tk::Button cancel_button = tk::button(sized_text(std::move(cancel_label), 13))
                                 .padding(tk::Padding(6, 12))
                                 .style(pill_button_style)
                                 .on_press(msg(std::move(cancel)));
  // No save message: the button is drawn disabled and sends nothing.
  std::optional<tk::Message> on_save;
  // Stays empty without a save message, and on_press_maybe then leaves the button without a
  // handler.
  if (save) on_save = msg(std::move(*save));
  tk::Button save_button =
      tk::button(sized_text(std::move(save_label), 13).width(tk::fill()).align_x(tk::Alignment::Center))
          .padding(tk::Padding(6, 12))
          .style(primary_pill_style)
          .width(tk::fill())
          .on_press_maybe(std::move(on_save));
  std::vector<tk::Element> buttons;
  buttons.push_back(tk::element(std::move(cancel_button)));
  buttons.push_back(tk::element(std::move(save_button)));
  // A count of zero adds no text at all, so the filling save button gets that room too.
  if (change_count > 0) {
    buttons.push_back(
        tk::element(sized_text(lookup_plural_text("form.changes", change_count), 11).style(muted_text_style)));
  }
  std::vector<tk::Element> footer;
  footer.push_back(thin_divider());
  // The note stands between the divider and the buttons, in the danger colour.
  if (note) footer.push_back(tk::element(sized_text(std::move(*note), 11).style(danger_text_style)));
  footer.push_back(tk::element(tk::row(std::move(buttons)).spacing(8)));
  return tk::element(tk::column(std::move(footer)).spacing(8));
}

tk::Element panel_page_frame(std::string title, std::vector<tk::Element> body, FormActions actions) {
  std::vector<tk::Element> items;
  items.reserve(body.size() + 1);
  items.push_back(tk::element(sized_text(std::move(title), 24)));
  for (tk::Element& element : body) items.push_back(std::move(element));
  tk::Element scroll =
      tk::element(tk::scrollable(tk::column(std::move(items)).spacing(8).padding(20)).height(tk::shrink()));
  // Padded by 20 at the sides only, to line up with the body's padding of 20; the column's spacing
  // of 8 provides the distance above.
  tk::Element footer = tk::element(
      tk::container(form_action_bar(std::move(actions.cancel_label), std::move(actions.cancel),
                                    std::move(actions.save_label), std::move(actions.save), actions.change_count,
                                    std::move(actions.note)))
          .padding(tk::Padding(0, 20)));
  // The footer is measured first and the body scrolls in what it leaves, so
  // Save and Cancel stay in view however long the form grows.
  return tk::element(tk::column({std::move(scroll), std::move(footer)}).spacing(8).yielding(0));
}

}  // namespace corvane::ui
