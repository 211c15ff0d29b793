/*
 * Builds the Map and places section: map settings, place data, relief, coordinates and the
 * presence rule. What belongs to the open vault is first gathered into PlacesSectionInputs, while
 * download progress and typed text come from the App and the country from the settings snapshot.
 * The product profile then decides whether the place data and relief cards and the search language
 * appear. Buttons, lists and fields send messages, and the cards show the outcome when they are
 * next built.
 */
#include "gui/settings/places.hpp"

#include <array>
#include <optional>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/app/workspace.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "gui/settings/cards.hpp"
#include "gui/views/map/relief.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/snapshot.hpp"
#include "text.hpp"
#include "tk/pick_list.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The callback in map_card sends the code at the chosen index, so the list must be shown in this
// order. The first entry also stands for a blank setting.
constexpr std::array<const char*, 12> kPlaceSearchLanguages = {"pl", "en", "de", "fr", "es", "it",
                                                              "pt", "ru", "uk", "cs", "lt", "hu"};
// Labels are made in this order and the chosen index is looked up here again, so one table serves
// both directions.
constexpr std::array<PresenceMode, 4> kPresenceModes = {PresenceMode::All, PresenceMode::BirthRequired,
                                                        PresenceMode::DeathRequired, PresenceMode::BothRequired};

// What the section reads of the App's places, none of it while no vault is open.
struct PlacesSectionInputs {
  // Blank when no language was chosen or no vault is open; map_card shows both as the first
  // language.
  std::string geocode_language;
  // The number of places in the installed pack. Empty means no pack, which is different from a
  // pack with 0 places.
  std::optional<std::uint64_t> place_pack_places;
  bool relief_installed = false;
  // True when some places were located automatically; only then is there anything to recheck.
  bool has_self_matched_coords = false;
};

// Without an open vault the defaults remain, so the cards show place data and relief as missing
// and offer no recheck.
PlacesSectionInputs places_section_inputs(const App& app) {
  PlacesSectionInputs in;
  if (const VaultWorkspace* ws = app.workspace()) {
    in.geocode_language = ws->places_panel.editor.geocode_lang;
    // Only the summary's first part, the count, is taken; it picks the plural form in the card's
    // text.
    if (ws->place_state.place_pack_summary) in.place_pack_places = ws->place_state.place_pack_summary->first;
    in.relief_installed = ws->place_state.relief_installed;
    in.has_self_matched_coords = ws->place_state.auto_located_places_present;
  }
  return in;
}

// The options must be in the same order as the table on_select reads, since it receives nothing
// but an index. An empty `selected` leaves the list with no entry chosen.
tk::Element section_pick_list_row(std::string label, std::vector<std::string> options,
                                  std::optional<std::size_t> selected, tk::OnIndex on_select) {
  tk::PickList list = tk::pick_list(std::move(options), selected, std::move(on_select));
  list.padding(tk::Padding(5, 10)).text_size(13).style(form_pick_list_style).menu_style(form_menu_style);
  return settings_row(std::move(label), std::nullopt, tk::element(std::move(list)));
}

tk::Element places_hint_text(std::string text) {
  return tk::element(sized_text(std::move(text), 12).style(muted_text_style));
}

tk::Element map_card(const OverlayContext& context, const PlacesSectionInputs& in, bool online) {
  // An absent country gives an empty field, in which the placeholder about automatic choice can
  // show.
  tk::TextInput country = padded_text_input(lookup_text("settings.map_country_auto"),
                                            context.config->map_country.value_or(std::string()));
  country.size(13).width(tk::fixed(220)).on_input([](std::string typed) { return msg(m::SetMapCountry{std::move(typed)}); });
  std::vector<tk::Element> children{
      settings_row(lookup_text("settings.map_country"), std::nullopt, tk::element(std::move(country)))};
  if (online) {
    std::vector<std::string> codes(kPlaceSearchLanguages.begin(), kPlaceSearchLanguages.end());
    // A blank setting searches in Polish (the geocoder's default, first here): shown chosen.
    std::optional<std::size_t> selected;
    // A blank setting is compared as "pl" and selects index 0; "de" selects 2. A code outside the
    // table, such as "sv", matches nothing and leaves the list without a choice. This loop has to
    // run before the codes are moved into the list below.
    for (std::size_t i = 0; i < codes.size(); ++i)
      if (codes[i] == (text::is_blank(in.geocode_language) ? std::string(kPlaceSearchLanguages[0]) : in.geocode_language))
        selected = i;
    children.push_back(section_pick_list_row(lookup_text("settings.geocode_lang"), std::move(codes), selected,
                                             [](std::size_t i) {
                                               // Reads the constant table, not `codes`, which has
                                               // been moved away by the time a choice is made.
                                               return msg(m::MapGeocodeLang{std::string(kPlaceSearchLanguages[i])});
                                             }));
  }
  return icon_titled_card("map", lookup_text("settings.card_map"), std::nullopt, std::move(children));
}

// Three states share one row. An installed pack shows its count and a remove button, and is tested
// first, so it wins even while a download runs. Without a pack the row offers the download, or
// during one a button without a message, which is disabled and so cannot start a second download.
tk::Element place_data_card(const App& app, const PlacesSectionInputs& in) {
  tk::Element row =
      in.place_pack_places
          ? settings_row(lookup_plural_text("map.place_data_have", *in.place_pack_places), std::nullopt,
                         settings_action_button(lookup_text("map.place_data_remove"), Message{m::MapRemovePlaceData{}}))
          : settings_row(lookup_text("settings.place_data_missing"),
                         lookup_text_with_args("map.place_data_note", {{"size", "200"}}),
                         app.place_data_downloading
                             ? settings_action_button(lookup_text("map.place_data_busy"), std::nullopt)
                             : settings_action_button(lookup_text("settings.place_data_download"),
                                                      Message{m::MapInstallPlaceData{}}),
                         true);
  return icon_titled_card("places", lookup_text("settings.card_place_data"), std::nullopt, {std::move(row)});
}

// Follows the same states as the place data card, except that installed relief is a plain note
// with no button to remove it.
tk::Element relief_card(const App& app, const PlacesSectionInputs& in) {
  tk::Element child = in.relief_installed
                          ? places_hint_text(lookup_text("settings.relief_have"))
                          : settings_row(lookup_text("settings.relief_missing"), std::nullopt,
                                         app.relief_downloading
                                             ? settings_action_button(lookup_text("map.look_relief_busy"), std::nullopt)
                                             : settings_action_button(relief_download_label(),
                                                                      Message{m::MapInstallRelief{}}),
                                         true);
  return icon_titled_card("map", lookup_text("settings.card_relief"), std::nullopt, {std::move(child)});
}

// Takes no account of the product profile: backups, place lists and clearing are offered in both
// cases, and the recheck row depends on the vault alone.
tk::Element coordinates_card(const PlacesSectionInputs& in) {
  std::vector<tk::Element> children;
  children.push_back(settings_row(lookup_text("settings.coords_backup"), std::nullopt,
                                  settings_plain_button_row({{lookup_text("map.save_backup"), m::MapSaveCoords{}},
                                                             {lookup_text("map.restore"), m::MapRestoreCoords{}}})));
  children.push_back(settings_row(lookup_text("settings.places_list"), std::nullopt,
                                  settings_plain_button_row({{lookup_text("map.export_places"), m::MapExportPlaces{}},
                                                             {lookup_text("map.import_places"), m::MapImportPlaces{}}})));
  if (in.has_self_matched_coords)
    children.push_back(settings_row(lookup_text("map.recheck_matched"), lookup_text("map.recheck_note"),
                                    settings_action_button(lookup_text("settings.recheck_run"),
                                                           Message{m::MapRecheckMatched{}}),
                                    true));
  children.push_back(tk::element(tk::button(sized_text(lookup_text("map.clear_all"), 13)).on_press(msg(m::MapClearAdded{}))));
  return icon_titled_card("map_editor", lookup_text("settings.card_coords"), std::nullopt, std::move(children));
}

tk::Element presence_card(const App& app) {
  // The mode comes from the shared presence settings, not from the App. It is converted by number,
  // so both enums must number their modes alike.
  const PresenceMode mode = static_cast<PresenceMode>(static_cast<std::uint8_t>(presence_settings().mode));
  tk::TextInput span = padded_text_input(std::string(), app.presence_span_input);
  span.size(13).width(tk::fixed(56));
  // With both dates required nothing is filled in, so the span is not asked.
  if (mode != PresenceMode::BothRequired)
    span.on_input([](std::string typed) { return msg(m::SetPresenceSpan{std::move(typed)}); });
  std::vector<std::string> labels;
  std::optional<std::size_t> selected;
  for (std::size_t i = 0; i < kPresenceModes.size(); ++i) {
    labels.push_back(presence_mode_label(kPresenceModes[i]));
    // The index is found by comparing values, so the table need not follow the enum's numbering.
    if (kPresenceModes[i] == mode) selected = i;
  }
  std::vector<tk::Element> children;
  children.push_back(settings_row(lookup_text("settings.presence_span"), std::nullopt, tk::element(std::move(span))));
  children.push_back(section_pick_list_row(lookup_text("settings.presence_who"), std::move(labels), selected,
                                           [](std::size_t i) { return msg(m::SetPresenceMode{kPresenceModes[i]}); }));
  children.push_back(places_hint_text(lookup_text("settings.presence_hint")));
  return icon_titled_card("snapshot", lookup_text("settings.presence"), std::nullopt, std::move(children));
}

}  // namespace

// The last return covers a value outside the four modes, for instance one cast from a number, and
// words it as the first mode.
std::string presence_mode_label(PresenceMode mode) {
  switch (mode) {
    case PresenceMode::All: return lookup_text("presence.all");
    case PresenceMode::BirthRequired: return lookup_text("presence.birth");
    case PresenceMode::DeathRequired: return lookup_text("presence.death");
    case PresenceMode::BothRequired: return lookup_text("presence.both");
  }
  return lookup_text("presence.all");
}

// A null app gives an empty section, but config has to be set whenever app is, because map_card
// dereferences it.
std::vector<tk::Element> map_places_section_cards(const OverlayContext& context) {
  if (!context.app) return {};
  const App& app = *context.app;
  // Read once and passed on, so that the cards all describe the same state of the vault.
  const PlacesSectionInputs in = places_section_inputs(app);
  // A product that keeps no place data offline asks for none of it.
  const bool online = !(app.profile && app.profile->zero_value());
  std::vector<tk::Element> cards;
  cards.push_back(map_card(context, in, online));
  // An App without a profile counts as online; only a profile whose zero_value() is true drops
  // these two cards and the search language.
  if (online) {
    cards.push_back(place_data_card(app, in));
    cards.push_back(relief_card(app, in));
  }
  // These two cards follow in either case, so the section holds five cards when online and three
  // otherwise.
  cards.push_back(coordinates_card(in));
  cards.push_back(presence_card(app));
  return cards;
}

}  // namespace corvane::ui
