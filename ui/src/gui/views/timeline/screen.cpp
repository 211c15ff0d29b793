/*
 * Lays out the timeline screen: a bar with history buttons, title, overview and zoom buttons above
 * a body that is either a notice or the canvas. The job's result decides both the texts and the
 * body. The buttons only carry messages, and the canvas reads the same screen object for its
 * drawing.
 */
#include "gui/views/timeline/screen.hpp"

#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/screen_bar.hpp"
#include "gui/kit/styles.hpp"
#include "gui/views/timeline/canvas.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "tk/text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

tk::Element timeline_screen_view(const TimelineScreen& screen, TimelineScreenFlags flags) {
  const TimelineLayout* layout = screen.job.result ? &*screen.job.result : nullptr;
  // A layout computed around one person is titled with that person's name, others with the tab's
  // own.
  std::string title = layout && layout->focus_name ? *layout->focus_name : lookup_text("tab.timeline");
  std::string overview;
  if (layout && !layout->lanes.empty())
    overview = lookup_text_with_args("timeline.overview",
                                     {{"from", fmt::format("{}", layout->min_year)},
                                      {"to", fmt::format("{}", layout->max_year)},
                                      {"people", lookup_plural_text("count.people", layout->lanes.size())}});
  // The zoom buttons keep their room; in a narrow middle (both side panels
  // open) the title and the overview wrap onto further lines before them.
  const float overview_width = tk::measure_line(overview, {}, 12, tk::LineHeight::factor(1.3f)).width + 1;
  tk::Element lead = tk::element(
      tk::wrapping_row({screen_bar_button("← " + lookup_text("nav.back"),
                                          flags.back ? std::optional<Message>(m::NavBack{}) : std::nullopt, "timeline-back"),
                        screen_bar_button(lookup_text("nav.forward") + " →",
                                          flags.forward ? std::optional<Message>(m::NavForward{}) : std::nullopt,
                                          "timeline-forward"),
                        tk::element(sized_text(std::move(title), 15)),
                        tk::element(sized_text(std::move(overview), 12).style(muted_text_style).width(tk::fill()))})
          .spacing(8)
          .line_spacing(4)
          .min_fill(overview_width)
          .align_y(tk::Alignment::Center)
          .width(tk::fill()));
  // The zoom buttons sit outside the wrapping row, so its line breaks don't move them among the
  // titles; false zooms out and true zooms in.
  tk::Element top = tk::element(tk::row({std::move(lead), screen_bar_button("−", m::ZoomStep{false}, "timeline-zoom-out"),
                                         screen_bar_button("+", m::ZoomStep{true}, "timeline-zoom-in")})
                                    .spacing(8)
                                    .padding(tk::Padding(6, 12))
                                    .align_y(tk::Alignment::Center)
                                    .width(tk::fill()));
  tk::Element body;
  // A missing result and a result without lanes are told apart: the first says that work is under
  // way, the second that there is nothing to show.
  if (!layout) {
    body = screen_notice(lookup_text("status.computing"), "timeline-notice");
  } else if (layout->lanes.empty()) {
    body = screen_notice(lookup_text("timeline.empty"), "timeline-notice");
  } else {
    // The program receives the address of screen, not a copy, so the screen must stay in place for
    // as long as this element is used.
    body = tk::element(tk::container(tk::element(tk::canvas_of(timeline_canvas_program({&screen}))
                                                     .width(tk::fill())
                                                     .height(tk::fill())))
                           .width(tk::fill())
                           .height(tk::fill())
                           .id("timeline-canvas"));
  }
  return tk::element(tk::column({std::move(top), std::move(body)}).width(tk::fill()).height(tk::fill()));
}

}  // namespace corvane::ui
