/*
 * Turns the result of an analysis job into a page: a placeholder while no result is there, a
 * centred text when the report is empty, else one card per section.
 */
#include <utility>

#include "gui/app/profile.hpp"
#include "gui/app/screens/analysis.hpp"
#include "gui/views/screens/analysis_report.hpp"
#include "gui/views/screens/screen_parts.hpp"
#include "gui/views/screens/screens.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

tk::Element analysis_screen_view(const AnalysisScreen& screen, const ProductProfile* profile) {
  if (auto waiting = without_result(screen.job.result.has_value(), screen.job.failed)) return std::move(*waiting);
  // A result can be present and still hold a null report; that case shows the empty text, as a
  // report without sections does.
  const AnalysisReport* report = screen.job.result->get();
  if (!report || report->sections.empty())
    return tk::element(tk::container(muted_screen_text(lookup_text("analysis.empty"), 13))
                           .width(tk::fill())
                           .height(tk::fill())
                           .center());
  std::vector<tk::Element> cards;
  for (const AnalysisSection& section : report->sections) {
    std::vector<tk::Element> rows;
    rows.push_back(tk::element(tk::text(section.body).size(13).width(tk::fill())));
    cards.push_back(titled_card(section.title, std::move(rows)));
  }
  // The id stands in as the title until a profile entry matches, so a null profile or an unlisted
  // id still gets a heading.
  std::string title = screen.id;
  if (profile)
    for (const AnalysisEntry& entry : profile->analyses())
      if (entry.id == screen.id) title = lookup_text(entry.label_key);
  return screen_page(std::move(title), std::nullopt, {}, std::move(cards));
}

}  // namespace corvane::ui
