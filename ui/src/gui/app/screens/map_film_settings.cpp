/*
 * Carries the film settings between the saved life-story record and a map tab's view and filters,
 * once in each direction. The record spells a choice as a flag plus a number, where the view holds
 * a variant, so both directions must agree on which flag wins and what zero means. A setting added
 * to one function needs its counterpart in the other, or it is lost on saving or loading. The look
 * layers are only read in here; the record written back doesn't include them.
 */
#include "gui/app/screens/map_film_settings.hpp"

#include <variant>

namespace corvane::ui {

namespace {

// Converts by number, not by name: both enumerations must list their values in the same order, and
// nothing checks that the number names a value.
template <class To, class From>
To same_choice(From from) {
  return static_cast<To>(static_cast<std::uint8_t>(from));
}

}  // namespace

void seed_map_view(MapViewState& v, MapFilterState& f, const corvane::LifeStoryConfig& s, const corvane::MapLook& look) {
  // The flag wins over the number: auto with 90 seconds is Auto, 90 alone is Seconds{90}, and 0
  // without the flag is Unlimited.
  if (s.film_auto)
    v.film_length = film::Auto{};
  else if (s.film_seconds > 0)
    v.film_length = film::Seconds{s.film_seconds};
  else
    v.film_length = film::Unlimited{};
  v.express = s.express;
  v.road_tempo = s.road_tempo;
  v.whole_story = s.whole_story;
  v.dot_labels = s.dot_labels;
  v.captions = s.captions;
  v.progress_bar = s.progress_bar;
  v.watermark = s.watermark;
  v.caption_notes = s.caption_notes;
  v.key_stops = s.key_stops;
  v.read_along = s.read_along;
  v.reading_tempo = s.reading_tempo;
  v.opening_card = s.opening_card;
  v.end_card = same_choice<EndCard>(s.end_card);
  v.title_card = same_choice<TitleCard>(s.title_card);
  v.riddle_call = s.riddle_call;
  v.riddle_hint = same_choice<RiddleHint>(s.riddle_hint);
  v.riddle_mask = same_choice<RiddleMask>(s.riddle_mask);
  v.hint_counter = s.hint_counter;
  v.odometer = s.odometer;
  v.title_line = s.title_line;
  v.end_line = s.end_line;
  v.follow = s.follow;
  v.follow_target = same_choice<FollowTarget>(s.follow_target);
  f.journey_generations = s.generations;
  f.full_spouse_route = s.full_spouse_route;
  f.full_descendant_routes = s.full_descendant_routes;
  // Zero years stands for never fading, and the way back writes Never as 0.
  if (s.fade_years == 0)
    v.fade = fade::Never{};
  else
    v.fade = fade::Years{s.fade_years};
  // Off wins over a stored length. Unlike the film length, 0 here means Auto, not unlimited.
  if (s.legacy_off)
    v.legacy = legacy::Off{};
  else if (s.legacy_seconds > 0)
    v.legacy = legacy::Seconds{s.legacy_seconds};
  else
    v.legacy = legacy::Auto{};
  v.legacy_card = s.legacy_card;
  f.afterlife = s.afterlife;
  v.text_scale = s.text_scale;
  v.caption_style = same_choice<CaptionStyle>(s.caption_style);
  v.look = look;
}

// Returns a reference into the caller's look, so assigning to the result flips the layer; it must
// not outlive that look.
bool& look_switch_flag(corvane::MapLook& look, LookSwitch layer) {
  switch (layer) {
    case LookSwitch::Waterlines: return look.waterlines;
    case LookSwitch::Lakes: return look.lakes;
    case LookSwitch::Graticule: return look.graticule;
    case LookSwitch::Paper: return look.paper;
    case LookSwitch::Names: return look.names;
    case LookSwitch::Relief: return look.relief;
  }
  // Reached only by a value outside the listed layers, since a reference has to refer to some
  // flag.
  return look.waterlines;
}

bool look_switch_on(const corvane::MapLook& look, LookSwitch layer) {
  // The cast only lets the one switch serve both functions; the flag is read and copied out, never
  // written.
  return look_switch_flag(const_cast<corvane::MapLook&>(look), layer);
}

// The base comes by value and is returned changed, so the caller's record stays untouched.
corvane::LifeStoryConfig life_story_of_view(const MapViewState& v, const MapFilterState& f, corvane::LifeStoryConfig s) {
  const auto* seconds = std::get_if<film::Seconds>(&v.film_length);
  // Auto and Unlimited both store 0 seconds, and the flag on the next line tells them apart. A
  // length saved beside the auto flag therefore comes back as 0.
  s.film_seconds = seconds ? seconds->v0 : 0;
  s.film_auto = std::holds_alternative<film::Auto>(v.film_length);
  s.express = v.express;
  s.road_tempo = v.road_tempo;
  s.whole_story = v.whole_story;
  s.dot_labels = v.dot_labels;
  s.captions = v.captions;
  s.progress_bar = v.progress_bar;
  s.watermark = v.watermark;
  s.caption_notes = v.caption_notes;
  s.key_stops = v.key_stops;
  s.read_along = v.read_along;
  s.reading_tempo = v.reading_tempo;
  s.opening_card = v.opening_card;
  s.end_card = same_choice<corvane::EndCardMode>(v.end_card);
  s.title_card = same_choice<corvane::TitleCardStyle>(v.title_card);
  s.riddle_call = v.riddle_call;
  s.riddle_hint = same_choice<corvane::RiddleHint>(v.riddle_hint);
  s.riddle_mask = same_choice<corvane::RiddleMask>(v.riddle_mask);
  s.hint_counter = v.hint_counter;
  s.odometer = v.odometer;
  s.title_line = v.title_line;
  s.end_line = v.end_line;
  s.follow = v.follow;
  s.follow_target = same_choice<corvane::FollowTarget>(v.follow_target);
  s.generations = f.journey_generations;
  s.full_spouse_route = f.full_spouse_route;
  s.full_descendant_routes = f.full_descendant_routes;
  const auto* years = std::get_if<fade::Years>(&v.fade);
  s.fade_years = years ? years->v0 : 0;
  const auto* legacy_seconds = std::get_if<legacy::Seconds>(&v.legacy);
  // Off gives true and 0, Auto false and 0, Seconds{5} false and 5, which seeding reads back as
  // the same three choices.
  s.legacy_off = std::holds_alternative<legacy::Off>(v.legacy);
  s.legacy_seconds = legacy_seconds ? legacy_seconds->v0 : 0;
  s.legacy_card = v.legacy_card;
  s.afterlife = f.afterlife;
  s.text_scale = v.text_scale;
  s.caption_style = same_choice<corvane::CaptionStyle>(v.caption_style);
  return s;
}

}  // namespace corvane::ui
