/*
 * Builds the form for adding or changing a place, and sends every edit out as a message without
 * altering the state it reads. place_editor_view gathers what the page needs from the App and
 * hands it to place_editor_page, which stacks the cards and the save and cancel actions. Each
 * labelled field outside the former names is compared with a baseline snapshot to get its changed
 * look. Candidates, former names and other names are addressed by position, so their messages fit
 * only the lists as they were drawn.
 */
#include "gui/panels/places/place_editor.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/edit/fields.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "gui/panels/places/places_panel.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Text editor_muted(std::string content, float size) { return sized_text(std::move(content), size).style(muted_text_style); }

tk::Element editor_card(std::string_view icon, std::string title, std::vector<tk::Element> body) {
  return tk::element(tk::container(tk::column({icon_title_row(icon, std::move(title)),
                                               tk::element(tk::column(std::move(body)).spacing(6).width(tk::fill()))})
                                       .spacing(6))
                         .padding(12)
                         .style(card_style)
                         .width(tk::fill()));
}

// The widget id is built from the label key, for example "map.lat" gives "place-map.lat". Two
// fields on the page with the same key would therefore share an id. Without a submit message no
// submit handler is attached.
tk::TextInput editor_text_input(const char* label_key, const std::string& value, bool changed,
                                std::function<Message(std::string)> make, std::optional<Message> submit) {
  tk::TextInput input = padded_text_input(std::string(), value)
                            .id(fmt::format("place-{}", label_key))
                            .style([changed](const tk::Theme& theme, tk::Status status) {
                              return field_look_style(theme, status, changed ? FieldLook::Changed : FieldLook::Plain);
                            })
                            .on_input([make = std::move(make)](std::string typed) { return msg(make(std::move(typed))); });
  if (submit) input = std::move(input).on_submit(msg(std::move(*submit)));
  return std::move(input).width(tk::fill());
}

// make may return any type that converts to Message, such as m::MapPlaceParish; the lambda inside
// does the conversion. That is why this is a template while editor_text_input takes a plain
// std::function.
template <class MakeMessage>
tk::Element editor_input(const char* label_key, const std::string& value, bool changed, MakeMessage make,
                         std::optional<Message> submit = std::nullopt) {
  tk::TextInput input = editor_text_input(
      label_key, value, changed, [make](std::string typed) { return Message(make(std::move(typed))); }, std::move(submit));
  return labelled_field(lookup_text(label_key), changed, std::nullopt, tk::element(std::move(input)));
}

// A labelled input whose options, while its combo is open, are the choices
// that match what is typed.
template <class MakeMessage>
tk::Element editor_combo(const char* label_key, ComboTag tag, std::optional<ComboId> open, const std::string& value,
                         bool changed, const std::vector<std::string>& choices, MakeMessage make,
                         std::optional<Message> submit = std::nullopt) {
  // One factory serves both the input and the option list, so typing a value and picking it send
  // the same message. It is passed to the input as a copy because the combo needs it again.
  std::function<Message(std::string)> to_message = [make](std::string text) { return Message(make(std::move(text))); };
  tk::TextInput input = editor_text_input(label_key, value, changed, to_message, std::move(submit));
  return labelled_field(lookup_text(label_key), changed, std::nullopt,
                        filtered_combo_field(combo_id(tag), open, std::move(input), value, choices, to_message));
}

// Without a message the button is drawn but cannot be pressed. primary affects the style alone, so
// a disabled button can still have the primary look.
tk::Element button_13(std::string label, std::optional<Message> message, bool primary) {
  tk::Button b = tk::button(sized_text(std::move(label), 13)).padding(tk::Padding(3, 8));
  b = std::move(b).style(primary ? primary_pill_style : pill_button_style);
  if (message) b = std::move(b).on_press(msg(std::move(*message)));
  return tk::element(std::move(b));
}

}  // namespace

tk::Element place_editor_page(const PlacesPanelState& panel, const PlaceDerivedState& places, bool map_open,
                              std::optional<ComboId> open) {
  const PlaceEditorState& e = panel.editor;
  // Stays empty when the state has no record name, and that empty string is then what the save
  // message carries.
  const std::string record = e.record_name.value_or(std::string());
  // With no baseline the state is compared with its own snapshot, so no field shows as changed.
  const PlaceEditorSnapshot base = e.baseline.value_or(e.snapshot());
  std::vector<tk::Element> sections;

  // The name.
  if (e.is_new) {
    // Typing sends the name; a picked suggestion sends it as picked.
    const bool changed = e.name_input != base.name_input;
    tk::TextInput input = editor_text_input(
        "map.place_name", e.name_input, changed, [](std::string t) { return Message(m::MapPlaceName{std::move(t)}); },
        std::nullopt);
    // editor_combo does not fit here because it sends one message for both cases, while the name
    // needs a different one for a pick than for typing.
    tk::Element combo = filtered_combo_field(combo_id(ComboTag::PlaceName), open, std::move(input), e.name_input,
                                             e.name_suggestions,
                                             [](std::string t) { return Message(m::MapPlaceNamePicked{std::move(t)}); });
    sections.push_back(tk::element(
        tk::container(labelled_field(lookup_text("map.place_name"), changed, std::nullopt, std::move(combo)))
            .padding(12)
            .style(card_style)
            .width(tk::fill())));
  } else {
    // An existing place shows its name as plain text, so this page offers no way to retype it. A
    // missing row counts as 0 uses.
    const PlaceUse* row = find_place_row(panel, places, record);
    sections.push_back(tk::element(
        tk::container(tk::column({tk::element(sized_text(record, 14).font(tk::Font::named("Inter", tk::Weight::Semibold))),
                                  tk::element(editor_muted(lookup_plural_text("map.used_by", row ? row->uses : 0), 11))})
                          .spacing(2))
            .padding(12)
            .style(card_style)
            .width(tk::fill())));
  }

  // Place details and the candidate search.
  std::vector<tk::Element> details;
  // Submitting the country or the region starts the candidate search, as the button below does.
  // Parish and county get no submit message.
  details.push_back(tk::element(
      tk::row({editor_combo("map.country", ComboTag::PlaceCountry, open, e.country_input,
                            e.country_input != base.country_input, e.country_choices,
                            [](std::string t) { return m::MapPlaceCountry{std::move(t)}; }, Message(m::MapSearchPlace{})),
               editor_combo("map.region", ComboTag::PlaceRegion, open, e.region_input,
                            e.region_input != base.region_input, e.region_choices,
                            [](std::string t) { return m::MapPlaceRegion{std::move(t)}; }, Message(m::MapSearchPlace{}))})
          .spacing(6)));
  details.push_back(tk::element(
      tk::row({editor_input("place.parish", e.parish_input, e.parish_input != base.parish_input,
                            [](std::string t) { return m::MapPlaceParish{std::move(t)}; }),
               editor_input("place.county", e.county_input, e.county_input != base.county_input,
                            [](std::string t) { return m::MapPlaceCounty{std::move(t)}; })})
          .spacing(6)));
  // While a search runs, the button changes its label and loses its message, so it cannot start a
  // second one.
  details.push_back(button_13(lookup_text(e.searching ? "map.searching" : "map.search_go"),
                              e.searching ? std::nullopt : std::optional<Message>(m::MapSearchPlace{}), true));
  // Three cases: no value means there is no result to report and nothing is drawn, an empty list
  // shows the "no candidates" line, and anything else becomes a list of buttons.
  if (e.candidates) {
    if (e.candidates->empty()) {
      details.push_back(tk::element(editor_muted(lookup_text("map.no_candidates"), 11)));
    } else {
      std::vector<tk::Element> buttons;
      // The pick message holds the candidate's index, not its data, so its handler must look it up
      // in the same list. Odd indexes (1, 3, ...) get the zebra style and even ones the tinted
      // style.
      for (std::size_t i = 0; i < e.candidates->size(); ++i)
        buttons.push_back(tk::element(tk::button(sized_text((*e.candidates)[i].label, 12))
                                          .padding(tk::Padding(5, 10))
                                          .width(tk::fill())
                                          .style(i % 2 == 1 ? zebra_row_style : soft_tinted_style)
                                          .on_press(msg(m::MapCandidatePick{i}))));
      // The fixed height makes a long result list scroll inside the card instead of pushing the
      // coordinate fields far down the page.
      details.push_back(tk::element(
          tk::scrollable(tk::column(std::move(buttons)).spacing(2).width(tk::fill())).height(tk::fixed(300)).width(tk::fill())));
    }
  }
  sections.push_back(editor_card("places", lookup_text("place.details"), std::move(details)));

  // The coordinate.
  const auto lat = parse_coordinate_text(e.lat_input, 90);
  const auto lon = parse_coordinate_text(e.lon_input, 180);
  std::optional<Message> commit;
  // Submitting either coordinate field sends both numbers at once, so both must have parsed. With
  // a valid latitude and a blank longitude, commit stays empty and neither field has a submit
  // action. A new place gets none either.
  if (lat && lon && !e.is_new) commit = Message(m::SetManualCoord{record, *lat, *lon});
  std::vector<tk::Element> coords;
  coords.push_back(tk::element(
      tk::row({editor_input("map.lat", e.lat_input, e.lat_input != base.lat_input,
                            [](std::string t) { return m::MapManualLat{std::move(t)}; }, commit),
               editor_input("map.lon", e.lon_input, e.lon_input != base.lon_input,
                            [](std::string t) { return m::MapManualLon{std::move(t)}; }, commit)})
          .spacing(6)));
  // A blank field is not an error, just not filled in. Both blank gives false; a blank longitude
  // beside a latitude that does not parse gives true.
  const bool bad = (!corvane::text::is_blank(e.lat_input) && !lat) || (!corvane::text::is_blank(e.lon_input) && !lon);
  if (bad)
    coords.push_back(tk::element(sized_text(lookup_text("map.bad_coord"), 11).style([](const tk::Theme& t) {
      return std::optional<tk::Color>(t.palette().danger);
    })));
  // While a point is being picked on the map, the hint and a Cancel button replace the start
  // button. Both buttons send MapPickCoord, with true to begin and false to stop.
  if (e.picking_coord) {
    coords.push_back(tk::element(sized_text(lookup_text("map.pick_hint"), 11).style([](const tk::Theme& t) {
      return std::optional<tk::Color>(t.palette().primary);
    })));
    coords.push_back(button_13(lookup_text("action.cancel"), Message(m::MapPickCoord{false}), false));
  } else {
    coords.push_back(tk::element(editor_muted(lookup_text("map.click_to_place"), 11)));
    // Picking needs a map to click on and a place that already exists, so the button is left out
    // when either is missing.
    if (map_open && !e.is_new) coords.push_back(button_13(lookup_text("map.set_coord"), Message(m::MapPickCoord{true}), true));
  }
  sections.push_back(icon_titled_card_single("places", lookup_text("map.coords_title"),
                                             tk::element(tk::column(std::move(coords)).spacing(6).width(tk::fill()))));

  // Former names.
  std::vector<tk::Element> former;
  for (std::size_t i = 0; i < e.historical_names.size(); ++i) {
    const HistoricalNameRow& row = e.historical_names[i];
    // The index is captured by value because the handlers run long after this loop has ended. The
    // portions 4, 2 and 2 give the name half of the shared width and each end of the period a
    // quarter.
    auto input = [i](const char* key, const std::string& value, HistNameField field, std::uint16_t portion) {
      return label_above_input(lookup_text(key),
                               padded_text_input(std::string(), value).on_input([i, field](std::string t) {
                                 return msg(m::MapHistNameEdit{i, field, std::move(t)});
                               }),
                               tk::portion(portion));
    };
    // All three inputs and the close button name the row by its position. Removing a row shifts
    // the later ones, so the page must be rebuilt from the new list before their messages are
    // right again.
    former.push_back(panel_header_with_close({input("map.hist_name", row.name, HistNameField::Name, 4),
                                              input("map.hist_from", row.from, HistNameField::From, 2),
                                              input("map.hist_to", row.to, HistNameField::To, 2)},
                                             m::MapHistNameRemove{i}));
  }
  // Added after the loop, so the button is there even when the list is empty.
  former.push_back(tk::element(small_text_button(lookup_text("map.hist_add"), m::MapHistNameAdd{})));
  sections.push_back(editor_card("history", lookup_text("map.hist_title"), std::move(former)));

  // Other names.
  std::vector<tk::Element> others;
  // The same position-based scheme as for the former names, but with a single input that explains
  // itself by placeholder instead of by label.
  for (std::size_t i = 0; i < e.aliases.size(); ++i)
    others.push_back(panel_header_with_close(
        {tk::element(padded_text_input(lookup_text("map.alias_hint"), e.aliases[i])
                         .on_input([i](std::string t) { return msg(m::MapAliasEdit{i, std::move(t)}); })
                         .width(tk::fill()))},
        m::MapAliasRemove{i}));
  others.push_back(tk::element(small_text_button(lookup_text("map.alias_add"), m::MapAliasAdd{})));
  sections.push_back(editor_card("map", lookup_text("map.alias_title"), std::move(others)));

  // Only a new place can lack a name here, since an existing one has no name field. A name of
  // nothing but blanks counts as missing.
  const bool name_missing = e.is_new && corvane::text::is_blank(e.name_input);
  FormActions actions;
  actions.cancel_label = lookup_text("action.cancel");
  actions.cancel = m::MapCancelManual{};
  actions.save_label = lookup_text("action.save");
  // Leaving save unset withholds the action, and the note set below tells the user why. The
  // message carries the record name, not the name field's text, which has already gone out through
  // the name messages.
  if (!name_missing) actions.save = Message(m::MapSavePlaceDetails{record});
  // The count comes from the state's own changed_count, not from the comparisons above, so a field
  // added to this page has to be covered there as well.
  actions.change_count = e.changed_count();
  if (name_missing) actions.note = lookup_text("map.needs_name");
  return panel_page_frame(lookup_text("map.edit_title"), std::move(sections), std::move(actions));
}

tk::Element place_editor_view(const App& app, const PlacesPanelState& panel) {
  const VaultWorkspace* ws = app.workspace();
  // With no workspace there is no place data to read, so an empty column stands in for the page.
  if (!ws) return tk::element(tk::column({}));
  const auto key = view_key(ws->main_tab);
  // Both the plain map and the life story count as an open map. A main tab without a view key
  // gives false, which hides the button for picking a point.
  const bool map_open = key && (std::holds_alternative<view::Map>(*key) || std::holds_alternative<view::LifeStory>(*key));
  return place_editor_page(panel, ws->place_state, map_open, app.open_combo);
}

}  // namespace corvane::ui
