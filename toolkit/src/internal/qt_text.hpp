#pragma once
// Private to the toolkit: the Qt side of text, shared by measuring and painting.
#include <QFont>
#include <QTextLayout>
#include <cstddef>
#include <memory>
#include <vector>

#include "tk/draw.hpp"

namespace tk::qt {

QFont make_font(const Font& font, float size);
// Breaks the layout's text into lines the way measuring does; returns the widest line.
float lay_out(QTextLayout& layout, const TextPrimitive& t, float max_width, std::vector<float>* line_widths);

// A text shaped and broken into lines, ready to draw: its lines sit at x 0
// until the painter places them.
struct LaidOutText {
  std::unique_ptr<QTextLayout> layout;
  std::vector<float> widths;  // of each line
  float widest = 0;
  std::size_t bytes = 0;  // what keeping it costs, roughly
};

// `t` laid out at `max_width` (infinite: one line per paragraph). On the
// painting threads the layout is kept between frames and handed out again
// for the same text, font, size, line height, width and wrapping (the
// colour, alignment and place are not part of it). Where nothing is kept,
// `fresh` is filled and returned. The result is this thread's own, valid
// until its next call.
LaidOutText& text_layout(const TextPrimitive& t, float max_width, LaidOutText& fresh);

}  // namespace tk::qt
