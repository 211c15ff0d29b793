#pragma once
// What the map area's canvases draw: one record gathered by the map screen
// once per view and copied into each canvas of the stack. The copies share
// image data and borrow the large records (layout, plan, era store, render
// cache) instead of copying them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "config/app_config.hpp"
#include "gui/app/map_options.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/legacy.hpp"
#include "gui/views/map/playback/clocks.hpp"
#include "gui/views/map/portrait.hpp"
#include "gui/views/map/stage.hpp"
#include "tk/image.hpp"

namespace corvane::ui {

// How a riddle card hides the film's person.
enum class RiddleMaskShape : std::uint8_t { Shadow, Silhouette, QuestionMark };

struct MapCardRiddle {
  std::optional<tk::ImageHandle> image;
  RiddleMaskShape shape = RiddleMaskShape::QuestionMark;
};
// The card's picture: the person's round portrait, or the riddle's mask.
using MapCardPicture = std::variant<Portrait, MapCardRiddle>;

// The text and picture of one film card (title, legacy or end card).
struct MapCardContent {
  std::optional<MapCardPicture> picture;
  std::string title;
  std::vector<std::string> lines;
  std::vector<std::string> legacy_lines;
  std::optional<std::string> call_line;
};

// The card of the moment and how far it has faded in.
struct StoryCard {
  MapCardContent content;
  float opacity = 1;
  HoldCardKind kind = HoldCardKind::Opening;
};

// "Hint {n}/{total}" of a riddle film.
struct HintCounter {
  std::uint16_t n = 0;
  std::uint16_t total = 0;
  bool operator==(const HintCounter&) const = default;
};

// The four label settings of the map, as config.toml holds them.
struct MapLabelSettings {
  std::optional<std::uint64_t> recent_labels_life;
  std::optional<std::uint64_t> recent_labels;
  std::uint64_t label_limit = 0;
  std::uint64_t cluster_above = 0;
};

// The watermark's logo and its width-to-height ratio.
struct MapWatermark {
  tk::ImageHandle image;
  float ratio = 1;
};

// The editor's selected element: its kind's tag word and its index.
struct MapEditorSelection {
  std::string tag;
  std::uint64_t index = 0;
};

inline constexpr std::uint8_t kNoRiddleHint = 3;

struct MapScene {
  MapLabelSettings label_settings;
  std::optional<MapEditorSelection> editor_selection;
  std::optional<double> odometer_km;
  std::optional<MapWatermark> watermark;
  std::optional<StoryCard> card;
  std::optional<std::string> picking_place;
  std::optional<float> film_progress;  // 0..1
  // The film the map plays (its route run) and the film time of the view.
  std::shared_ptr<const RouteRun> run;
  std::optional<FilmTime> playback_time;
  std::shared_ptr<const EraStore> era_store;
  std::shared_ptr<const MapLayout> layout;
  std::shared_ptr<MapRenderCache> render_cache;
  std::vector<std::pair<double, double>> editor_points;  // latitude, longitude
  // Written by the interactive canvas's painter on every draw; read by the
  // playback to keep the camera's target in view.
  std::shared_ptr<tk::Size> canvas_size;
  tk::Vector pan;
  std::string located_person;
  std::string pinned_person;
  std::optional<Stage> stage;
  // The second era's year and the cross-fade's weight.
  std::optional<std::pair<std::uint32_t, float>> era_fade;
  FadeAfter fade = fade::Years{15};
  std::int32_t year = 0;
  float zoom = 1;
  float min_zoom = 0;
  float legend_height = 0;
  std::optional<HintCounter> hint_counter;
  corvane::MapLook look;
  bool date_pill = false;
  bool pinned_bar = false;
  LegacyCard legacy = legacy::Auto{};
  std::uint16_t text_scale = 100;
  bool labels = true;
  bool dot_labels = true;
  bool places = true;
  bool hide_story_overlays = false;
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
  std::uint8_t editor_flag = 0;
  MapPoints points = MapPoints::People;
  MapFan fan = MapFan::People;
  bool whole_story = false;
  bool captions_live = false;
  bool caption_notes = false;
  bool key_stops = false;
  bool watermark_over_card = false;
  CaptionStyle caption_style = CaptionStyle::Classic;
  std::uint8_t riddle_hint = kNoRiddleHint;  // 0 event, 1 note, 2 place; 3 no riddle
  MapEditorTool editor_tool = MapEditorTool::Off;
  std::uint8_t month = 0;  // 0 none, else 1..12
  // The interactive canvas's record of this view: the fan above the map and
  // the film's caption read the same fans, caption pick and camera.
  std::shared_ptr<const MapCanvas> map_canvas;
};

}  // namespace corvane::ui
