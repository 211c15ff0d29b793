#pragma once
// The film's title-safe frame and the colours and fonts its overlays share;
// the card, date pill, distance pill and hint pill layouts inside it. The
// layouts are pure arithmetic: text widths are estimated at 0.55 × size a
// character, except where a pill measures its text with the toolkit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/kit/logo.hpp"
#include "gui/views/map/scene.hpp"
#include "tk/canvas.hpp"
#include "tk/geometry.hpp"

namespace corvane {
struct CustomCalendar;
}

namespace tk {
struct Font;
}

namespace corvane::ui {

inline constexpr tk::Color kFilmInk{0.18f, 0.149f, 0.125f, 1};
inline constexpr tk::Color kFilmPaperText{0.96f, 0.937f, 0.89f, 1};
inline constexpr tk::Color kFilmAccent{0.9f, 0.45f, 0.2f, 1};
inline constexpr tk::Color kFilmRiddleDisc{0.32f, 0.275f, 0.235f, 1};
inline constexpr const char* kFilmTitleFamily = "Fraunces";
inline constexpr const char* kFilmTextFamily = "Inter";

// Tall (H / W ≥ 1.6, W > 0): 15 % of W at the sides, 12 % of H on top and
// 25 % below; else 5 % all round. Negative sizes count as 0.
tk::Rect card_safe_frame(float width, float height);

// Two card pictures show the same thing: both riddles with the same shape
// and image, or both portraits with the same images and side.
bool map_card_picture_equal(const MapCardPicture& a, const MapCardPicture& b);
bool map_card_content_equal(const MapCardContent& a, const MapCardContent& b);

struct MapCardRegions {
  tk::Rect safe_area;
  tk::Size viewport;
  // Below the date pill (and the pinned bar) and above the bottom reserve.
  tk::Rect text_area;
  tk::Size text_viewport;
};
MapCardRegions map_card_regions(float width, float height, std::uint16_t scale, bool date_pill_shown,
                                bool pinned_bar_shown, float bottom_reserve);

struct MapCardTextFit {
  std::vector<std::string> title_lines;
  bool call_line_shown = false;
  float call_line_size = 0;
  bool legacy_lines_shown = false;
  float legacy_line_size = 0;
  float title_size = 0;
  float line_size = 0;
};
MapCardTextFit fit_map_card_text(const MapCardContent& content, float title_size, float line_size, float width,
                                 bool allow_two_title_lines);

struct MapCardLayout {
  std::vector<std::string> title_lines;
  bool call_line_shown = false;
  float call_line_size = 0;
  bool shows_question_mark = false;
  float question_mark_size = 0;
  tk::Rect card;
  std::size_t legacy_lines_shown = 0;
  std::size_t lines_shown = 0;
  bool has_picture = false;
  tk::Rect picture;
  float title_size = 0, line_size = 0, legacy_line_size = 0;
  float nominal_title_size = 0, nominal_line_size = 0;
  float side_padding = 0, top_padding = 0;
  float corner_radius = 0;
  float line_gap = 0;
  float max_picture_size = 0, min_picture_size = 0;
  float picture_gap = 0;
};
std::optional<MapCardLayout> layout_map_card_at_scale(const MapCardRegions& regions, const MapCardContent& content,
                                                      std::uint16_t scale);
// At the largest step of 50 % not above `scale` whose fonts are no smaller
// than at 100 %, else at 100 %.
std::optional<MapCardLayout> layout_map_card(const MapCardRegions& regions, const MapCardContent& content,
                                             std::uint16_t scale);

struct HintCounterLayout {
  bool shown = false;
  float x = 0, y = 0, width = 0, height = 0;
  float text_size = 0;
};
// The "Hint {n}/{total}" pill just above where the caption band sits (or
// above `upper_limit`, the top of a shown caption block).
HintCounterLayout layout_hint_counter(tk::Rect safe_area, tk::Size viewport, std::string_view text,
                                      float bottom_reserve, std::uint16_t scale, std::uint8_t caption_style,
                                      std::optional<float> upper_limit);

// The scan for the custom calendar's longest month name: a later month
// wins a tie; month numbers are bytes, so the scan ends at 255.
struct LongestMonthName {
  const CustomCalendar* calendar = nullptr;
  std::string longest;
};
enum class MonthScanStep : std::uint8_t { Continue, Stop };
MonthScanStep longest_month_name_step(LongestMonthName& state, std::uint8_t month_number);
// "8888  ·  08  ·  28", or with the calendar's longest month name.
std::string date_pill_template(const CustomCalendar* calendar);
// The date pill's rectangle for the template date, which the distance pill
// and the watermark keep clear of.
tk::Rect date_pill_box(float width, float height, std::uint16_t text_scale);

// The "{km} km" text of k × 11111 when it is at least as wide as `current`
// (at `size`), else `current`.
std::string widest_odometer_text(const tk::Font& font, float size, std::string current, int k);
// The distance as the counter writes it: rounded, never below 0.
std::string odometer_digits(double km);

// The draw slot every passive canvas of the map stack shares: no state,
// no input, no pointer shape; nothing below 1 × 1 px, else the canvas's
// draw at the bounds' size (the toolkit places it at the bounds' corner).
using MapPassiveDraw = std::vector<tk::Geometry> (*)(const MapScene& scene, float width, float height);
std::shared_ptr<const tk::canvas::Program> map_passive_program(MapScene scene, MapPassiveDraw draw);

// The watermark's logo: the first (light) logo's shared handle with its
// width-to-height ratio from the image's header; none without a logo or
// with an unreadable or empty image.
std::optional<MapWatermark> watermark_logo_from(const std::optional<LogoHandles>& logos);
// The same, worked out once per process from the first profile that asks.
std::optional<MapWatermark> map_watermark_logo(const ProductProfile& profile);

// Tall frame (H / W ≥ 1.6, W > 0)? The rule of card_safe_frame.
bool film_frame_tall(float width, float height);

}  // namespace corvane::ui
