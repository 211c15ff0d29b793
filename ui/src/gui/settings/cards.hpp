#pragma once
// The pieces every settings card is built from: the labelled row, the
// buttons and button groups, the inline question, the colour swatch, and
// the texts of the import and export cards.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/style.hpp"
#include "gui/app/message.hpp"
#include "gui/app/status.hpp"
#include "gui/app/tree_options.hpp"
#include "tk/element.hpp"
#include "tk/theme.hpp"

namespace corvane::ui {

using ButtonItem = std::pair<std::string, Message>;

// Label (13) over an optional hint (12, muted), 2 apart, then the control; 12 apart, centred.
// `wrap_label`: the label and hint take the width the control leaves and
// wrap there, so that a long text never squeezes the control.
tk::Element settings_row(std::string label, std::optional<std::string> hint, tk::Element control,
                         bool wrap_label = false);
// A pill (padding 6/12); disabled without a message.
tk::Element settings_action_button(std::string label, std::optional<Message> message);
tk::Element settings_link_button(std::string label, std::string address);
// The question in place of a row: confirm (danger text) and Cancel, sending
// Settings Confirm and Cancel.
tk::Element settings_inline_confirmation(std::string question, std::optional<std::string> detail,
                                         std::string confirm_label);
// The first button primary, the rest plain pills; spacing 8.
tk::Element settings_button_row(std::vector<ButtonItem> items);
// Every button a plain pill; spacing 8.
tk::Element settings_plain_button_row(std::vector<ButtonItem> items);
// Plain text buttons (12), spacing 2.
tk::Element pick_button_column(std::vector<ButtonItem> items);
// The inline question of a pending import of `importer_id` in this mode; none otherwise.
std::optional<tk::Element> import_confirmation(const std::optional<NestedOverlay>& ask, bool replace,
                                               std::string_view importer_id);
// The hint text, a space, then "Accepts: .ged, .gedz (…)."
std::string import_hint(std::string_view hint_key, std::span<const std::string_view> extensions);
std::string export_scope_label(ExportScope scope);
// A 12 × 12 box of the colour, 1 px black border at 30 %, radius 2.
tk::Element colour_swatch(Rgba colour);
// The warning look of notes that say something went wrong (the too-big window).
std::optional<tk::Color> warning_text_style(const tk::Theme& theme);
// A settings checkbox: label 13, box 16, spacing 8.
tk::Element settings_checkbox(std::string label, bool checked, std::function<Message(bool)> on_toggle);

}  // namespace corvane::ui
