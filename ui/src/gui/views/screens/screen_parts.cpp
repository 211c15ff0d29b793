/*
 * Builds the shared pieces of the computed screens, from single texts up to the whole scrolling
 * page. A screen asks `without_result` first and returns the placeholder it gets; otherwise it
 * fills cards with rows and hands them to `screen_page`. Nothing is kept between calls: content is
 * passed in and moved into the elements. The one tie between the pieces is the fixed card width,
 * which the rows count on.
 */
#include "gui/views/screens/screen_parts.hpp"

#include <algorithm>
#include <utility>

#include "gui/kit/helpers.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/rows.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// `figure_row` lays its pair out in this width less the card's padding, 12 on each side: 320 − 24
// = 296. A new padding in `titled_card` has to change that 24 as well.
constexpr float kCardWidth = 320;

}  // namespace

tk::Element screen_text(std::string content, float size) { return tk::element(sized_text(std::move(content), size)); }

tk::Element muted_screen_text(std::string content, float size) {
  return tk::element(sized_text(std::move(content), size).style(muted_text_style));
}

std::string count_text(std::uint64_t count) { return format_count(count); }

tk::Element titled_card(std::string title, std::vector<tk::Element> rows) {
  tk::Column column = tk::column({sized_text(std::move(title), 14).font(tk::Font::named("Inter", tk::Weight::Semibold))});
  column.spacing(6).width(tk::fill());
  for (tk::Element& row : rows) column.push(std::move(row));
  return tk::element(tk::container(std::move(column)).padding(12).width(tk::fixed(kCardWidth)).style(card_style));
}

tk::Element figure_row(std::string label, std::string value) {
  // The cards are of one fixed width, so the width the pair has is known
  // here; a responsive widget would also take every height it is offered.
  return label_value_layout(label, value, kCardWidth - 24);
}

tk::Element bar_row(std::string label, std::string value, float share) {
  // Clamping keeps the portions below within 0 to 1000; a larger share would make 1000 − `bar`
  // negative.
  share = std::clamp(share, 0.0f, 1.0f);
  // Two fill portions: the bar's and the rest's, in thousandths.
  const auto bar = static_cast<std::uint16_t>(share * 1000);
  std::vector<tk::Element> parts;
  // A side with nothing to show is left out rather than given a portion of 0. A share of 0.25
  // gives portions of 250 and 750, a share of 1 only the bar, and one under a thousandth only the
  // rest.
  if (bar > 0)
    parts.push_back(tk::element(tk::container(tk::Space(tk::fill(), tk::fixed(4)))
                                    .width(tk::portion(bar))
                                    .height(tk::fixed(4))
                                    .style([](const tk::Theme& theme) {
                                      return tinted_box_style(theme, theme.palette().primary, 0.7f);
                                    })));
  if (bar < 1000)
    parts.push_back(tk::element(tk::Space(tk::portion(static_cast<std::uint16_t>(1000 - bar)), tk::fixed(4))));
  return tk::element(
      tk::column({figure_row(std::move(label), std::move(value)), tk::element(tk::row(std::move(parts)).width(tk::fill()))})
          .spacing(2)
          .width(tk::fill()));
}

tk::Element more_rows(std::size_t hidden) { return muted_screen_text("+ " + count_text(hidden), 12); }

tk::Element screen_page(std::string title, std::optional<std::string> subtitle, std::vector<tk::Element> above,
                        std::vector<tk::Element> cards) {
  // The order is fixed: header, then the `above` parts at full width one under another, then the
  // wrapping cards. The cards row is added even when empty.
  tk::Column page = tk::column({panel_header_card(std::move(title), std::move(subtitle))});
  page.spacing(12).padding(16).width(tk::fill());
  for (tk::Element& part : above) page.push(std::move(part));
  page.push(tk::element(tk::wrapping_row(std::move(cards)).spacing(12).line_spacing(12).width(tk::fill())));
  return tk::element(tk::scrollable(std::move(page)).width(tk::fill()).height(tk::fill()));
}

tk::Element failed_placeholder() {
  return tk::element(tk::container(sized_text(lookup_text("status.compute_failed"), 13).style(danger_text_style))
                         .width(tk::fill())
                         .height(tk::fill())
                         .center());
}

std::optional<tk::Element> without_result(bool has_result, bool failed) {
  if (has_result) return std::nullopt;
  return failed ? failed_placeholder() : computing_placeholder();
}

}  // namespace corvane::ui
