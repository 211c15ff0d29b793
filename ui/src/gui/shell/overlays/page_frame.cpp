/*
 * Assembles a large modal page from the parts in a PageFrame. sectioned_page_frame takes the
 * struct by value and moves each part into place: header on top, rail and scrolling body side by
 * side, then the optional notice and footer, all in one card. The smaller builders make those
 * parts and hold no state. Which entry is selected comes from the caller's flags, and clicks on
 * the rail or the close button only send the messages the caller supplied.
 */
#include "gui/shell/overlays/page_frame.hpp"

#include <utility>

#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/frame/overlay.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

tk::ButtonStyle rail_entry_selected_style(const tk::Theme& theme, tk::Status status) {
  const tk::Color primary = theme.palette().primary;
  tk::ButtonStyle s;
  // Hovered and pressed share the stronger tint; any other status gets the fainter one.
  const bool active = status == tk::Status::Hovered || status == tk::Status::Pressed;
  s.background = primary.with_alpha(active ? 0.30f : 0.22f);
  s.text_color = primary;
  s.border.radius = 6;
  return s;
}

tk::Element page_rail(std::vector<RailEntry> entries, const std::vector<std::string>& captions) {
  tk::Column rail;
  rail.spacing(6);
  for (RailEntry& entry : entries) {
    tk::Row line;
    // The label takes all the spare width, which pushes the secondary text to the button's right
    // edge.
    line.spacing(8).push(sized_text(std::move(entry.label), 13).width(tk::fill()));
    if (entry.secondary) line.push(sized_text(std::move(*entry.secondary), 12).style(muted_text_style));
    tk::Button button = tk::button(std::move(line)).padding(tk::Padding(3, 8)).width(tk::fill());
    if (entry.selected)
      button.style(rail_entry_selected_style);
    else
      button.style(soft_tinted_style);
    rail.push(tk::element(std::move(button.on_press(msg(std::move(entry.message))))));
  }
  for (const std::string& caption : captions) rail.push(sized_text(caption, 11).style(faint_text_style));
  return tk::element(std::move(rail));
}

tk::Element page_frame_scroll(tk::Element body) {
  // Only the right side is padded, by more than the bar's width of 10, to keep the text clear of
  // it.
  return tk::element(tk::scrollable(tk::element(tk::container(std::move(body)).padding(tk::Padding(0, 14, 0, 0)).width(tk::fill())))
                         .height(tk::fill())
                         .width(tk::fill())
                         .bar_width(10)
                         .scroller_width(10));
}

tk::Element page_frame_card(tk::Column card) {
  return tk::element(tk::opaque(tk::container(std::move(card))
                                    .padding(20)
                                    .width(tk::fixed(kPageFrameWidth))
                                    .max_height(kPageFrameMaxHeight)
                                    .style(modal_card_style)));
}

tk::Element page_frame_header(std::string title, std::optional<std::string> subtitle, std::string close_label,
                              Message close) {
  tk::Column heading;
  heading.spacing(2).push(sized_text(std::move(title), 24).font(tk::Font::named("Fraunces", tk::Weight::Semibold)));
  if (subtitle) heading.push(sized_text(std::move(*subtitle), 12).style(muted_text_style));
  // The stretching space between heading and button holds the button at the right edge.
  return tk::element(tk::row({tk::element(std::move(heading)), tk::element(tk::horizontal_space()),
                              tk::element(tk::button(sized_text(std::move(close_label), 13))
                                              .padding(tk::Padding(6, 12))
                                              .style(pill_button_style)
                                              .on_press(msg(std::move(close))))}));
}

tk::Element sectioned_page_frame(PageFrame page) {
  tk::Element header =
      page_frame_header(std::move(page.title), std::move(page.subtitle), std::move(page.close_label), std::move(page.close));

  // Stays 0 when no entry is marked; with several marked, the first counts. This has to be read
  // before page_rail takes the entries by move.
  std::size_t selected = 0;
  for (std::size_t i = 0; i < page.rail.size(); ++i)
    if (page.rail[i].selected) {
      selected = i;
      break;
    }

  tk::Column left;
  left.spacing(8).push(page_rail(std::move(page.rail), page.rail_captions));
  if (page.under_rail) left.push(std::move(*page.under_rail));

  tk::Column body_column;
  // With the third entry selected, two spacers come first and the body is the third child. They
  // have no size and the column sets no spacing, so the body does not shift on screen.
  for (std::size_t i = 0; i < selected; ++i) body_column.push(tk::element(tk::Space(tk::fixed(0), tk::fixed(0))));
  body_column.push(page_frame_scroll(std::move(page.body)));
  body_column.width(tk::fill()).height(tk::fill());

  tk::Row middle = tk::row({tk::element(tk::container(std::move(left)).width(tk::fixed(190))),
                            tk::element(std::move(body_column))});
  middle.spacing(20).height(tk::fill());
  tk::Column main;
  main.spacing(12).height(tk::fill()).push(tk::element(std::move(middle)));
  // The notice lies below the rail and body together, across the full width, and stays put while
  // the body scrolls.
  if (page.notice) main.push(std::move(*page.notice));

  tk::Column card;
  card.spacing(12).push(std::move(header)).push(tk::element(std::move(main)));
  // The spacer has no width but a height of 24, so a lower footer still gets a row that high and
  // is centred in it.
  if (page.footer)
    card.push(tk::element(tk::row({tk::element(tk::Space(tk::fixed(0), tk::fixed(24))), std::move(*page.footer)})
                              .align_y(tk::Alignment::Center)));
  return page_frame_card(std::move(card));
}

}  // namespace corvane::ui
