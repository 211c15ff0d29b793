/*
 * Builds the map's filter panel: a strip of tabs and, below it, the body of the tab in force.
 * map_panel_view decides between life story and exploring by whether the filters hold a lineage,
 * lets shown_map_tab turn the stored choice into a tab that exists in that mode, and then calls
 * one body builder. The builders read the filters, the view state and the layout from
 * MapPanelInputs and change none of them. Controls send messages, so a tick or a lit pill shows
 * stored state and moves only after that state has changed and the panel is built again.
 */
#include "gui/panels/map_panel.hpp"

#include "gui/kit/swatch_colour.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "config/style.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/screens/map_film_settings.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "gui/panels/map_cinema.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/relief.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// Indexed by the value of MapFiltersSection: map_tab_strip casts the position back to the enum. A
// section added or moved there must be added or moved here too, or tabs would carry the wrong
// names.
constexpr std::array<std::string_view, 5> kMapTabKeys = {"filters.tab_story", "filters.tab_cinema", "filters.tab_words",
                                                         "filters.tab_basemap", "filters.tab_layers"};

// Indexed by the value of LookSwitch in map_basemap_body, so the order must follow that enum and
// each switch needs an entry.
constexpr std::array<std::string_view, 6> kLookKeys = {"map.look_waterlines", "map.look_lakes", "map.look_graticule",
                                                       "map.look_paper",      "map.look_names", "map.look_relief"};

tk::Element map_tab_strip(bool life_story, MapFiltersSection shown) {
  std::vector<tk::Element> tabs;
  for (std::size_t i = 0; i < kMapTabKeys.size(); ++i) {
    const auto tab = static_cast<MapFiltersSection>(i);
    // Without a life story only the base map and layers tabs are offered, the same two that
    // shown_map_tab can return in that mode. The two rules must change together, or the strip
    // could lack the tab whose body is shown.
    if (!life_story && tab != MapFiltersSection::Basemap && tab != MapFiltersSection::Layers) continue;
    const bool selected = tab == shown;
    tk::Button b = tk::button(map_panel_text(lookup_text(kMapTabKeys[i]), 13))
                       .padding(tk::Padding(3, 8))
                       .style([selected](const tk::Theme& t, tk::Status s) { return tab_pill_style(t, s, selected); });
    // The selected tab gets no press action, so clicking it again sends nothing.
    if (!selected) b.on_press(msg(m::MapFiltersTab{tab}));
    tabs.push_back(tk::element(std::move(b)));
  }
  return tk::element(tk::container(tk::wrapping_row(std::move(tabs)).spacing(4))
                         .padding(4)
                         .width(tk::fill())
                         .style(tab_strip_style));
}

tk::Element map_story_body(const MapFilterState& f, const MapViewState& v) {
  std::vector<tk::Element> sections;
  // Both scope pills read the one flag whole_story, so exactly one of them is lit.
  sections.push_back(icon_titled_card_single(
      "filters", lookup_text("map.scope"),
      map_panel_column({pill_row({option_pill(lookup_text("map.scope_person"), !v.whole_story,
                                              Message(m::MapSetScope{MapScope::Person})),
                                  option_pill(lookup_text("map.scope_whole"), v.whole_story,
                                              Message(m::MapSetScope{MapScope::Whole}))}),
                        labelled_checkbox(f.afterlife, "map.afterlife",
                                          [](bool on) { return Message(m::MapAfterlife{on}); })},
                       6)));
  sections.push_back(panel_section_with_child(
      "filters", lookup_text("map.journey_gens"),
      number_choice_row(f.journey_generations, [](std::uint8_t n) { return Message(m::MapJourneyGens{n}); })));
  sections.push_back(icon_titled_card_single(
      "filters", lookup_text("map.route_scope"),
      map_panel_column({labelled_checkbox(f.full_spouse_route, "map.full_spouse_route",
                                          [](bool on) { return Message(m::MapFullSpouseRoute{on}); }),
                        labelled_checkbox(f.full_descendant_routes, "map.full_descendant_routes",
                                          [](bool on) { return Message(m::MapFullDescendantRoutes{on}); })},
                       6)));
  std::vector<tk::Element> fades;
  // A pill lights only when the fade is held in years and the number matches exactly. A stored
  // fade of 20 years would light none of them, and a fade of Never leaves held null, so only the
  // last pill lights.
  for (std::uint16_t years : {10, 15, 25, 50}) {
    const auto* held = std::get_if<fade::Years>(&v.fade);
    fades.push_back(option_pill(lookup_plural_text("map.fade_years", years), held && held->v0 == years,
                                Message(m::MapSetFade{fade::Years{years}})));
  }
  fades.push_back(option_pill(lookup_text("map.fade_never"), std::holds_alternative<fade::Never>(v.fade),
                              Message(m::MapSetFade{fade::Never{}})));
  sections.push_back(panel_section_with_child("filters", lookup_text("map.fade"), pill_row(std::move(fades))));
  return map_panel_column(std::move(sections), 8);
}

tk::Element map_words_body(const MapViewState& v, const MapLayout* layout) {
  // k counts the key stops and n all stops of the root's story. Without a layout both are 0, which
  // disables what depends on key stops and selects the "none" note below.
  const std::uint64_t k = layout ? layout->root_key_stops : 0;
  const std::uint64_t n = layout ? layout->root_stops.size() : 0;
  std::vector<tk::Element> cards;
  cards.push_back(icon_titled_card_single(
      "map", lookup_text("map.words_on_map"),
      map_panel_column({labelled_checkbox(v.dot_labels, "map.dot_labels",
                                          [](bool on) { return Message(m::MapToggleDotLabels{on}); }),
                        labelled_checkbox(v.ages, "map.ages", [](bool on) { return Message(m::MapToggleAges{on}); })},
                       6)));

  std::vector<tk::Element> captions;
  captions.push_back(labelled_checkbox(v.captions, "map.captions",
                                       [](bool on) { return Message(m::MapToggleCaptions{on}); }));
  std::optional<std::function<Message(bool)>> key_toggle;
  // The key stops switch can be used only when captions are on and the story has key stops.
  // Otherwise the toggle stays empty and the box is disabled, though it still shows the stored
  // value.
  if (k > 0 && v.captions) key_toggle = [](bool on) { return Message(m::MapToggleKeyStops{on}); };
  // The plural form follows n, the total, while k is filled in as text. With 4 key stops out of
  // 12, the form is chosen for 12 and {k} becomes 4.
  std::string key_note = k > 0 ? lookup_plural_text("map.key_stops_count", n, {{"k", format_count(k)}})
                               : lookup_text("map.key_stops_none");
  captions.push_back(map_panel_column(
      {labelled_checkbox(v.key_stops, "map.key_stops", std::move(key_toggle)), map_panel_muted(std::move(key_note))},
      2));
  std::vector<tk::Element> styles;
  for (CaptionStyle s : {CaptionStyle::Classic, CaptionStyle::Band, CaptionStyle::Bold}) {
    const std::string_view key = s == CaptionStyle::Classic ? "map.caption_classic"
                                 : s == CaptionStyle::Band  ? "map.caption_band"
                                                            : "map.caption_bold";
    // With captions off no style is lit and none can be pressed. The stored caption_style is left
    // alone, so the same pill lights again when captions return.
    styles.push_back(option_pill(lookup_text(key), v.captions && v.caption_style == s,
                                 v.captions ? std::optional<Message>(m::MapSetCaptionStyle{s}) : std::nullopt));
  }
  captions.push_back(option_group(lookup_text("map.caption_style"), std::move(styles)));
  std::vector<tk::Element> sizes;
  // The sizes are percentages compared exactly with the stored scale, so a stored 125 would light
  // no pill. Unlike the styles, they stay usable with captions off.
  for (std::uint16_t pct : {100, 150, 200, 250, 300})
    sizes.push_back(option_pill(lookup_text_with_args("map.text_size_value", {{"n", format_count(pct)}}),
                                v.text_scale == pct, Message(m::MapSetTextScale{pct})));
  captions.push_back(option_group(lookup_text("map.text_size"), std::move(sizes)));
  cards.push_back(icon_titled_card_single("timeline", lookup_text("map.words_captions"), map_panel_column(std::move(captions), 6)));

  std::vector<tk::Element> notes;
  // Notes need captions. With a riddle title card they also need the hint to be RiddleHint::Note;
  // any other hint disables this switch, while other title cards leave it usable.
  const bool notes_apply =
      v.captions && (v.title_card != TitleCard::Riddle || v.riddle_hint == RiddleHint::Note);
  std::optional<std::function<Message(bool)>> notes_toggle;
  if (notes_apply) notes_toggle = [](bool on) { return Message(m::MapToggleCaptionNotes{on}); };
  notes.push_back(labelled_checkbox(v.caption_notes, "map.caption_notes", std::move(notes_toggle)));
  // Reading along needs captions and one of two cases: a film of unlimited length, or an express
  // film of one person that keeps to key stops and has some. A whole story in express with a
  // limited length therefore disables the switch, even with key_stops set.
  const bool read_apply = v.captions && (std::holds_alternative<film::Unlimited>(v.film_length) ||
                                         (v.express && !v.whole_story && v.key_stops && k > 0));
  std::optional<std::function<Message(bool)>> read_toggle;
  if (read_apply) read_toggle = [](bool on) { return Message(m::MapToggleReadAlong{on}); };
  notes.push_back(labelled_checkbox(v.read_along, "map.read_along", std::move(read_toggle)));
  // The clamp is for the slider's position only, which must lie within its range of 50 to 250. The
  // text beside it shows the stored tempo unclamped.
  const float tempo = std::clamp(static_cast<float>(v.reading_tempo), 50.0f, 250.0f);
  notes.push_back(map_panel_column(
      {tk::element(tk::row({map_panel_muted(lookup_text("map.reading_tempo")),
                            map_panel_muted(lookup_text_with_args("map.reading_tempo_value",
                                                                  {{"n", format_count(v.reading_tempo)}}))})
                       .spacing(4)),
       tk::element(tk::slider(50, 250, tempo,
                              [](float x) {
                                // Adding 0.5 before the truncating cast rounds to the nearest
                                // whole percent: 129.7 becomes 130.2 and then 130, where a plain
                                // cast would give 129. Clamping first keeps the value within what
                                // the message's integer can hold.
                                const auto pct = static_cast<std::uint16_t>(std::clamp(x, 50.0f, 250.0f) + 0.5f);
                                return msg(m::MapReadingTempo{pct});
                              })
                       .step(10)
                       .height(16)
                       .width(tk::fill()))},
      2));
  cards.push_back(icon_titled_card_single("research", lookup_text("map.words_notes"), map_panel_column(std::move(notes), 6)));
  return map_panel_column(std::move(cards), 8);
}

tk::Element map_basemap_body(const MapViewState& v, const MapPanelInputs& in) {
  std::vector<tk::Element> rows;
  // Rows follow the order of look_layers, and a switch missing from it gets no row.
  for (LookSwitch s : in.look_layers) {
    const std::string_view key = kLookKeys[static_cast<std::size_t>(s)];
    const bool on = look_switch_on(v.look, s);
    // The switch is captured by value because the callback runs long after this loop step has
    // ended.
    auto toggle = [s](bool value) {
      return Message(m::MapLook{std::make_shared<const LookChange>(LookChange{s, value})});
    };
    // Until the relief is installed its row pairs a disabled box with a download button, and the
    // continue skips the ordinary row so that the switch is not listed twice.
    if (s == LookSwitch::Relief && in.relief != ReliefState::Installed) {
      tk::Button get = tk::button(map_panel_text(in.relief == ReliefState::Downloading
                                                     ? lookup_text("map.look_relief_busy")
                                                     : relief_download_label(),
                                                 12))
                           .padding(tk::Padding(3, 8))
                           .style(primary_pill_style);
      // Only NotInstalled gets a press action. While a download runs the button shows the busy
      // text and does nothing, so a second click cannot ask for another install.
      if (in.relief == ReliefState::NotInstalled) get.on_press(msg(m::MapInstallRelief{}));
      // Without a relief the switch can do nothing: its box reads unticked
      // (and disabled) whatever the stored switch says.
      rows.push_back(map_panel_column({labelled_checkbox(false, key, std::nullopt), tk::element(std::move(get))}, 4));
      continue;
    }
    rows.push_back(labelled_checkbox(on, key, toggle));
  }
  // make is a plain function pointer, so the lambdas passed in must not capture anything. The look
  // switches above need a capture and therefore call labelled_checkbox directly.
  const auto check = [&](bool on, std::string_view key, Message (*make)(bool)) {
    rows.push_back(labelled_checkbox(on, key, make));
  };
  check(v.countries, "map.countries", [](bool on) { return Message(m::MapToggleCountries{on}); });
  check(v.historical_names, "map.historical_names", [](bool on) { return Message(m::MapToggleHistoricalNames{on}); });
  check(v.cities, "map.cities", [](bool on) { return Message(m::MapToggleCities{on}); });
  check(v.rivers, "map.rivers", [](bool on) { return Message(m::MapToggleRivers{on}); });
  check(v.provinces, "map.provinces", [](bool on) { return Message(m::MapToggleProvinces{on}); });
  check(v.urban, "map.urban", [](bool on) { return Message(m::MapToggleUrban{on}); });
  check(v.annotations, "map.annotations", [](bool on) { return Message(m::MapToggleAnnotations{on}); });
  return icon_titled_card_single("map", lookup_text("filters.basemap"), map_panel_column(std::move(rows), 6));
}

// Runs parallel to kMapColorGroups: entry i of one is the bucket a chip toggles, entry i of the
// other gives its colour and label. Reordering one alone would put the wrong name and colour on a
// chip.
constexpr std::array<EventBucket, 5> kMapGroups = {EventBucket::Birth, EventBucket::Death, EventBucket::Marriage,
                                                   EventBucket::Migration, EventBucket::Other};
constexpr std::array<corvane::EventColorGroup, 5> kMapColorGroups = {
    corvane::EventColorGroup::Birth, corvane::EventColorGroup::Death, corvane::EventColorGroup::Marriage,
    corvane::EventColorGroup::Migration, corvane::EventColorGroup::Other};

tk::Element map_people_section(const MapPanelInputs& in, const MapFilterState& f, const MapViewState& v) {
  std::vector<tk::Element> rows;
  // The find-person row.
  tk::TextInput find = padded_text_input(lookup_text("map.find_person"), v.locate_search);
  find.on_input([](std::string text) { return msg(m::MapLocateSearch{std::move(text)}); }).size(13).id("map-find-person");
  const ComboId locate_id{ComboTag::MapLocate};
  std::vector<ComboOption> options;
  // The options are collected only while this combo is the open one; a closed field gets an empty
  // list and skips the copying of names.
  if (in.open_combo && *in.open_combo == locate_id) {
    // Typed text lists the matches already held in the view state; no search happens here. Blank
    // text lists everyone in the layout, and text of spaces alone counts as blank, so opening the
    // empty field offers the full list. Without a layout that list is empty.
    if (!corvane::text::trim(v.locate_search).empty()) {
      for (const MapLocateMatch& match : v.locate_matches)
        options.push_back(ComboOption{m::MapLocatePerson{match.id}, match.name, false});
    } else if (in.layout) {
      for (const LocateEntry& entry : in.layout->locate_entries)
        options.push_back(ComboOption{m::MapLocatePerson{entry.person_id}, entry.label, false});
    }
  }
  std::vector<tk::Element> find_row;
  find_row.push_back(combo_field(locate_id, in.open_combo, std::move(find), std::move(options), {}));
  // This tests the raw text, not the trimmed one, so a field holding only spaces can still be
  // cleared.
  if (!v.locate_search.empty()) find_row.push_back(map_panel_clear_x(m::MapLocateClear{}));
  if (auto hint = hint_after_separator(lookup_text("map.find_person_hint"))) find_row.push_back(std::move(*hint));
  rows.push_back(tk::element(tk::row(std::move(find_row)).spacing(4).width(tk::fill())));
  // The located person stays visible as a pill even when the search field is empty. Pressing it
  // sends the same clear message as the cross beside the field.
  if (v.located_label)
    rows.push_back(tk::element(
        tk::button(tk::row({map_panel_text(*v.located_label, 12), sized_text("×", 14)}).spacing(4))
            .padding(tk::Padding(3, 8))
            .style(pill_button_style)
            .on_press(msg(m::MapLocateClear{}))));
  // Family rings are counted around a focus person, so without one the choice is left out
  // altogether.
  if (in.focus_person)
    rows.push_back(map_panel_column(
        {map_panel_muted(lookup_text("map.family_rings")),
         number_choice_row(in.family_rings, [](std::uint8_t n) { return Message(m::MapFamilyRings{n}); })},
        2));
  // A named empty list lets both branches below bind by reference. It is static because it never
  // changes and can serve each call.
  static const std::vector<std::string> kNoTerms;
  const std::vector<std::string>& surnames = in.layout ? in.layout->surnames : kNoTerms;
  const std::vector<std::string>& tags = in.layout ? in.layout->tags : kNoTerms;
  // An unset filter is shown as empty text. The choices come from the layout, so until there is
  // one the field still appears but offers no terms.
  rows.push_back(filter_combo_field(in.open_combo, ComboId{ComboTag::MapSurname}, lookup_text("field.surname"),
                                    f.surname.value_or(""), surnames,
                                    [](std::string t) { return Message(m::MapSurnameFilter{std::move(t)}); }));
  rows.push_back(filter_combo_field(in.open_combo, ComboId{ComboTag::MapTag}, lookup_text("map.tag"), f.tag.value_or(""),
                                    tags, [](std::string t) { return Message(m::MapTagFilter{std::move(t)}); }));
  rows.push_back(labelled_checkbox(f.deceased, "map.deceased", [](bool on) { return Message(m::MapToggleDeceased{on}); }));
  return panel_section_with_child("people", lookup_text("filters.people"), map_panel_column(std::move(rows), 6));
}

tk::Element map_event_types_section(const MapFilterState& f) {
  std::vector<tk::Element> chips;
  for (std::size_t i = 0; i < kMapGroups.size(); ++i) {
    // The filter stores the hidden buckets, not the shown ones, so an empty set means that all
    // five chips are on.
    const bool shown = !f.hidden_buckets.contains(kMapGroups[i]);
    const corvane::Rgba rgba = corvane::event_group_color(kMapColorGroups[i]);
    const tk::Color color{rgba.r, rgba.g, rgba.b, rgba.a};
    tk::Container swatch =
        tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
            .width(tk::fixed(8))
            .height(tk::fixed(8))
            .style([color, shown](const tk::Theme& theme) {
              // The colour is worked out inside the style callback because it depends on the theme
              // passed in at that point. A hidden bucket keeps its hue and only drops to the
              // theme's "off" opacity.
              const float alpha = shown ? color.a : off_swatch_alpha(theme);
              tk::ContainerStyle s = tinted_box_style(theme, swatch_colour(theme, color), alpha);
              // Half of the 8 pixel side, which turns the square swatch into a dot.
              s.border.radius = 4;
              return s;
            });
    // The names come from the "style." texts, keyed by the colour group's word, so a chip is named
    // after its colour group and not after the bucket it toggles.
    std::string label =
        lookup_text(std::string("style.") + std::string(corvane::event_color_group_word(kMapColorGroups[i])));
    chips.push_back(tk::element(
        tk::button(tk::row({std::move(swatch), sized_text(std::move(label), 12)}).spacing(4).align_y(tk::Alignment::Center))
            .padding(tk::Padding(3, 8))
            .style([shown](const tk::Theme& theme, tk::Status status) { return muted_pill_style(theme, status, shown); })
            .on_press(msg(m::MapToggleBucket{kMapGroups[i]}))));
  }
  return panel_section_with_child("timeline", lookup_text("map.event_kinds"),
                                  tk::element(tk::wrapping_row(std::move(chips)).spacing(4)));
}

tk::Element map_points_section(const MapFilterState& f, const MapViewState& v, bool life) {
  std::vector<tk::Element> rows;
  rows.push_back(option_group(
      lookup_text("map.points"),
      {option_pill(lookup_text("map.points_people"), f.points == MapPoints::People, Message(m::MapSetPoints{MapPoints::People})),
       option_pill(lookup_text("map.points_places"), f.points == MapPoints::Places,
                   Message(m::MapSetPoints{MapPoints::Places}))}));
  // The fan choice is offered only when points stand for places. Switching to people hides it
  // without touching the stored v.fan, so the choice is still there on return.
  if (f.points == MapPoints::Places)
    rows.push_back(option_group(
        lookup_text("map.fan"),
        {option_pill(lookup_text("map.fan_people"), v.fan == MapFan::People, Message(m::MapSetFan{MapFan::People})),
         option_pill(lookup_text("map.fan_events"), v.fan == MapFan::Events, Message(m::MapSetFan{MapFan::Events}))}));
  const auto check = [&](bool on, std::string_view key, Message (*make)(bool)) {
    rows.push_back(labelled_checkbox(on, key, make));
  };
  // Labels, clusters, marriages and ages are left out in a life story, while places, trails and
  // the legend stay in both modes. Splitting the tests this way keeps one fixed order of rows.
  if (!life) check(v.labels, "map.labels", [](bool on) { return Message(m::MapToggleLabels{on}); });
  check(v.places, "map.places", [](bool on) { return Message(m::MapTogglePlaces{on}); });
  if (!life) {
    check(v.clusters, "map.clusters", [](bool on) { return Message(m::MapToggleClusters{on}); });
    check(v.marriages, "map.marriages", [](bool on) { return Message(m::MapToggleMarriages{on}); });
  }
  check(v.trails, "map.events", [](bool on) { return Message(m::MapToggleTrails{on}); });
  // In a life story this same switch is on the words tab, where it sends the same message, so
  // leaving it out here avoids showing it twice.
  if (!life) check(v.ages, "map.ages", [](bool on) { return Message(m::MapToggleAges{on}); });
  check(v.legend, "filters.legend", [](bool on) { return Message(m::MapToggleLegend{on}); });
  return panel_section_with_child("filters", lookup_text("filters.points_labels"), map_panel_column(std::move(rows), 6));
}

tk::Element map_density_section(const MapPanelInputs& in, bool life) {
  std::vector<tk::Element> rows;
  // The density fields hold raw text and send it on unparsed, so a half-typed or emptied number
  // can stay in the field while the user edits.
  rows.push_back(labelled_field(
      lookup_text("map.label_limit"), false, lookup_text("map.label_limit_hint"),
      number_text_input(in.label_limit_text,
                        [](std::string t) { return Message(m::MapDensity{density_field::LabelLimit{std::move(t)}}); })));
  // The recent labels setting is kept separately for each mode. The mode picked here goes into the
  // message and must agree with the text chosen on the next line, or typing would edit one mode's
  // value while the field shows the other's.
  const MapMode mode = life ? MapMode::LifeStory : MapMode::Explore;
  tk::TextInput recent = padded_text_input("", life ? in.recent_life_text : in.recent_text);
  recent.size(13).on_input([mode](std::string t) {
    return msg(m::MapDensity{density_field::Recent{mode, std::move(t)}});
  });
  rows.push_back(labelled_field(lookup_text("map.recent_labels"), false, lookup_text("map.recent_labels_hint"),
                                tk::element(std::move(recent))));
  // Left out in a life story, like the clusters switch in map_points_section.
  if (!life)
    rows.push_back(labelled_field(
        lookup_text("map.cluster_above"), false, lookup_text("map.cluster_above_hint"),
        number_text_input(in.cluster_above_text,
                          [](std::string t) { return Message(m::MapDensity{density_field::ClusterAbove{std::move(t)}}); })));
  return panel_section_with_child("filters", lookup_text("filters.density"), map_panel_column(std::move(rows), 6));
}

}  // namespace

MapFiltersSection shown_map_tab(std::optional<MapFiltersSection> selected, bool life_story) {
  // Any tab is valid in a life story, and Cinema is the one shown before a choice is made.
  if (life_story) return selected.value_or(MapFiltersSection::Cinema);
  // Everything but the base map falls back to layers, including no choice at all: a stored Words
  // tab shows Layers here. An empty optional compares unequal to Basemap, so no separate test is
  // needed. The stored choice is not changed by this.
  return selected == MapFiltersSection::Basemap ? MapFiltersSection::Basemap : MapFiltersSection::Layers;
}

tk::Element map_panel_view(const MapPanelInputs& in) {
  static const MapFilterState kNoFilters;
  static const MapViewState kNoView;
  const MapFilterState& f = in.filters ? *in.filters : kNoFilters;
  const MapViewState& v = in.view ? *in.view : kNoView;
  const bool life = f.lineage.has_value();
  // The strip and the body must both use this resolved tab and not in.tab, which may be empty or
  // name a tab that this mode does not offer.
  const MapFiltersSection shown = shown_map_tab(in.tab, life);
  // The lambda is called at once, so that body can be initialised straight from the switch.
  tk::Element body = [&] {
    switch (shown) {
      case MapFiltersSection::Story: return map_story_body(f, v);
      case MapFiltersSection::Cinema: return cinema_tab_view(in);
      case MapFiltersSection::Words: return map_words_body(v, in.layout);
      case MapFiltersSection::Basemap: return map_basemap_body(v, in);
      case MapFiltersSection::Layers: return map_filters_section_view(in);
    }
    // Reached only if the value matches no case above; the layers body then keeps the panel from
    // coming out empty.
    return map_filters_section_view(in);
  }();
  return map_panel_column({map_tab_strip(life, shown), std::move(body)}, 8);
}

tk::Element map_filters_section_view(const MapPanelInputs& in) {
  // The same fallbacks as in map_panel_view are repeated because this function takes the raw
  // inputs and can be called on its own.
  static const MapFilterState kNoFilters;
  static const MapViewState kNoView;
  const MapFilterState& f = in.filters ? *in.filters : kNoFilters;
  const MapViewState& v = in.view ? *in.view : kNoView;
  const bool life = f.lineage.has_value();
  std::vector<tk::Element> sections;
  // Finding people and hiding kinds of events apply only outside a life story. The points and
  // density sections appear in both modes and get the flag to drop the rows that do not fit.
  if (!life) {
    sections.push_back(map_people_section(in, f, v));
    sections.push_back(map_event_types_section(f));
  }
  sections.push_back(map_points_section(f, v, life));
  sections.push_back(map_density_section(in, life));
  return map_panel_column(std::move(sections), 8);
}

}  // namespace corvane::ui
