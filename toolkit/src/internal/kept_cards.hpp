#pragma once
// Private to the toolkit: a card (a quad with its shadow, fill and outline)
// as the painter draws it, and the kept copies of a large card's edges.
#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "tk/draw.hpp"

namespace tk::qt {

void add_rounded_rect(QPainterPath& path, const Rect& r, const Radius& rad);

// One fill or outline of a card, in painting order: a layer of its shadow,
// its background, its border. Each paints one solid colour (a gradient
// background excepted) through one Qt call.
struct CardPiece {
  enum class Kind : std::uint8_t {
    Path,     // fillPath of the rounded rectangle `bounds`, `radius`, with `brush`
    Rect,     // fillRect of `bounds` (no corners) with `colour`
    Outline,  // strokePath of the rounded rectangle, a mitred pen `width` wide of `colour`
  };
  Kind kind = Kind::Path;
  Rect bounds;
  Radius radius;
  QBrush brush;
  QColor colour;
  float width = 0;
  bool shadow = false;  // under the card: what the card then paints over need not be painted
};

std::vector<CardPiece> card_pieces(const op::Quad& q);
void paint_card_piece(QPainter& p, const CardPiece& piece);

// Paints a large card that was painted before at the same place and scale
// from what was kept of it: the parts of each piece every pixel of which it
// fills whole as plain rectangles, its antialiased edges and corners as
// copies of the piece painted once alone, and nothing of the shadow where
// the opaque card paints over it. The same pixels as painting its pieces.
// False, painting nothing, where the caller paints it (the first time, a
// small card, a target or state this does not handle).
bool paint_kept_card(QPainter& p, const op::Quad& q);

extern std::atomic<std::uint64_t> g_kept_cards;

// Paints a stroke drawn before at the same place and scale (a frame round
// a face, a chart's outline) from its pixels painted once alone by
// `paint_alone`, which paints it as the caller would: each covered pixel
// stored or blended as Qt blends it. Only strokes wider than a device pixel
// of one colour without dashes (Qt rasterises those as one filled outline,
// each pixel once). False, painting nothing, where the caller paints it.
bool paint_kept_stroke(QPainter& p, const op::StrokePath& s, const std::function<void(QPainter&)>& paint_alone);
extern std::atomic<std::uint64_t> g_kept_strokes;

// Draws `image` with its top left corner on the device pixel `at` (the
// painter's transform reset) as an opaque copy where every pixel of it is
// opaque and the painter copies it unblended (full opacity, no clip but a
// rectangle): the same pixels as blending it, for a fraction of the time.
// False, drawing nothing, otherwise; the caller then draws it.
bool draw_opaque_image(QPainter& p, QPoint at, const QImage& image);
extern std::atomic<std::uint64_t> g_opaque_images;

}  // namespace tk::qt
