#pragma once
// The texts the map shows for one laid-out event: the one-line caption
// beside a dot or in a fan row, and the parts the film's caption card is
// built from.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/views/map/canvas.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/tempo/timing.hpp"

namespace corvane::ui {

// The caption hint of a "Guess who" film: 0 event only, 1 note, 2 event and
// place; 3 is the ordinary caption (no hint).
inline constexpr std::uint8_t kMapCaptionOrdinary = 3;

// The name of what happened: for a birth in a riddle film that a focus
// route of another person lists among its hosted children, "Birth of a
// child"; else the kind's label (an `other` kind's own trimmed type).
std::string event_caption_label(std::uint8_t hint, const LaidOutEvent& event, const std::vector<MapRoute>& routes);

// The event's place as the map shows it: the shown text of the first
// placed place with its key (none when that is empty), else the trimmed
// written place; none when `show` is false.
std::optional<std::string> event_place_label(bool show, const LaidOutEvent& event,
                                             const std::vector<PlaceLabel>& places);

// The one-line caption: "name · label · year (age)" for the ordinary
// caption; with a hint the name gives way to the place where the hint
// allows it.
std::string draw_event_caption(const LaidOutEvent& event, bool show_ages, std::uint8_t hint, const MapLayout& layout);

// " (age)" when ages are shown, the event has a non-negative age and is no
// birth; else empty.
std::string event_age_text(const LaidOutEvent& event, bool show_ages);

// The caption card's text: `body` the main text, `title` an upper line
// (the note card's), `year_line` a lower line (the ordinary card's).
struct CaptionText {
  std::string body;
  std::optional<std::string> year_line;
  std::optional<std::string> title;
  bool operator==(const CaptionText&) const = default;
};

// The card text of an event: its note under a title of name, place and
// date when notes are captioned, else "label — place" over "year (age)".
CaptionText map_caption_date(const LaidOutEvent& event, const MapLayout& layout, const std::string& label,
                             bool caption_notes, bool show_ages, std::uint8_t hint);

// The event the film's caption tells now: the latest story event that has
// begun to appear (a key stop when `key_stops_only`), with its reveal.
struct CinemaCaptionPick {
  std::size_t event = 0;  // index into the layout's events
  float reveal = 1;
  // Time since the event finished appearing, when the film reads its
  // caption at this stop (the leg's marks at the event, else its month's
  // marker's), with the reading pace in percent.
  std::optional<FilmTime> reading_elapsed;
  std::uint16_t reading_tempo = 100;
};
std::optional<CinemaCaptionPick> pick_cinema_caption(const MapCanvas& canvas);

// Whether the playback's caption row is shown (captions on; in a life
// story only until the story has passed its root's last stop).
bool caption_shown(const MapCanvas& canvas);

struct MapCaption {
  CaptionText text;
  std::size_t event = 0;
  float reveal = 1;
  std::optional<FilmTime> reading_elapsed;
  std::uint16_t reading_tempo = 100;
};
std::optional<MapCaption> current_caption(const MapCanvas& canvas);

// The caption block's fonts: "none" (widths estimated at 0.55 a character,
// the parchment style) or Inter, bold for the body and semibold for the
// small lines.
struct CaptionFont {
  bool estimated = true;
  bool semibold = false;
  float space_width = 0.55f;
};
CaptionFont caption_font(std::uint8_t style, bool sub_line);
// A text's width per unit of font size.
float caption_text_width(const CaptionFont& font, std::string_view text);

struct CaptionArea {
  float safe_x = 0, safe_y = 0, safe_width = 0, safe_height = 0;
  float canvas_width = 0, canvas_height = 0;
};

struct CaptionLayout {
  std::vector<std::string> title_lines;  // the body's lines, at most 3
  float x = 0, y = 0, width = 0, height = 0;
  float title_size = 0;
  float line_size = 0;
};

// The film caption block inside the safe frame: the body on one line
// (shrinking) or, for a note, wrapped into at most three lines; the small
// lines above and below; centred at three quarters of the height, sliding
// up while it appears; none when it does not fit.
std::optional<CaptionLayout> layout_map_caption(const CaptionArea& area, const CaptionText& text, float appear,
                                                float bottom_reserve, std::uint16_t text_scale, std::uint8_t style);

// The caption block of a canvas of width x height, laid out in its safe
// frame: the one rectangle the cards canvas draws and the labels keep clear.
std::optional<CaptionLayout> caption_block_layout(const CaptionText& text, float appear, float bottom_reserve,
                                                  std::uint16_t text_scale, std::uint8_t style, float width,
                                                  float height);

// One row of the block: its top within the block, its font size, and
// whether it is a small line (the upper or lower line) or a title row.
struct CaptionRow {
  float top = 0;
  float size = 0;
  bool is_line = false;
};
// The rows, top to bottom, of the stack caption_row_total measures.
std::vector<CaptionRow> caption_rows(bool has_upper, bool has_lower, std::size_t title_lines, float title_size,
                                     float line_size, float pad, float gap);

// Paints the block: the style's backdrop (none, a full-width band, a
// parchment card), the rows, the outline halo, and the read-along lighting
// of the first `words_lit` title words with a marker on the word being read.
void draw_caption_block(tk::canvas::Frame& frame, const CaptionText& text, float appear, bool reading_active,
                        std::uint64_t words_lit, float legend_height, std::uint16_t text_scale, std::uint8_t style,
                        float width, float height);

// The box the playback caption takes in the canvas of the last draw, which
// the person labels keep clear of.
std::optional<tk::Rect> map_caption_obstacle(const MapCanvas& canvas);

// Unicode scalar values of a text: the unit every text box of the map is
// sized by (never measured).
float map_text_chars(const std::string& text);

}  // namespace corvane::ui
