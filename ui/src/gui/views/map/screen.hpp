#pragma once
// The map tab's screen: the header of title, counts and tools, the playback
// bar and the map area, whose body stacks the eight canvases under the
// legend, the empty-map card and the film's date pill and pinned bar.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/clock.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/clustering.hpp"
#include "gui/views/map/cards.hpp"
#include "gui/views/map/scene.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct MapEditorState;

// The film state the screen reads: the tab's playback record (none until
// the tab holds one).
const MapPlayback* map_screen_playback(const MapScreen& screen);

// The canvas record of a tab holding a layout. Before the canvas has told
// its stage, the zoom is the one covering the last size drawn (1 before any).
MapCanvas map_tab_canvas(const MapScreen& screen);

// The side panel's switches as the interactive canvas reads them: the base
// map's look and layers, the Layers tab's points, fans, labels, clusters,
// marriages, trails and ages, the story's fade, the located and pinned
// persons, the captions of the film and the density settings (a limit of 0
// keeps the canvas's own). The switches a life story does not offer keep
// their life-story values there.
void apply_map_view_switches(MapCanvas& canvas, const MapViewState& view, const MapFilterState& filters,
                             bool life_story, const MapLabelSettings& labels);

// What the body reads: borrowed records and the values of the moment.
struct MapBodyInputs {
  MapLabelSettings label_settings;
  std::optional<std::string> picking_place;
  const MapPlayback* playback = nullptr;
  // The film's progress the body shows last; it is raised, never lowered
  // (none: nothing is stored).
  float* progress_shown = nullptr;
  const MapViewState* view = nullptr;
  std::shared_ptr<const MapLayout> layout;
  const FamilyTree* vault = nullptr;
  std::shared_ptr<const EraStore> era_store;
  const MapFilterState* filters = nullptr;
  std::shared_ptr<MapRenderCache> render_cache;
  std::shared_ptr<tk::Size> canvas_size;
  const Portrait* portrait = nullptr;
  std::optional<MapEditorSelection> editor_selection;
  std::vector<std::pair<double, double>> editor_points;
  std::uint8_t editor_flag = 0;
  MapEditorTool editor_tool = MapEditorTool::Off;
  std::string product_name;
  std::optional<double> earth_radius_km;
  std::optional<MapWatermark> watermark_logo;
  tk::Vector pan;
  std::optional<Stage> stage;
  float zoom = 1;
  float min_zoom = 0;
  // The interactive canvas of the tab (the scene's own copy is the others').
  std::optional<MapCanvas> map_canvas;
  // The month clock (the date pill's day) and the era cross-fade's start.
  std::optional<Instant> month_started;
  std::optional<Instant> era_changed_at;
  std::uint32_t era_changed_from = 0;
  bool clean_frame = false;
  bool life_story_mode = false;
  bool show_empty_state = false;
  Instant now{};
};

// The film's time at `now`: none without a run.
std::optional<FilmTime> map_playback_time(const MapPlayback* playback, Instant now);

// The card of the moment and its opacity; none without a hold card.
std::optional<StoryCard> build_story_card(const MapBodyInputs& in, bool watermark_shown);
// "Hint n/total" of a riddle film; none when it does not apply.
std::optional<HintCounter> build_hint_counter(const MapBodyInputs& in);
// The distance travelled along the focus person's route, in kilometres.
std::optional<double> map_odometer_km(const MapBodyInputs& in, const std::optional<StoryCard>& card);
// The film progress bar's value, raised to the one shown before.
std::optional<float> map_film_progress(const MapBodyInputs& in, const std::optional<StoryCard>& card);
// The day of the month clock: 16 a second, stopping at the month's last.
std::uint8_t map_pill_day(std::int32_t year, std::uint8_t month, FilmTime since_start);

// Everything the canvases read, gathered once; the legend's entries are
// handed out when asked for.
MapScene build_map_scene(const MapBodyInputs& in,
                         std::optional<std::vector<MapLegendEntry>>* legend_entries = nullptr);
tk::Element map_screen_body(MapBodyInputs in);

// The card saying the archive holds nobody, with its way to first steps.
tk::Element map_empty_layer();

struct MapScreenInputs {
  const MapScreen* screen = nullptr;
  const FamilyTree* vault = nullptr;
  const MapPanel* people_here = nullptr;
  bool clean_frame = false;
  bool recomputing = false;
  bool show_empty_state = false;
  std::string product_name;
  std::optional<double> earth_radius_km;
  MapLabelSettings label_settings;
  std::optional<std::string> picking_place;
  // The product's logo for the film's watermark; the map editor's state
  // (tool, selection, the shape being drawn), none without a vault.
  std::optional<MapWatermark> watermark_logo;
  const MapEditorState* editor = nullptr;
  // Device pixels per pixel of the window, once it has told.
  std::optional<float> pixel_scale;
  Instant now{};
};

// The header's counts: events and distinct persons shown at the film time.
struct MapHeaderCounts {
  std::uint64_t people = 0;
  std::uint64_t events = 0;
  bool operator==(const MapHeaderCounts&) const = default;
};
MapHeaderCounts map_header_counts(const MapLayout& layout, const RouteRun* run, std::optional<FilmTime> t);
std::string map_counts_line(const MapHeaderCounts& counts, std::uint64_t waiting_places);
std::string map_screen_title(const MapLayout& layout, const std::optional<std::string>& focus, bool life_story);

struct MapYearSlider {
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t value = 0;
  std::int32_t displayed_year = 0;
  bool operator==(const MapYearSlider&) const = default;
};
// The layout's story months (a life story's first one may start the slider).
MapYearSlider map_year_slider(const MapLayout& layout, const MapFilterState& filters, const EraStore* eras,
                              bool life_story, bool whole_story, const std::vector<std::int32_t>& story_months);
// The narrowest era holding the year (the first on a tie); none without eras.
std::optional<std::string> map_era_label(const EraStore* eras, std::int32_t year);
// The speed pill shown selected: 1 with a film length set, else the speed.
std::uint8_t map_selected_speed(const MapViewState& view, std::uint8_t speed);

tk::Element map_screen_view(const MapScreenInputs& in);
tk::Element map_screen_view(const MapScreen& screen);

}  // namespace corvane::ui
