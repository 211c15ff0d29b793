#pragma once
// The stage the playback keeps: the part of the canvas free of captions and
// cards, with the canvas and world sizes the map view last heard of.
#include "tk/geometry.hpp"

namespace corvane::ui {

struct Stage {
  tk::Rect clear;
  tk::Size viewport;
  tk::Size world;
};

// Exact float comparison of all eight numbers: a NaN always differs, so a
// stage holding one is reported again.
bool stage_same(const Stage& a, const Stage& b);

// The height of a caption card's stack: an optional small title line, the
// body lines (size `line`, 1.25 apart), an optional small year line below
// a gap, and the inset above and below.
float caption_row_total(bool has_title, bool has_year_line, int count, float line, float small, float inset,
                        float gap);

// The rectangle of a width x height view that captions and cards leave
// free, at a text scale in percent; a pinned person's bar enlarges the top
// band. A 0 x 0 view gives (0, 0, 0, 0).
tk::Rect caption_clear_rect(float width, float height, float text_scale, bool pinned);

}  // namespace corvane::ui
