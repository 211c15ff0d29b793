/*
 * Builds the General section from the App's state and the settings snapshot: an appearance card, a
 * language card and, if the program has a download page, an updates card. Choices are sent as
 * messages and nothing is stored here. Lists are shown by index, and their callbacks turn the
 * index back into a code through the same table, so a table's order is part of how it works. The
 * two public helpers settle what a field or box shows when the stored value is absent or of
 * another type.
 */
#include "gui/settings/general.hpp"

#include <array>
#include <string>
#include <utility>

#include "app_identity.hpp"
#include "capture/index_record_url.hpp"
#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/settings/cards.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "net/update_check.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The code is matched against current_language() and sent when chosen. The name is shown as it
// stands, in its own language, so that readers can find theirs whatever language the program is
// set to.
struct GeneralLanguage {
  const char* code;
  const char* name;
};
// English stands first on purpose of the fallback: language_card starts from index 0 and keeps it
// when the current language matches no entry.
constexpr std::array<GeneralLanguage, 5> kGeneralLanguages{
    {{"en", "English"}, {"pl", "Polski"}, {"de", "Deutsch"}, {"fr", "Français"}, {"es", "Español"}}};

// Sets the order of the colour fields. The array's size comes from kEventColorGroupCount, so
// raising that count without adding a group here still compiles and leaves a zero-valued slot at
// the end.
constexpr std::array<EventColorGroup, kEventColorGroupCount> kGeneralColourGroups{
    EventColorGroup::Birth, EventColorGroup::Death, EventColorGroup::Marriage, EventColorGroup::Migration,
    EventColorGroup::Other};

tk::Element appearance_card(const App& app) {
  // With no choice made, the System chip is the one lit.
  const corvane::ThemeChoice theme = app.theme_choice.value_or(corvane::ThemeChoice::System);
  struct Chip {
    const char* key;
    corvane::ThemeChoice value;
  };
  tk::Row chips;
  chips.spacing(4);
  // The theme passes into the message by its number, so the type the message takes must number
  // system, light and dark the same way as corvane::ThemeChoice.
  for (const Chip chip : {Chip{"theme.system", corvane::ThemeChoice::System}, Chip{"theme.light", corvane::ThemeChoice::Light},
                          Chip{"theme.dark", corvane::ThemeChoice::Dark}})
    chips.push(tk::element(chip_button(lookup_text(chip.key), theme == chip.value ? 1 : 0,
                                       m::SetTheme{static_cast<ThemeChoice>(static_cast<std::uint8_t>(chip.value))})));

  std::vector<tk::Element> items;
  for (EventColorGroup group : kGeneralColourGroups) {
    // An owned string, because the callback keeps its own copy after the loop has moved on. The
    // same word names the group in the message and completes the "style." text key.
    const std::string key(event_color_group_word(group));
    // The swatch shows the colour in force, while the field shows the text as typed; the two can
    // differ while an entry such as "#a0" is unfinished.
    const Rgba current = event_group_color(group);
    tk::TextInput input = padded_text_input("#rrggbb", event_colour_field_text(app.event_color_inputs, group));
    input.size(12).width(tk::fixed(86)).on_input([key](std::string text) { return msg(m::SetEventColor{key, std::move(text)}); });
    items.push_back(tk::element(tk::row({colour_swatch(current), sized_text(lookup_text("style." + key), 12),
                                         tk::element(std::move(input))})
                                    .spacing(6)
                                    .align_y(tk::Alignment::Center)));
  }
  tk::Element colours = tk::element(tk::column({sized_text(lookup_text("settings.style"), 13),
                                                tk::element(tk::wrapping_row(std::move(items)).spacing(12).line_spacing(12))})
                                        .spacing(6));
  return icon_titled_card(
      "sun", lookup_text("settings.theme"), std::nullopt,
      {settings_row(lookup_text("settings.theme_row"), std::nullopt, tk::element(std::move(chips))), std::move(colours),
       tk::element(sized_text(lookup_text("settings.style_note"), 12).style(muted_text_style))});
}

tk::Element language_card(const OverlayContext& context) {
  const std::string language = current_language();
  std::size_t selected = 0;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kGeneralLanguages.size(); ++i) {
    names.emplace_back(kGeneralLanguages[i].name);
    if (language == kGeneralLanguages[i].code) selected = i;
  }
  tk::Element languages = tk::element(tk::pick_list(std::move(names), selected, [](std::size_t i) {
                                        return msg(m::SetLanguage{kGeneralLanguages[i].code});
                                      }).padding(tk::Padding(5, 10)).text_size(13));

  // 0 lights the surname chip and 1 the maiden name chip; another value would light neither.
  const std::uint8_t order = name_order();
  tk::Row surnames = tk::row({tk::element(chip_button(lookup_text("names.surname"), order == 0 ? 1 : 0,
                                                      m::SetNameDisplay{NameDisplay::Surname})),
                              tk::element(chip_button(lookup_text("names.maiden"), order == 1 ? 1 : 0,
                                                      m::SetNameDisplay{NameDisplay::Maiden}))});
  surnames.spacing(4);

  // The region list: the default first, then the 21 regions; the stored code selects.
  std::vector<std::string> regions{lookup_text("settings.geneteka_default")};
  // Stays at 0, the default entry, when nothing is stored, when the value is not a string, or when
  // its code is not in the table. The default shifts the regions by one, so a match at table index
  // 4 selects list entry 5.
  std::size_t region = 0;
  const auto stored = context.config->app.find("geneteka_voivodeship");
  for (std::size_t i = 0; i < VOIVODESHIPS.size(); ++i) {
    regions.emplace_back(VOIVODESHIPS[i].name);
    if (stored != context.config->app.end() && stored->second.is_string() &&
        stored->second.as_string() == VOIVODESHIPS[i].code)
      region = i + 1;
  }
  tk::Element region_list = tk::element(tk::pick_list(std::move(regions), region, [](std::size_t i) {
                                          // Undoes the shift: entry 0 sends no region, and entry 5
                                          // sends the code at table index 4. The test for 0 must
                                          // come first, or i - 1 would wrap round to a huge index.
                                          if (i == 0) return msg(m::SetGenetekaVoivodeship{std::nullopt});
                                          return msg(m::SetGenetekaVoivodeship{std::string(VOIVODESHIPS[i - 1].code)});
                                        }).padding(tk::Padding(5, 10)).text_size(13));

  return icon_titled_card(
      "people", lookup_text("settings.card_language"), std::nullopt,
      {settings_row(lookup_text("lang.label"), std::nullopt, std::move(languages)),
       settings_row(lookup_text("settings.name_display"), std::nullopt, tk::element(std::move(surnames))),
       settings_row(lookup_text("settings.geneteka_region"), std::nullopt, std::move(region_list)),
       settings_checkbox(lookup_text("settings.church_feasts"), church_feasts_checked(*context.config),
                         [](bool on) { return Message{m::ToggleChurchFeasts{on}}; })});
}

// Empty when the program names no download page, which drops the whole card and not just its
// button.
std::optional<tk::Element> updates_card(const AppConfig& config) {
  const AppIdentity& identity = app_identity();
  if (!identity.download_page_path) return std::nullopt;
  const bool checking = config.update_check.value_or(true);
  std::vector<tk::Element> children{settings_checkbox(lookup_text("update.check_label"), checking,
                                                      [](bool on) { return Message{m::ToggleUpdateCheck{on}}; })};
  // All three must hold: checking is on, a latest version is recorded, and it is newer than the
  // running one. The comparison matters because a recorded version can be one the program has
  // already reached.
  if (checking && config.update_latest && version_is_newer(*config.update_latest, identity.version)) {
    // Without a site address there is nowhere to download from: the row says so without a button.
    std::optional<std::string> address = site_page_url(*identity.download_page_path);
    // settings_row needs a control in every case, so an empty space of no size fills the place of
    // the button.
    tk::Element control = address ? tk::element(tk::button(sized_text(lookup_text("update.download"), 13))
                                                    .padding(tk::Padding(6, 12))
                                                    .style(pill_button_style)
                                                    .on_press(msg(m::OpenUrl{std::move(*address)})))
                                  : tk::element(tk::Space(tk::fixed(0), tk::fixed(0)));
    children.push_back(settings_row(lookup_text_with_args("update.available", {{"version", *config.update_latest}}),
                                    std::nullopt, std::move(control)));
  }
  return icon_titled_card("history", lookup_text("settings.card_updates"), std::nullopt, std::move(children));
}

}  // namespace

// Typed text wins even when it is empty or not yet a colour. Otherwise a cleared field would fill
// itself with the current colour again, and "#1" could not grow into a full value.
std::string event_colour_field_text(const std::map<std::string, std::string>& typed, EventColorGroup group) {
  const auto it = typed.find(std::string(event_color_group_word(group)));
  return it != typed.end() ? it->second : hex_color_text(event_group_color(group));
}

// The order of the tests matters: the entry must exist before its type is read, and be a boolean
// before as_bool is called. A stored text "false" is not a boolean and so leaves the box ticked.
bool church_feasts_checked(const AppConfig& config) {
  const auto it = config.app.find("show_church_feasts");
  return it == config.app.end() || !it->second.is_bool() || it->second.as_bool();
}

// Both app and config must be set, as they are dereferenced at once; no vault needs to be open.
std::vector<tk::Element> general_section_cards(const OverlayContext& context) {
  std::vector<tk::Element> cards{appearance_card(*context.app), language_card(context)};
  if (auto updates = updates_card(*context.config)) cards.push_back(std::move(*updates));
  return cards;
}

}  // namespace corvane::ui
