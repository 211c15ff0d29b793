#include "gui/panels/map_cinema.hpp"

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
#include "gui/panels/map_panel_kit.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

std::string fmt_u(std::uint64_t n) { return fmt::format("{}", n); }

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
  return v.express && !v.whole_story && film_seconds_is(v.film_length, 15) && legacy_seconds_is(v.legacy, 3) &&
         v.legacy_card && !v.opening_card && v.end_card == EndCard::AtTheEnd && v.captions &&
         v.caption_style == CaptionStyle::Band && v.text_scale == 250 && !v.dot_labels && v.follow &&
         v.follow_target == FollowTarget::Whole && v.progress_bar && v.caption_notes && v.read_along;
}

bool holds_full_film(const MapViewState& v) {
  return !v.express && std::holds_alternative<film::Unlimited>(v.film_length) &&
         std::holds_alternative<legacy::Auto>(v.legacy) && v.title_card == TitleCard::Named && v.opening_card &&
         v.end_card == EndCard::AfterTheDrawing && v.captions && v.caption_style == CaptionStyle::Classic &&
         v.text_scale == 100 && v.dot_labels && v.follow && v.follow_target == FollowTarget::Centre &&
         v.caption_notes && v.read_along;
}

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
  const std::optional<MapPresetKind> active = active_map_preset(v);
  std::vector<tk::Element> pills;
  const auto preset = [&](std::string_view key, MapPresetKind kind) {
    pills.push_back(option_pill(lookup_text(key), active == kind, Message(m::MapPreset{kind})));
  };
  preset("map.preset_short_story", MapPresetKind::ShortStory);
  preset("map.preset_short_riddle", MapPresetKind::ShortRiddle);
  preset("map.preset_full_film", MapPresetKind::FullFilm);
  const bool custom = !active;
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
  std::optional<std::function<Message(bool)>> express;
  if (!v.whole_story) express = [](bool on) { return Message(m::MapToggleExpress{on}); };
  rows.push_back(labelled_checkbox(v.express, "map.express", std::move(express)));
  if (const auto* s = std::get_if<film::Seconds>(&v.film_length); s && v.express && !v.whole_story && v.stands_cut)
    rows.push_back(map_panel_muted(lookup_text_with_args("map.stands_cut", {{"n", fmt_u(s->v0)}})));
  if (std::holds_alternative<film::Auto>(v.film_length)) {
    const float tempo = std::clamp(static_cast<float>(v.road_tempo), 50.0f, 600.0f);
    rows.push_back(map_panel_column(
        {tk::element(tk::row({map_panel_muted(lookup_text("map.road_tempo")),
                              map_panel_muted(lookup_text_with_args("map.road_tempo_value", {{"n", fmt_u(v.road_tempo)}}))})
                         .spacing(4)
                         .align_y(tk::Alignment::Center)),
         tk::element(tk::slider(50, 600, tempo,
                                [](float x) {
                                  const auto pct = static_cast<std::uint16_t>(std::lround(std::clamp(x, 50.0f, 600.0f)));
                                  return msg(m::MapRoadTempo{pct});
                                })
                         .step(10)
                         .height(16)
                         .width(tk::fill()))},
        2));
    std::string length = lookup_text("map.auto_length_unknown");
    if (v.auto_length) {
      const double seconds = *v.auto_length + (v.opening_card ? 2.5 : 0.0);
      length = lookup_text_with_args("map.auto_length", {{"n", fmt_u(static_cast<std::uint64_t>(std::round(seconds)))}});
    }
    rows.push_back(map_panel_muted(std::move(length)));
  }
  return panel_section_with_child("timeline", lookup_text("map.film"), map_panel_column(std::move(rows), 6));
}

tk::Element cinema_legacy_section(const MapViewState& v) {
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
  std::optional<std::function<Message(bool)>> card;
  if (std::holds_alternative<legacy::Seconds>(v.legacy) && !v.whole_story)
    card = [](bool on) { return Message(m::MapToggleLegacyCard{on}); };
  return panel_section_with_child(
      "timeline", lookup_text("map.legacy"),
      map_panel_column({pill_row(std::move(pills)), labelled_checkbox(v.legacy_card, "map.legacy_card", std::move(card))}, 6));
}

}  // namespace

std::optional<MapPresetKind> active_map_preset(const MapViewState& v) {
  if (v.express && !v.whole_story) {
    if (holds_short_film(v) && v.title_card == TitleCard::Portrait) return MapPresetKind::ShortStory;
    if (holds_short_film(v) && v.title_card == TitleCard::Riddle && v.riddle_hint == RiddleHint::EventAndPlace &&
        v.riddle_call)
      return MapPresetKind::ShortRiddle;
    return std::nullopt;
  }
  if (!v.express && holds_full_film(v)) return MapPresetKind::FullFilm;
  return std::nullopt;
}

tk::Element cinema_tab_view(const MapPanelInputs& in) {
  static const MapViewState kNoCinemaView;
  const MapViewState& v = in.view ? *in.view : kNoCinemaView;
  std::vector<tk::Element> blocks;
  blocks.push_back(cinema_preset_card(v));
  blocks.push_back(cinema_film_section(v));
  blocks.push_back(cinema_legacy_section(v));
  blocks.push_back(tk::element(tk::button(map_panel_text(lookup_text("map.clean_frame"), 12))
                                   .padding(tk::Padding(3, 8))
                                   .style(primary_pill_style)
                                   .on_press(msg(m::MapCinema{true}))));
  return map_panel_column(std::move(blocks), 8);
}

}  // namespace corvane::ui
