/*
 * Builds the collapsible frame of a form section as one element tree and prepares the short texts
 * a collapsed frame can show. The card keeps no state: the input says whether it is expanded, and
 * a press on the header only sends the message it was given. The two text helpers are not called
 * by the card, so a summary has to be shortened before it goes into the input.
 */
#include "gui/form/section_card.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "gui/app/ui_msg.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "model/records.hpp"
#include "text.hpp"
#include "tk/text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// Below this many characters a summary is kept whole; longer ones keep this many less two.
constexpr std::size_t kSummaryLimit = 45;
// 43 characters and the ellipsis make 44, one under the limit, so a text already shortened comes
// back unchanged when it is shortened again.
constexpr std::size_t kSummaryKept = 43;

}  // namespace

tk::Element form_section_card(SectionCardInput input, Message toggle, tk::Element body) {
  std::vector<tk::Element> header;
  // The title and the summary share what the counts and the arrow leave:
  // the summary, right-aligned, takes the rest of the title's line when it
  // fits there whole, else a line of its own under the title, so that
  // neither is drawn over the other in a narrow panel.
  std::vector<tk::Element> title_and_summary;
  title_and_summary.push_back(icon_title_row(input.icon, std::move(input.title)));
  // Stays 0 without a visible summary; the wrapping row then gets a minimum of 1 instead.
  float summary_width = 0;
  if (!input.expanded && input.summary) {
    // Measured before the text is moved into its element, and at the same size 11: with another
    // size there, the row would decide to wrap from a wrong width.
    summary_width = tk::measure_line(*input.summary, {}, 11, tk::LineHeight::factor(1.3f)).width + 1;
    title_and_summary.push_back(tk::element(sized_text(std::move(*input.summary), 11)
                                                .style(faint_text_style)
                                                .width(tk::fill())
                                                .align_x(tk::Alignment::End)));
  }
  header.push_back(tk::element(tk::wrapping_row(std::move(title_and_summary))
                                   .spacing(8)
                                   .line_spacing(2)
                                   .min_fill(std::max(summary_width, 1.0f))
                                   .align_y(tk::Alignment::Center)
                                   .width(tk::fill())));
  if (input.change_count > 0) {
    header.push_back(tk::element(sized_text(lookup_plural_text("form.changes", input.change_count), 11)
                                     .font(tk::Font::named("Inter", tk::Weight::Semibold))
                                     .style(primary_text_style)));
  }
  if (input.item_count) {
    header.push_back(tk::element(tk::container(sized_text(std::to_string(*input.item_count), 11).style(muted_text_style))
                                     .padding(tk::Padding(2, 6))
                                     .style(count_badge_style)));
  }
  header.push_back(
      tk::element(sized_text(input.expanded ? "\xE2\x96\xBE" : "\xE2\x96\xB8", 12).style(faint_text_style)));
  // The expanded body has no top padding of its own, so these 6 are the whole gap; collapsed, the
  // header closes the card with the same 12 as on its other sides.
  const float bottom = input.expanded ? 6.f : 12.f;
  tk::Element head = tk::element(
      tk::mouse_area(tk::container(tk::row(std::move(header)).spacing(8).align_y(tk::Alignment::Center).width(tk::fill()))
                         .padding(tk::Padding(12, 12, bottom, 12))
                         .width(tk::fill()))
          .on_press(msg(std::move(toggle))));
  std::vector<tk::Element> parts;
  parts.push_back(std::move(head));
  if (input.expanded)
    parts.push_back(tk::element(tk::container(std::move(body)).padding(tk::Padding(0, 12, 12, 12)).width(tk::fill())));
  return tk::element(tk::container(tk::column(std::move(parts)).width(tk::fill())).width(tk::fill()).style(card_style));
}

// A text of 44 characters returns as it is; one of 45 becomes 44 or fewer, since white space at
// the cut goes before the ellipsis is added.
std::string shorten_summary(std::string text) {
  if (text::char_count(text) < kSummaryLimit) return text;
  std::string out(text::trim_end(text::take_chars(text, kSummaryKept)));
  out += "\xE2\x80\xA6";
  return out;
}

std::optional<std::string> participant_short_name(const FamilyTree& tree, std::string_view id) {
  auto it = tree.persons.find(std::string(id));
  if (it == tree.persons.end()) return std::nullopt;
  const Person& person = it->second;
  // A given name of white space alone counts as missing and falls through to the full name.
  if (person.name.given) {
    std::string_view given = text::trim(*person.name.given);
    if (!given.empty()) return std::string(given);
  }
  std::string full(text::trim(format_person_name_global(person)));
  if (full.empty()) return std::nullopt;
  return full;
}

}  // namespace corvane::ui
