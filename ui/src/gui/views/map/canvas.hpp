#pragma once
// The interactive map canvas's program record, filled by the map screen on
// every view pass, and the per-widget state the toolkit keeps for it; the
// view transform every painter and hit test shares.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.hpp"
#include "gui/views/canvas_pan_zoom.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/relief.hpp"
#include "gui/views/map/stage.hpp"
#include "gui/views/map/tempo.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

inline constexpr float kMapMaxZoom = 1500;

enum class MapEditorTool : std::uint8_t { Off, Point, River, Country, Land, Select };

// The map tab's drawing caches: the base map with the key it was drawn
// for, the strokes (cleared when the highlighted person changes) and the
// remembered-target slot. Single owner: update and draw never hold it at once.
struct BaseLayerKey;
struct ReliefBaseState;
struct CardsFrameContent;
struct KeptTrails;
struct TrailPicture;
struct MapEventSpots;
struct PointCluster;
// A layer that hangs on the world and not on the pan, kept in square tiles
// of canvas pixels laid on the world at one zoom: a pan copies the tiles
// it keeps and paints only those it uncovers. The tiles are copied onto
// whole pixels of the window, so they are painted for the sub-pixel phase
// of the world's origin there; `key` is what else they were painted for.
struct MapTiles {
  std::map<std::pair<std::int64_t, std::int64_t>, tk::canvas::Cache> tiles;
  std::optional<std::pair<double, double>> phase;
  std::uint64_t painted = 0;  // tiles painted, all told
};

struct MapRenderCache {
  // The base layer: its marks (names, cities, symbols) kept for the key
  // they were drawn for, and its shapes in tiles with their key (the
  // layer's, its size and offset left at zero).
  tk::canvas::Cache base_map;
  std::shared_ptr<const BaseLayerKey> base_map_key;
  MapTiles base_tiles;
  std::shared_ptr<const BaseLayerKey> base_tiles_key;
  tk::canvas::Cache strokes;
  // What the kept overlay was drawn for; a change clears it, whoever else
  // forgot to.
  std::optional<std::uint64_t> strokes_key;
  // The overlay while it hangs only on the world (clusters, places only):
  // in tiles, with what they were drawn for.
  MapTiles overlay_tiles;
  std::optional<std::uint64_t> overlay_tiles_key;
  std::optional<MapPlaceKey> remembered_target;
  // What the overlay covers of the base map's names, with the overlay's key.
  std::shared_ptr<const std::vector<tk::Rect>> cover;
  std::optional<std::uint64_t> cover_key;
  // The persons' trails in canvas pixels at one zoom, cut where they cross
  // the world's seams: a pan draws from them without rebuilding any trail.
  std::shared_ptr<const KeptTrails> trails;
  // The map's own pictures of the trails while many of them cross the view,
  // each with what it was painted for, the last drawn first: a pan that
  // stays inside one copies it (painting the part of its margin it
  // uncovers), and the pointer on and off a pin (a highlighted person and
  // none) goes between two.
  std::vector<std::shared_ptr<TrailPicture>> trail_pictures;
  // The crowding test of the last view asked about: update and draw ask it
  // several times for one view, each a pass over every laid-out event. The
  // layout is held so that no later layout can take its address.
  std::shared_ptr<const MapLayout> crowded_layout;
  // The bubbles of the last layout and zoom asked about (they hang on the
  // world: a pan asks again for the same), with the layout held as above.
  std::shared_ptr<const MapLayout> clusters_layout;
  float clusters_zoom = 0;
  std::shared_ptr<const std::vector<PointCluster>> clusters;
  std::optional<std::pair<std::uint64_t, bool>> crowded;
  // The events' positions packed, which those passes read instead.
  std::shared_ptr<const MapEventSpots> event_spots;
  // Relief: the tables of decoded, pending and failed tiles (the request
  // step after each message and its answer fill them), the relief base the
  // layers canvas draws under the map, and what that base was drawn for.
  ReliefTileCache relief;
  tk::canvas::Cache relief_base;
  std::shared_ptr<ReliefBaseState> relief_base_state;
  // The paper canvas: the size its texture and geometry were made for
  // (none while paper is off), the geometry, and the texture itself.
  std::optional<tk::Size> paper_key;
  tk::canvas::Cache paper;
  std::optional<std::pair<tk::Size, tk::ImageHandle>> paper_texture;
  // The cards canvas: what its kept geometry shows, and the geometry.
  std::shared_ptr<const CardsFrameContent> cards_content;
  tk::canvas::Cache cards;
};

struct MapCanvas {
  std::shared_ptr<const MapLayout> layout;
  // Camera: pan in screen pixels, zoom in pixels per world unit.
  tk::Vector pan;
  float zoom = 1;
  float min_zoom = 0;
  // Crowding: more events in view than this fold into clusters.
  std::uint64_t cluster_threshold = 400;
  // Labels.
  std::optional<std::uint64_t> label_limit_routes;
  std::optional<std::uint64_t> label_limit_plain;
  std::uint64_t label_count = 100;
  bool crowd_labels = false;
  bool route_labels = true;
  bool place_names = true;
  std::uint8_t place_name_mode = 0;  // 0 shown text, 1 historical where known, 2 approximate only
  bool label_all = false;
  bool key_stop = false;
  // Switches.
  bool places_only = false;
  bool forced_clusters = false;
  bool place_grouping = false;
  bool routes = true;
  bool marriages = true;
  bool fan_per_event = false;  // one fan row per event instead of per person
  bool show_ages = false;
  std::uint8_t caption_style = 3;  // 3: the ordinary caption, else the riddle hint
  bool captions = false;
  bool caption_notes = false;
  bool life_story = false;
  bool fade_off = false;
  std::uint16_t fade_span = 15;
  // Persons.
  std::optional<std::string> pinned;
  std::optional<std::string> marked;
  // The camera moves on its own (a flight to a place, the film's): the
  // pins pass under a pointer at rest, and none is hovered.
  bool camera_moving = false;
  // Playback: the film's route run and its film time now (both present
  // while a film plays); the year and month the film's clock shows (ageing
  // of routes and trails; absent outside playback).
  std::shared_ptr<const RouteRun> run;
  std::optional<FilmTime> film_time;
  std::optional<std::int32_t> playback_year;
  std::uint8_t playback_month = 0;
  // Stage and captions.
  std::optional<Stage> stage;
  std::uint16_t text_scale = 100;
  bool captions_shown = false;  // the pinned-person bar of the stage
  // The film's caption block: its look (0 outline, 1 band, 2 parchment),
  // the legend height kept free below it, and whether a card is showing
  // (the labels keep clear of the caption only while none is).
  std::uint8_t caption_look = 0;
  float legend_height = 0;
  bool card_shown = false;
  // Editing and placing.
  MapEditorTool editor_tool = MapEditorTool::Off;
  bool move_armed = false;
  std::optional<std::uint64_t> selected_element;
  std::vector<std::pair<double, double>> sketch;  // latitude, longitude
  std::optional<std::string> manual_target;
  // Base map: the stores of historical maps and of the user's overlay
  // (compared by identity), the second year of a fade with its weight, the
  // look switches and the base layers.
  std::shared_ptr<const EraStore> eras;
  std::shared_ptr<const OverlayStore> overlay;
  // The map's year, whose era the base layer shows (none when absent).
  std::optional<std::int32_t> year;
  std::optional<std::int32_t> second_year;
  float blend = 0;
  MapLook look;
  bool urban = false;
  bool provinces = false;
  bool rivers = false;
  bool annotations = false;
  bool country_names = true;
  bool cities = false;
  // Device pixels per pixel of the canvas, once the window has told (the
  // map paints its own picture of the trails only where they are equal).
  std::optional<float> pixel_scale;
  // Cells written during drawing and input.
  std::shared_ptr<MapRenderCache> cache = std::make_shared<MapRenderCache>();
  std::shared_ptr<tk::Size> last_bounds = std::make_shared<tk::Size>();
};

struct MapCanvasState {
  std::optional<std::size_t> hovered_event;
  std::optional<MapPlaceKey> hover_target;
  std::optional<std::string> highlighted;
  PanZoom pan_zoom;
  // The pointer shape of the last redraw; none before the first.
  std::optional<tk::Interaction> last_shape;
};

// origin = pan + canvas / 2 - world / 2 x zoom.
tk::Vector map_view_origin(const MapCanvas& canvas, tk::Size size);
tk::Point screen_to_world(const MapCanvas& canvas, tk::Point screen, tk::Size size);
tk::Point world_to_screen(const MapCanvas& canvas, tk::Point world, tk::Size size);
tk::Rect visible_world_rect(const MapCanvas& canvas, tk::Size size);
// Longitude and latitude of a world point of the 2000 x 1000 world.
double world_longitude(float x);
double world_latitude(float y);

// The zoom at which the world covers a canvas: max(w / 2000, h / 1000).
float map_cover_zoom(tk::Size size);
// The pan nearest to `pan` at which the world still covers the canvas (the
// world's edges never come inside it); centred on an axis the world is
// smaller than.
tk::Vector clamp_map_pan(tk::Vector pan, float zoom, tk::Size size, tk::Size world);

}  // namespace corvane::ui
