#pragma once
// The film settings a map tab copies from the life-story settings, as the
// film's planning and clocks read them.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "config/app_config.hpp"
#include "gui/app/map_options.hpp"

namespace corvane::ui {

struct MapFilmSettings {
  FilmLength film_length = film::Unlimited{};
  // The length of an automatic express film, as its time map gives it.
  std::optional<std::chrono::nanoseconds> auto_length;
  bool express = false;
  bool whole_story = false;  // scope Whole
  LegacyCard legacy_length = legacy::Auto{};
  bool legacy_card = true;
  bool progress_bar = true;
  bool captions = true;
  bool caption_notes = false;
  bool key_stops = true;
  bool show_ages = false;
  bool trails = true;
  bool read_along = false;
  bool labels = false;
  bool dot_labels = true;
  std::uint16_t reading_tempo = 100;  // 50..250
  std::uint16_t road_tempo = 100;     // 50..600
  TitleCard title_card = TitleCard::Portrait;
  RiddleHint riddle_hint = RiddleHint::EventAndPlace;
  FollowTarget follow_target = FollowTarget::Centre;
  std::uint8_t speed = 1;  // months per tick step of an unlimited film
  std::uint8_t journey_generations = 3;
  std::vector<std::uint64_t> generation_counts;  // descendants per generation
  bool operator==(const MapFilmSettings&) const = default;

  // The settings of config.toml, the tempos clamped into their ranges
  // (a hand-edited file may hold anything).
  static MapFilmSettings from_config(const LifeStoryConfig& c) {
    MapFilmSettings s;
    if (c.film_auto) s.film_length = film::Auto{};
    else if (c.film_seconds > 0) s.film_length = film::Seconds{c.film_seconds};
    s.express = c.express;
    s.whole_story = c.whole_story;
    if (c.legacy_off) s.legacy_length = legacy::Off{};
    else if (c.legacy_seconds > 0) s.legacy_length = legacy::Seconds{c.legacy_seconds};
    s.legacy_card = c.legacy_card;
    s.progress_bar = c.progress_bar;
    s.captions = c.captions;
    s.caption_notes = c.caption_notes;
    s.key_stops = c.key_stops;
    s.read_along = c.read_along;
    s.dot_labels = c.dot_labels;
    s.reading_tempo = std::clamp<std::uint16_t>(c.reading_tempo, 50, 250);
    s.road_tempo = std::clamp<std::uint16_t>(c.road_tempo, 50, 600);
    // The settings' enumerations list their values in the same order.
    s.title_card = static_cast<TitleCard>(c.title_card);
    s.riddle_hint = static_cast<RiddleHint>(c.riddle_hint);
    s.follow_target = static_cast<FollowTarget>(c.follow_target);
    s.journey_generations = c.generations;
    return s;
  }
};

}  // namespace corvane::ui
