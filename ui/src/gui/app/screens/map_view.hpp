#pragma once
// The open map's switches and its filter record: what the side panel shows
// and its messages change. The map tab holds one of each.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.hpp"
#include "gui/app/map_options.hpp"

namespace corvane::ui {

// A person the find-person field matched: id and display name.
struct MapLocateMatch {
  std::string id;
  std::string name;
  bool operator==(const MapLocateMatch&) const = default;
};

struct MapViewState {
  // Film: its length and timing.
  FilmLength film_length = film::Unlimited{};
  bool express = false;
  std::uint16_t road_tempo = 100;
  LegacyCard legacy = legacy::Auto{};
  bool legacy_card = true;
  // Kept by the express timing: the captions do not fit the chosen seconds;
  // the Auto film's computed length in seconds, once known.
  bool stands_cut = false;
  std::optional<double> auto_length;
  // The Auto film's length in seconds from ▶ to the end card, as the film
  // plays it (title card and legacy part included), once measured.
  std::optional<double> length_to_end_card;

  // Cards and riddle.
  bool opening_card = true;
  EndCard end_card = EndCard::AtTheEnd;
  TitleCard title_card = TitleCard::Portrait;
  bool riddle_call = true;
  RiddleHint riddle_hint = RiddleHint::EventAndPlace;
  RiddleMask riddle_mask = RiddleMask::Question;
  bool hint_counter = true;
  std::string title_line;
  std::string end_line;

  // Camera, frame and overlays.
  bool follow = true;
  FollowTarget follow_target = FollowTarget::Centre;
  bool progress_bar = true;
  bool watermark = true;
  bool odometer = false;

  // Captions and words.
  bool dot_labels = true;
  bool captions = true;
  bool caption_notes = false;
  bool key_stops = true;
  bool read_along = false;
  std::uint16_t reading_tempo = 100;
  std::uint16_t text_scale = 100;
  CaptionStyle caption_style = CaptionStyle::Classic;

  // Map content.
  bool whole_story = false;
  FadeAfter fade = fade::Years{15};
  corvane::MapLook look;
  bool labels = true;
  bool places = true;
  bool cities = true;
  bool clusters = false;
  bool marriages = true;
  bool trails = true;
  bool rivers = true;
  bool provinces = false;
  bool countries = true;
  bool historical_names = true;
  bool ages = false;
  bool annotations = true;
  bool urban = false;
  bool legend = true;
  MapFan fan = MapFan::People;
  bool hide_story_overlays = false;

  // The find-person field: the text typed, its matches, the located person.
  std::string locate_search;
  std::vector<MapLocateMatch> locate_matches;
  std::optional<std::string> located;
  std::optional<std::string> located_label;

  // The person pinned on the map; the family rings around the focus person.
  std::optional<std::string> pinned_person;
  std::uint8_t family_rings = 0;
  std::set<std::string> ring_persons;

  // Which of the film's "more" sections are open.
  bool more_cards = false;
  bool more_sound = false;
};

struct MapFilterState {
  std::int32_t year = 0;
  std::uint8_t month = 0;  // 0 none, else 1..12
  std::optional<std::pair<std::int32_t, std::int32_t>> year_span;
  std::optional<std::string> surname;
  std::optional<std::string> tag;
  std::set<EventBucket> hidden_buckets;
  std::optional<std::set<std::string>> only;
  // Present exactly on a life-story map: the lineage the story follows.
  std::optional<std::map<std::string, std::string>> lineage;
  std::optional<std::string> lineage_root;
  bool deceased = true;
  MapPoints points = MapPoints::People;
  bool full_spouse_route = false;
  bool full_descendant_routes = false;
  bool afterlife = false;
  std::uint8_t journey_generations = 3;
  bool operator==(const MapFilterState&) const = default;
};

}  // namespace corvane::ui
