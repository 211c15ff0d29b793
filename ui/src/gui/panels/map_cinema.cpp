/*
 * Draws the film controls of the map from a MapViewState: presets, length, legacy, cards, camera,
 * then frame and sound. cinema_tab_view stacks one builder per section, and each control carries
 * the message that asks for its change, so the state is only read here. A control that does not
 * apply stays visible in most sections but gets no message or callback. active_map_preset works
 * backwards: it compares the current values with those of each preset, so a preset counts as
 * active however its values were reached.
 */
#include "gui/panels/map_cinema.hpp"

#include "gui/views/map/cards.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "config/sound.hpp"
#include "gui/panels/map_panel_kit.hpp"
#include "gui/views/map/portrait.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

std::string fmt_u(std::uint64_t n) { return fmt::format("{}", n); }

// Auto and Unlimited hold no number, so get_if gives null and the answer is false for them
// whatever s is.
bool film_seconds_is(const FilmLength& f, std::uint16_t s) {
  const auto* held = std::get_if<film::Seconds>(&f);
  return held && held->v0 == s;
}

bool legacy_seconds_is(const LegacyCard& l, std::uint8_t s) {
  const auto* held = std::get_if<legacy::Seconds>(&l);
  return held && held->v0 == s;
}

// The values both short presets set.
bool holds_short_film(const MapViewState& v) {
  // Title card, riddle hint and riddle call are left out because they tell the two short presets
  // apart; active_map_preset tests them. Values not compared at all, such as the watermark or the
  // odometer, can change without ending the preset.
  return v.express && !v.whole_story && film_seconds_is(v.film_length, 15) && legacy_seconds_is(v.legacy, 3) &&
         v.legacy_card && !v.opening_card && v.end_card == EndCard::AtTheEnd && v.captions &&
         v.caption_style == CaptionStyle::Band && v.text_scale == 250 && !v.dot_labels && v.follow &&
         v.follow_target == FollowTarget::Whole && v.progress_bar && v.caption_notes && v.read_along;
}

// Tests the title card itself, as there is only one full preset. The whole-story switch and the
// progress bar are not compared, so the preset stays active with either setting of them.
bool holds_full_film(const MapViewState& v) {
  return !v.express && std::holds_alternative<film::Unlimited>(v.film_length) &&
         std::holds_alternative<legacy::Auto>(v.legacy) && v.title_card == TitleCard::Named && v.opening_card &&
         v.end_card == EndCard::AfterTheDrawing && v.captions && v.caption_style == CaptionStyle::Classic &&
         v.text_scale == 100 && v.dot_labels && v.follow && v.follow_target == FollowTarget::Centre &&
         v.caption_notes && v.read_along;
}

// Any length that is neither seconds nor Auto gets the unlimited label.
std::string film_label(const FilmLength& f) {
  if (const auto* s = std::get_if<film::Seconds>(&f))
    return lookup_text_with_args("map.film_seconds", {{"n", fmt_u(s->v0)}});
  if (std::holds_alternative<film::Auto>(f)) return lookup_text("map.film_auto");
  return lookup_text("map.film_unlimited");
}

bool same_film(const FilmLength& a, const FilmLength& b) { return a == b; }

tk::Element cinema_preset_card(const MapViewState& v) {
  std::vector<tk::Element> heading;
  heading.push_back(icon_title_row("timeline", lookup_text("map.preset")));
  if (auto hint = hint_after_separator(lookup_text("map.preset_hint"))) heading.push_back(std::move(*hint));
  // Empty when the values match no preset. An empty optional equals none of the kinds, so no
  // preset pill is lit and the custom pill below is lit instead.
  const std::optional<MapPresetKind> active = active_map_preset(v);
  std::vector<tk::Element> pills;
  const auto preset = [&](std::string_view key, MapPresetKind kind) {
    pills.push_back(option_pill(lookup_text(key), active == kind, Message(m::MapPreset{kind})));
  };
  preset("map.preset_short_story", MapPresetKind::ShortStory);
  preset("map.preset_short_riddle", MapPresetKind::ShortRiddle);
  preset("map.preset_full_film", MapPresetKind::FullFilm);
  const bool custom = !active;
  // This pill has no press message: it only reports that the values match no preset, and there are
  // no values it could set.
  pills.push_back(tk::element(tk::button(map_panel_text(lookup_text("map.preset_custom"), 13))
                                  .padding(tk::Padding(3, 8))
                                  .style([custom](const tk::Theme& t, tk::Status s) { return tab_pill_style(t, s, custom); })));
  return tk::element(
      tk::container(map_panel_column({tk::element(tk::row(std::move(heading)).spacing(4).align_y(tk::Alignment::Center)),
                                   pill_row(std::move(pills))},
                                  6))
          .padding(12)
          .width(tk::fill())
          .style(card_style));
}

tk::Element cinema_film_section(const MapViewState& v) {
  std::vector<tk::Element> rows;
  // Express with the whole story on still gets the long list, because the short lengths belong to
  // a short film of a part. A held length that the current list lacks, such as 10 seconds in the
  // long one, leaves all pills unlit.
  const bool short_list = v.express && !v.whole_story;
  std::vector<FilmLength> offered;
  if (short_list)
    offered = {film::Seconds{5}, film::Seconds{10}, film::Seconds{15}, film::Auto{}};
  else
    offered = {film::Unlimited{}, film::Seconds{5},  film::Seconds{15}, film::Seconds{30},
               film::Seconds{45}, film::Seconds{60}, film::Seconds{90}};
  std::vector<tk::Element> pills;
  for (const FilmLength& f : offered)
    pills.push_back(option_pill(film_label(f), same_film(f, v.film_length), Message(m::MapSetFilm{f})));
  rows.push_back(pill_row(std::move(pills)));
  // With the whole story on, the box keeps showing the stored value but gets no callback, so it
  // cannot send a change.
  std::optional<std::function<Message(bool)>> express;
  if (!v.whole_story) express = [](bool on) { return Message(m::MapToggleExpress{on}); };
  rows.push_back(labelled_checkbox(v.express, "map.express", std::move(express)));
  // The note names the fixed length, so it needs a film in seconds as well as the cut flag.
  // Outside the short film it is not shown, even if stands_cut is still set.
  if (const auto* s = std::get_if<film::Seconds>(&v.film_length); s && v.express && !v.whole_story && v.stands_cut)
    rows.push_back(map_panel_muted(lookup_text_with_args("map.stands_cut", {{"n", fmt_u(s->v0)}})));
  if (std::holds_alternative<film::Auto>(v.film_length)) {
    // Only the slider's position is clamped. The label prints the stored value, so a tempo of 700
    // reads 700 while the handle stands at 600.
    const float tempo = std::clamp(static_cast<float>(v.road_tempo), 50.0f, 600.0f);
    rows.push_back(map_panel_column(
        {tk::element(tk::row({map_panel_muted(lookup_text("map.road_tempo")),
                              map_panel_muted(lookup_text_with_args("map.road_tempo_value", {{"n", fmt_u(v.road_tempo)}}))})
                         .spacing(4)
                         .align_y(tk::Alignment::Center)),
         tk::element(tk::slider(50, 600, tempo,
                                [](float x) {
                                  // Clamped again before rounding, so the cast to 16 bits receives
                                  // a number from 50 to 600: 124.6 is sent as 125.
                                  const auto pct = static_cast<std::uint16_t>(std::lround(std::clamp(x, 50.0f, 600.0f)));
                                  return msg(m::MapRoadTempo{pct});
                                })
                         .step(10)
                         .height(16)
                         .width(tk::fill()))},
        2));
    // The "unknown" text stays until the state has a length. A known one is rounded to whole
    // seconds, with halves going up: 42.5 shows as 43.
    std::string length = lookup_text("map.auto_length_unknown");
    // From ▶ to the end card, as the film plays it: the title card, the
    // stops, the tail and the legacy part.
    if (v.length_to_end_card)
      length = lookup_text_with_args("map.auto_length",
                                     {{"n", fmt_u(static_cast<std::uint64_t>(std::round(*v.length_to_end_card)))}});
    rows.push_back(map_panel_muted(std::move(length)));
  }
  return panel_section_with_child("timeline", lookup_text("map.film"), map_panel_column(std::move(rows), 6));
}

tk::Element cinema_legacy_section(const MapViewState& v) {
  // Off, Auto and the fixed lengths of 1 to 6 seconds make eight pills. The labels below may call
  // std::get<legacy::Seconds> because the other two kinds are tested first.
  std::vector<LegacyCard> offered = {legacy::Off{}, legacy::Auto{}};
  for (std::uint8_t s = 1; s <= 6; ++s) offered.push_back(legacy::Seconds{s});
  std::vector<tk::Element> pills;
  for (const LegacyCard& l : offered) {
    std::string label = std::holds_alternative<legacy::Off>(l)    ? lookup_text("map.legacy_off")
                        : std::holds_alternative<legacy::Auto>(l) ? lookup_text("map.legacy_auto")
                                                                  : lookup_text_with_args(
                                                                        "map.film_seconds",
                                                                        {{"n", fmt_u(std::get<legacy::Seconds>(l).v0)}});
    // With the whole story the legacy does not apply: no pill selected, none active.
    const bool applies = !v.whole_story;
    pills.push_back(option_pill(std::move(label), applies && l == v.legacy,
                                applies ? std::optional<Message>(m::MapSetLegacy{l}) : std::nullopt));
  }
  // The switch can be changed only with a legacy of fixed seconds and without the whole story.
  // With Off or Auto it still shows its stored value.
  std::optional<std::function<Message(bool)>> card;
  if (std::holds_alternative<legacy::Seconds>(v.legacy) && !v.whole_story)
    card = [](bool on) { return Message(m::MapToggleLegacyCard{on}); };
  return panel_section_with_child(
      "timeline", lookup_text("map.legacy"),
      map_panel_column({pill_row(std::move(pills)), labelled_checkbox(v.legacy_card, "map.legacy_card", std::move(card))}, 6));
}


// A card is shown at the start or at the end.
bool film_shows_a_card(const MapViewState& v) { return v.opening_card || v.end_card != EndCard::Off; }

// Shared by the style pills and the end card note, so both name a style alike. The return after
// the switch serves a value outside the three enumerators.
std::string_view card_style_key(TitleCard style) {
  switch (style) {
    case TitleCard::Named: return "map.title_named";
    case TitleCard::Riddle: return "map.title_riddle";
    case TitleCard::Portrait: return "map.title_portrait";
  }
  return "map.title_named";
}

// The pills of a table of (value, label key), the current value selected;
// inactive ones send nothing and show no selection.
template <class T, std::size_t N, class Make>
std::vector<tk::Element> cinema_choice_pills(const std::pair<T, std::string_view> (&table)[N], T current, bool active,
                                             Make make) {
  // The table fixes the order of the pills, and make turns a value into its message. It is called
  // only when the group is active.
  std::vector<PillEntry> entries;
  for (const auto& [value, key] : table)
    entries.push_back({key, active && current == value, active ? std::optional<Message>(make(value)) : std::nullopt});
  std::vector<tk::Element> pills;
  option_pills_from_list(pills, entries);
  return pills;
}

// The "▸ More…" / "▾ More…" button of a section.
tk::Element cinema_more_button(bool open, MapMoreSection which) {
  // The arrow shows the present state, while the message carries the opposite one: an open section
  // sends false.
  std::string label = std::string(open ? "▾" : "▸") + " " + lookup_text("filters.more");
  return tk::element(tk::button(map_panel_text(std::move(label), 12))
                         .padding(tk::Padding(3, 8))
                         .style(ghost_button_style)
                         .on_press(msg(m::MapFiltersMore{which, !open})));
}

tk::Element cinema_cards_section(const MapViewState& v, const MapPanelInputs& in) {
  // True if either card is shown. The controls that matter to both cards, such as the riddle mask
  // and the title line, depend on this rather than on the opening card alone.
  const bool shown = film_shows_a_card(v);
  const bool riddle = v.title_card == TitleCard::Riddle;
  std::vector<tk::Element> rows;
  rows.push_back(option_group(
      lookup_text("map.title_card"),
      {option_pill(lookup_text("map.title_card_on"), v.opening_card, Message(m::MapSetOpeningCard{true})),
       option_pill(lookup_text("map.title_card_none"), !v.opening_card, Message(m::MapSetOpeningCard{false}))}));
  const std::pair<TitleCard, std::string_view> style_pills[] = {{TitleCard::Named, card_style_key(TitleCard::Named)},
                                                                {TitleCard::Portrait, card_style_key(TitleCard::Portrait)},
                                                                {TitleCard::Riddle, card_style_key(TitleCard::Riddle)}};
  // The style stays selectable even when no card is shown, so it can be set before a card is
  // turned on.
  rows.push_back(option_group(lookup_text("map.card_style"),
                              cinema_choice_pills(style_pills, v.title_card, true,
                                                  [](TitleCard c) { return Message(m::MapSetTitleCard{c}); })));
  // Without an opening card the chosen style still applies to the end card, and this note says so,
  // naming the style.
  if (!v.opening_card && v.end_card != EndCard::Off)
    rows.push_back(map_panel_muted(
        lookup_text_with_args("map.end_card_reveals", {{"style", lookup_text(card_style_key(v.title_card))}})));
  const std::pair<EndCard, std::string_view> end_pills[] = {{EndCard::AtTheEnd, "map.end_card_at_end"},
                                                            {EndCard::AfterTheDrawing, "map.end_card_after"},
                                                            {EndCard::Off, "map.end_card_off"}};
  rows.push_back(option_group(lookup_text("map.end_card"),
                              cinema_choice_pills(end_pills, v.end_card, true,
                                                  [](EndCard e) { return Message(m::MapSetEndCard{e}); })));
  if (v.end_card == EndCard::AfterTheDrawing) rows.push_back(map_panel_muted(lookup_text("map.end_card_after_note")));
  // The masks are left out for the other styles, not just made inactive. For a riddle with neither
  // card shown, the pills appear without selection or message.
  if (riddle) {
    const std::pair<RiddleMask, std::string_view> mask_pills[] = {{RiddleMask::Question, "map.riddle_mask_question"},
                                                                  {RiddleMask::Shadow, "map.riddle_mask_shadow"},
                                                                  {RiddleMask::Silhouette, "map.riddle_mask_alpha"}};
    rows.push_back(option_group(lookup_text("map.riddle_mask"),
                                cinema_choice_pills(mask_pills, v.riddle_mask, shown,
                                                    [](RiddleMask k) { return Message(m::MapSetRiddleMask{k}); })));
    // The mask that can be drawn depends on the portrait, so it may differ from the chosen one.
    // The stored choice is not changed; a note explains the difference.
    const RiddleMask drawn = effective_riddle_mask(v.riddle_mask, in.portrait);
    if (shown && drawn != v.riddle_mask) {
      // The order of the tests matters: a missing portrait is named first, since it explains the
      // change whatever mask is drawn. With a portrait, falling back to Question gives the shape
      // note, and another fallback the alpha note.
      const std::string_view note = !in.portrait                    ? "map.riddle_mask_no_portrait"
                                    : drawn == RiddleMask::Question ? "map.riddle_mask_no_shape"
                                                                    : "map.riddle_mask_no_alpha";
      rows.push_back(map_panel_muted(lookup_text(note)));
    }
  }
  std::vector<tk::Element> more;
  more.push_back(cinema_more_button(v.more_cards, MapMoreSection::Cards));
  // The button above is there in both states; the extra controls are built only while the section
  // is open. Closing it hides them and leaves their values as they were.
  if (v.more_cards) {
    std::vector<tk::Element> extra;
    if (riddle) {
      const std::pair<RiddleHint, std::string_view> hint_pills[] = {{RiddleHint::EventAndPlace, "map.riddle_hint_place"},
                                                                    {RiddleHint::EventOnly, "map.riddle_hint_event"},
                                                                    {RiddleHint::Note, "map.riddle_hint_note"}};
      extra.push_back(option_group(lookup_text("map.riddle_hint"),
                                   cinema_choice_pills(hint_pills, v.riddle_hint, true,
                                                       [](RiddleHint h) { return Message(m::MapSetRiddleHint{h}); })));
      // Warns only when both hold: the hint is taken from the note, and notes are shown in the
      // captions too.
      if (v.riddle_hint == RiddleHint::Note && v.caption_notes)
        extra.push_back(map_panel_muted(lookup_text("map.riddle_hint_note_warn")));
      std::optional<std::function<Message(bool)>> call;
      if (shown) call = [](bool on) { return Message(m::MapToggleRiddleCall{on}); };
      extra.push_back(labelled_checkbox(v.riddle_call, "map.riddle_call", std::move(call)));
    }
    // Listed for all card styles, unlike the hint and the call above, but it can be changed only
    // while the style is Riddle.
    std::optional<std::function<Message(bool)>> counter;
    if (riddle) counter = [](bool on) { return Message(m::MapToggleHintCounter{on}); };
    extra.push_back(labelled_checkbox(v.hint_counter, "map.hint_counter_switch", std::move(counter)));
    // Left out altogether when the inputs carry no earth_radius_km, instead of being shown
    // inactive.
    if (in.earth_radius_km)
      extra.push_back(labelled_checkbox(v.odometer, "map.odometer_switch",
                                        [](bool on) { return Message(m::MapToggleOdometer{on}); }));
    // The title line is open to typing when either card is shown. The end line below needs the end
    // card, so an opening card alone does not open it.
    extra.push_back(labelled_text_input("map.title_line", "map.title_line_hint", v.title_line, shown,
                                        [](std::string t) { return Message(m::MapTitleLine{std::move(t)}); }));
    extra.push_back(labelled_text_input("map.end_line", "map.end_line_hint", v.end_line, v.end_card != EndCard::Off,
                                        [](std::string t) { return Message(m::MapEndLine{std::move(t)}); }));
    more.push_back(map_panel_column(std::move(extra), 6));
  }
  rows.push_back(map_panel_column(std::move(more), 4));
  return panel_section_with_child("people", lookup_text("map.cards_group"), map_panel_column(std::move(rows), 6));
}

tk::Element cinema_camera_section(const MapViewState& v) {
  const std::pair<FollowTarget, std::string_view> target_pills[] = {{FollowTarget::Centre, "map.follow_centre"},
                                                                    {FollowTarget::Clear, "map.follow_clear"},
                                                                    {FollowTarget::Whole, "map.follow_whole"}};
  // Passing v.follow as the active flag means that with following off no target is lit and none
  // can be sent; the stored target is kept and lights up again when following is turned on.
  std::vector<tk::Element> targets = cinema_choice_pills(
      target_pills, v.follow_target, v.follow, [](FollowTarget t) { return Message(m::MapSetFollowTarget{t}); });
  return panel_section_with_child(
      "camera", lookup_text("map.camera"),
      map_panel_column({labelled_checkbox(v.follow, "map.follow", [](bool on) { return Message(m::MapToggleFollow{on}); }),
                        option_group(lookup_text("map.follow_target"), std::move(targets))},
                       4));
}

// The sound switches in their display order, and the kinds of the user's
// own files in theirs: the two lists differ ("Cards" against the title and
// end cards).
constexpr std::pair<SoundChannel, std::string_view> kCinemaSoundSwitches[] = {
    {SoundChannel::Events, "map.sound_events"}, {SoundChannel::Cards, "map.sound_cards"},
    {SoundChannel::Lines, "map.sound_lines"},   {SoundChannel::Music, "map.sound_music"},
    {SoundChannel::Side, "map.sound_side"}};
constexpr std::pair<SoundSlot, std::string_view> kCinemaSoundFiles[] = {
    {SoundSlot::Events, "map.sound_events"}, {SoundSlot::Title, "map.sound_title"}, {SoundSlot::End, "map.sound_end"},
    {SoundSlot::Lines, "map.sound_lines"},   {SoundSlot::Music, "map.sound_music"}, {SoundSlot::Side, "map.sound_side"}};

// Maps a switch to its own flag in the config, so the frame section can draw the switches in one
// loop. A new channel needs a case here, or its box would show as off.
bool sound_switch_on(const corvane::SoundConfig& s, SoundChannel channel) {
  switch (channel) {
    case SoundChannel::Events: return s.events;
    case SoundChannel::Cards: return s.cards;
    case SoundChannel::Lines: return s.lines;
    case SoundChannel::Music: return s.music;
    case SoundChannel::Side: return s.side;
  }
  return false;
}

tk::Element cinema_small_button(std::string_view key, Message message) {
  return tk::element(tk::button(map_panel_text(lookup_text(key), 12))
                         .padding(tk::Padding(3, 8))
                         .style(pill_button_style)
                         .on_press(msg(std::move(message))));
}

tk::Element cinema_frame_section(const MapViewState& v, const MapPanelInputs& in) {
  // Without a sound config the section is drawn from a default one. It is static, so the reference
  // below stays valid and it is built only once.
  static const corvane::SoundConfig kNoSound;
  const corvane::SoundConfig& sound = in.sound ? *in.sound : kNoSound;
  std::vector<tk::Element> rows;
  rows.push_back(labelled_checkbox(v.progress_bar, "map.progress_bar",
                                   [](bool on) { return Message(m::MapToggleProgressBar{on}); }));
  rows.push_back(labelled_checkbox(v.watermark, "map.watermark", [](bool on) { return Message(m::MapToggleWatermark{on}); }));
  rows.push_back(map_panel_muted(lookup_text("map.sound")));
  // A stored value outside 0..1 shows at the nearer end.
  const float volume = std::isnan(sound.volume) ? 0.0f : std::clamp(sound.volume, 0.0f, 1.0f);
  // The volume was tested for NaN first, because the comparisons in clamp are false for NaN and
  // would let it through. The slider then works from 0 to 1 in steps of 0.05 and sends its raw
  // value.
  rows.push_back(tk::element(
      tk::row({map_panel_muted(lookup_text("map.sound_volume")),
               tk::element(tk::slider(0, 1, volume, [](float x) { return msg(m::SoundVolume{x}); })
                               .step(0.05f)
                               .height(16)
                               .width(tk::fill()))})
          .spacing(4)
          .align_y(tk::Alignment::Center)
          .width(tk::fill())));
  // The callback copies the channel, because it runs after the loop variable is gone.
  for (const auto& [channel, key] : kCinemaSoundSwitches)
    rows.push_back(labelled_checkbox(sound_switch_on(sound, channel), key,
                                     [channel](bool on) { return Message(m::SoundSwitch{channel, on}); }));
  std::vector<tk::Element> more;
  more.push_back(cinema_more_button(v.more_sound, MapMoreSection::Sound));
  if (v.more_sound) {
    std::vector<tk::Element> files;
    files.push_back(map_panel_muted(lookup_text("map.sound_files")));
    for (const auto& [slot, key] : kCinemaSoundFiles) {
      // Empty when the slot has no file of the user's own; the row then names the built-in sound.
      const std::optional<std::string> own = corvane::own_sound_file(sound.files, slot, in.sounds_folder);
      std::vector<tk::Element> row;
      row.push_back(tk::element(
          map_panel_text(lookup_text(key) + " — " + (own ? *own : lookup_text("map.sound_builtin")), 13)));
      row.push_back(cinema_small_button("map.sound_choose", m::SoundPickFile{slot}));
      // Going back to the default is offered only where there is a file of the user's own to drop,
      // so an untouched slot has just the choose button.
      if (own) row.push_back(cinema_small_button("map.sound_default", m::SoundFileDefault{slot}));
      files.push_back(tk::element(tk::wrapping_row(std::move(row)).spacing(4).align_y(tk::Alignment::Center)));
    }
    more.push_back(map_panel_column(std::move(files), 2));
  }
  rows.push_back(map_panel_column(std::move(more), 4));
  return panel_section_with_child("timeline", lookup_text("map.frame"), map_panel_column(std::move(rows), 6));
}

}  // namespace

// At most one preset can match: the short ones need express on and the full one needs it off, and
// the title card parts the two short ones. ShortRiddle also needs the place hint and the call,
// while ShortStory ignores both.
std::optional<MapPresetKind> active_map_preset(const MapViewState& v) {
  if (v.express && !v.whole_story) {
    if (holds_short_film(v) && v.title_card == TitleCard::Portrait) return MapPresetKind::ShortStory;
    if (holds_short_film(v) && v.title_card == TitleCard::Riddle && v.riddle_hint == RiddleHint::EventAndPlace &&
        v.riddle_call)
      return MapPresetKind::ShortRiddle;
    // A short film that misses by one value, say a text scale of 240 instead of 250, ends here as
    // custom.
    return std::nullopt;
  }
  // Express together with the whole story reaches this line and matches nothing, since the full
  // film requires express off.
  if (!v.express && holds_full_film(v)) return MapPresetKind::FullFilm;
  return std::nullopt;
}

tk::Element cinema_tab_view(const MapPanelInputs& in) {
  // Lets the tab be drawn without a view, from default values. Being static, it outlives the
  // reference taken to it.
  static const MapViewState kNoCinemaView;
  const MapViewState& v = in.view ? *in.view : kNoCinemaView;
  std::vector<tk::Element> blocks;
  blocks.push_back(cinema_preset_card(v));
  blocks.push_back(cinema_film_section(v));
  blocks.push_back(cinema_legacy_section(v));
  blocks.push_back(cinema_cards_section(v, in));
  blocks.push_back(cinema_camera_section(v));
  blocks.push_back(cinema_frame_section(v, in));
  // Sends MapCinema{true} whatever the current state is; this button has no way to send false.
  blocks.push_back(tk::element(tk::button(map_panel_text(lookup_text("map.clean_frame"), 12))
                                   .padding(tk::Padding(3, 8))
                                   .style(primary_pill_style)
                                   .on_press(msg(m::MapCinema{true}))));
  return map_panel_column(std::move(blocks), 8);
}

}  // namespace corvane::ui
