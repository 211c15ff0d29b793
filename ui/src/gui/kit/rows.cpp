/*
 * Lays out list rows and picks their background. The column and row overloads turn their content
 * into an element and pass it to the element overload, whose style callback asks striped_row_style
 * for the colours with the theme it is given.
 */
#include "gui/kit/rows.hpp"

#include <utility>

#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"

namespace corvane::ui {

tk::ContainerStyle striped_row_style(const tk::Theme& theme, bool striped) {
  tk::ContainerStyle s;
  // A row that is not striped leaves the background unset, so whatever lies behind it shows
  // through.
  if (striped)
    s.background = theme.is_dark() ? tk::Color::rgb8(255, 255, 255, 0.06f) : tk::Color::rgb8(239, 231, 216, 0.45f);
  s.border.radius = 6;
  return s;
}

tk::Element striped_row_container(tk::Element content, bool striped) {
  // Both lengths are read before `content` is moved into the container; afterwards it could no
  // longer be asked.
  const tk::Length width = content->width();
  const tk::Length height = content->height();
  return tk::element(tk::container(std::move(content))
                         .padding(tk::Padding(3, 8))
                         .width(width)
                         .height(height)
                         .style([striped](const tk::Theme& t) { return striped_row_style(t, striped); }));
}

tk::Element striped_row_container(tk::Column content, bool striped) {
  return striped_row_container(tk::element(std::move(content)), striped);
}

tk::Element striped_row_container(tk::Row content, bool striped) {
  return striped_row_container(tk::element(std::move(content)), striped);
}

tk::Element label_value_layout(const std::string& label, const std::string& value, float width) {
  tk::Text label_text = sized_text(label, 13).line_height(tk::LineHeight::factor(1.3f)).style(muted_text_style);
  tk::Text value_text = sized_text(value, 13).line_height(tk::LineHeight::factor(1.3f));
  // The limit itself counts as wide: 299 stacks the two texts, while 300 puts them side by side
  // and leaves 300 - 170 - 8 = 122 for the value.
  if (width < kLabelValueWideFrom) return tk::element(tk::column({std::move(label_text), std::move(value_text)}).spacing(1));
  return tk::element(tk::row({std::move(label_text).width(tk::fixed(170)), std::move(value_text)}).spacing(8));
}

}  // namespace corvane::ui
