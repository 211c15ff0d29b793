#include "gui/settings/cards.hpp"

#include "gui/kit/swatch_colour.hpp"

#include <utility>

#include "gui/app/settings_msg.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Button settings_text_button(std::string label, tk::Padding padding, tk::ButtonStyleFn style) {
  return tk::button(sized_text(std::move(label), 13)).padding(padding).style(std::move(style));
}

}  // namespace

tk::Element settings_row(std::string label, std::optional<std::string> hint, tk::Element control, bool wrap_label) {
  tk::Column left;
  left.spacing(2).push(sized_text(std::move(label), 13));
  if (wrap_label) left.width(tk::fill());
  if (hint) left.push(sized_text(std::move(*hint), 12).style(muted_text_style));
  return tk::element(tk::row({tk::element(std::move(left)), std::move(control)}).spacing(12).align_y(tk::Alignment::Center));
}

tk::Element settings_action_button(std::string label, std::optional<Message> message) {
  tk::Button button = settings_text_button(std::move(label), tk::Padding(6, 12), pill_button_style);
  if (message) button.on_press(msg(std::move(*message)));
  return tk::element(std::move(button));
}

tk::Element settings_link_button(std::string label, std::string address) {
  return settings_action_button(std::move(label), Message{m::OpenUrl{std::move(address)}});
}

tk::Element settings_inline_confirmation(std::string question, std::optional<std::string> detail,
                                         std::string confirm_label) {
  tk::Row buttons = tk::row(
      {tk::element(settings_text_button(std::move(confirm_label), tk::Padding(3, 8), danger_pill_style)
                       .on_press(msg(settings_message(SettingsMsg::Confirm{})))),
       tk::element(settings_text_button(lookup_text("action.cancel"), tk::Padding(3, 8), pill_button_style)
                       .on_press(msg(settings_message(SettingsMsg::Cancel{}))))});
  buttons.spacing(8);
  // The question's text wraps within the card and the buttons go on beside
  // it while they fit, below it when the card is too narrow, so that Confirm
  // and Cancel always show whole.
  tk::Column text;
  text.spacing(2).push(sized_text(std::move(question), 13));
  if (detail) text.push(sized_text(std::move(*detail), 12).style(muted_text_style));
  return tk::element(tk::wrapping_row({tk::element(std::move(text)), tk::element(std::move(buttons))})
                         .spacing(12)
                         .line_spacing(8)
                         .align_y(tk::Alignment::Center));
}

tk::Element settings_plain_button_row(std::vector<ButtonItem> items) {
  tk::Row row;
  row.spacing(8);
  for (auto& [label, message] : items)
    row.push(tk::element(settings_text_button(std::move(label), tk::Padding(6, 12), pill_button_style)
                             .on_press(msg(std::move(message)))));
  return tk::element(std::move(row));
}

tk::Element settings_button_row(std::vector<ButtonItem> items) {
  tk::Row row;
  row.spacing(8);
  bool first = true;
  for (auto& [label, message] : items) {
    row.push(tk::element(settings_text_button(std::move(label), tk::Padding(6, 12),
                                              first ? tk::ButtonStyleFn(primary_pill_style)
                                                    : tk::ButtonStyleFn(pill_button_style))
                             .on_press(msg(std::move(message)))));
    first = false;
  }
  return tk::element(std::move(row));
}

tk::Element pick_button_column(std::vector<ButtonItem> items) {
  tk::Column column;
  column.spacing(2);
  for (auto& [label, message] : items)
    column.push(tk::element(tk::button(sized_text(std::move(label), 12))
                                .padding(tk::Padding(2, 6))
                                .style(ghost_button_style)
                                .on_press(msg(std::move(message)))));
  return tk::element(std::move(column));
}

std::optional<tk::Element> import_confirmation(const std::optional<NestedOverlay>& ask, bool replace,
                                               std::string_view importer_id) {
  if (!ask) return std::nullopt;
  const auto* import = std::get_if<ImportOverlay>(&*ask);
  if (!import || import->replace != replace || import->format != importer_id) return std::nullopt;
  return settings_inline_confirmation(lookup_text(replace ? "confirm.import_title" : "confirm.merge_import_title"),
                                      import->detail.empty() ? std::nullopt : std::optional(import->detail),
                                      lookup_text("confirm.yes"));
}

std::string import_hint(std::string_view hint_key, std::span<const std::string_view> extensions) {
  std::string exts;
  for (std::string_view ext : extensions) {
    if (!exts.empty()) exts += ", ";
    if (text::ascii_equal_ignoring_case(ext, "gedz"))
      exts += lookup_text("settings.import_ext_gedz");
    else
      exts += "." + std::string(ext);
  }
  return lookup_text(hint_key) + " " + lookup_text_with_args("settings.import_accepts", {{"exts", exts}});
}

std::string export_scope_label(ExportScope scope) {
  switch (scope) {
    case ExportScope::Descendants: return lookup_text("settings.export_descendants");
    case ExportScope::Ancestors: return lookup_text("settings.export_ancestors");
    default: return lookup_text("settings.export_all");
  }
}

tk::Element colour_swatch(Rgba colour) {
  const tk::Color fill{colour.r, colour.g, colour.b, colour.a};
  return tk::element(tk::container(tk::Space(tk::fixed(12), tk::fixed(12)))
                         .width(tk::fixed(12))
                         .height(tk::fixed(12))
                         .style([fill](const tk::Theme& theme) {
                           tk::ContainerStyle s;
                           s.background = swatch_colour(theme, fill);
                           s.border = {tk::Color::black.with_alpha(0.30f), 1, 2};
                           return s;
                         }));
}

std::optional<tk::Color> warning_text_style(const tk::Theme& theme) {
  return theme.is_dark() ? tk::Color::rgb8(0xE8, 0xB0, 0x5A) : tk::Color::rgb8(0xA8, 0x5F, 0x0C);
}

tk::Element settings_checkbox(std::string label, bool checked, std::function<Message(bool)> on_toggle) {
  return tk::element(tk::checkbox(std::move(label), checked)
                         .size(16)
                         .spacing(8)
                         .text_size(13)
                         .on_toggle([on_toggle = std::move(on_toggle)](bool on) { return msg(on_toggle(on)); }));
}

}  // namespace corvane::ui
