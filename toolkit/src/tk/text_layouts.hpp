#pragma once
// Painting keeps every text it lays out (shaped and broken into lines)
// between frames, a few MB on each painting thread, the least recently
// drawn going first; a new font, default family or fallback list drops
// them all. A text is laid out again when its content, font, size, line
// height, width (when it wraps) or wrapping change, not for a new colour,
// place or alignment.
#include <cstdint>

namespace tk {

// While off, every text is laid out afresh (to compare the two). Returns
// the previous setting. Not meant to be switched while another thread paints.
bool set_keep_text_layouts(bool on);

// How many texts painting has laid out, and how many it drew from a kept
// layout, so far.
struct TextLayoutCounts {
  std::uint64_t laid_out = 0, reused = 0;
};
TextLayoutCounts text_layout_counts();

}  // namespace tk
