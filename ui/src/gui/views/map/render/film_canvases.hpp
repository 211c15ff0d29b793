#pragma once
// The film's passive canvases above the map: its cards and captions, the
// watermark, the distance counter and the progress bar. They only draw.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gui/views/map/render/caption.hpp"
#include "gui/views/map/scene.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The film's cards, its caption block and the hint pill.
struct MapCardsCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_cards_canvas_program(MapCardsCanvas canvas);

// The product's logo in the clean frame.
struct MapWatermarkCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_watermark_canvas_program(MapWatermarkCanvas canvas);

// The distance travelled and the date pill box.
struct MapOdometerCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_odometer_canvas_program(MapOdometerCanvas canvas);

// The film's progress along the bottom edge.
struct MapProgressBarCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_progress_bar_canvas_program(MapProgressBarCanvas canvas);

// What the cards canvas shows in one frame; the kept geometry is reused
// while the next frame's content equals it (floats exactly, so a fading
// card or an appearing caption is drawn afresh each frame).
struct CardsCardFrame {
  MapCardContent content;
  float opacity = 1;
  float legend_height = 0;
  bool date_pill = false;
  bool pinned_bar = false;
  std::uint16_t text_scale = 100;
};
struct CardsCaptionFrame {
  MapCaption caption;
  bool reading_active = false;
  std::uint64_t words_lit = 0;
  std::uint16_t text_scale = 100;
  std::uint8_t caption_style = 0;
  float legend_height = 0;
};
struct CardsEmptyFrame {};
struct CardsHint {
  std::string text;
  std::uint16_t n = 0, total = 0;
  float legend_height = 0;
  std::uint16_t text_scale = 100;
  std::uint8_t caption_style = 0;
  bool operator==(const CardsHint&) const = default;
};
struct CardsFrameContent {
  tk::Size viewport;
  std::variant<CardsEmptyFrame, CardsCardFrame, CardsCaptionFrame> frame_kind;
  std::optional<CardsHint> hint;
};
bool cards_frame_equal(const CardsFrameContent& a, const CardsFrameContent& b);

// The content of one frame of the cards canvas (steps before the cache).
CardsFrameContent map_cards_content(const MapScene& scene, float width, float height);
std::vector<tk::Geometry> draw_map_cards(const MapScene& scene, float width, float height);

// The distance pill: its rectangle, text and text size; none when absent or
// without room beside the date pill.
struct OdometerPill {
  tk::Rect rect;
  std::string text;
  float text_size = 0;
};
std::optional<OdometerPill> odometer_pill(const MapScene& scene, float width, float height);
std::vector<tk::Geometry> draw_distance_odometer(const MapScene& scene, float width, float height);

// The watermark's rectangle and opacity; none when it is not drawn.
struct WatermarkPlacement {
  tk::Rect rect;
  float opacity = 0;
};
std::optional<WatermarkPlacement> watermark_placement(const MapScene& scene, float width, float height);
std::vector<tk::Geometry> draw_watermark(const MapScene& scene, float width, float height);

// The filled width of the progress bar, whole pixels; the bar is 4·s high.
float progress_fill_width(float progress, float width);
std::vector<tk::Geometry> draw_progress_bar(const MapScene& scene, float width, float height);

}  // namespace corvane::ui
