/*
 * Builds the nested elements that side-panel pages are put together from. A page's column gets its
 * padding first and then goes into the shared scrolling body, while a card is the plain titled
 * section wrapped in a styled container. Nothing is kept between calls: each function takes its
 * parts by value and moves them into the element it returns.
 */
#include "gui/kit/panel_page.hpp"

#include <utility>

#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

tk::Element scrolling_panel_body(tk::Column content) {
  // The column is given only a width: its height stays its own, so content taller than the panel
  // has something to scroll.
  return tk::element(tk::scrollable(std::move(content).width(tk::fill()))
                         .width(tk::fill())
                         .height(tk::fill())
                         .bar_width(10)
                         .scroller_width(10));
}

tk::Element panel_page(tk::Column content) {
  // The padding sits on the column inside the scroll area, so it scrolls with the content; its 14
  // on the right is wider than the bar's 10.
  return scrolling_panel_body(std::move(content).padding(14));
}

tk::Element panel_title_heading(std::string title, tk::Element trailing) {
  // The title wraps in the room the trailing part leaves: a long title given
  // its whole width squeezed that part ("open" drawn as "oper").
  return tk::element(tk::row({tk::element(tk::text(std::move(title))
                                              .size(24)
                                              .line_height(tk::LineHeight::factor(1.3f))
                                              .font(tk::Font::named("Fraunces", tk::Weight::Semibold))
                                              .width(tk::fill())),
                              std::move(trailing)})
                         .spacing(8)
                         .align_y(tk::Alignment::Center));
}

tk::Element icon_titled_section(std::string_view icon, std::string title, tk::Element body) {
  return tk::element(tk::column({icon_title_row(icon, std::move(title)), std::move(body)}).spacing(6).width(tk::fill()));
}

tk::Element panel_section_with_child(std::string_view icon, std::string title, tk::Element child,
                                     tk::ContainerStyleFn style) {
  // The element keeps `style` after this call returns, so whatever it captures must live as long
  // as the element.
  return tk::element(tk::container(icon_titled_section(icon, std::move(title), std::move(child)))
                         .padding(12)
                         .width(tk::fill())
                         .style(std::move(style)));
}

tk::Element panel_action_button(std::string label, Message message) {
  return tk::element(tk::button(sized_text(std::move(label), 12))
                         .padding(tk::Padding(3, 8))
                         .style(ghost_button_style)
                         .on_press(msg(std::move(message))));
}

}  // namespace corvane::ui
