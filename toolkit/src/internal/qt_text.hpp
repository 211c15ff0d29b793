#pragma once
// Private to the toolkit: the Qt side of text, shared by measuring and painting.
#include <QFont>
#include <QTextLayout>
#include <vector>

#include "tk/draw.hpp"

namespace tk::qt {

QFont make_font(const Font& font, float size);
// Breaks the layout's text into lines the way measuring does; returns the widest line.
float lay_out(QTextLayout& layout, const TextPrimitive& t, float max_width, std::vector<float>* line_widths);

}  // namespace tk::qt
