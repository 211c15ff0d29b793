/*
 * Turns the state of the graph screen into one column of elements: a bar on top and a body that
 * takes the remaining height. The function only reads its arguments, and the body is chosen from
 * the focus and the node list together.
 */
#include "gui/views/network/screen.hpp"

#include <optional>
#include <string>
#include <utility>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/screen_bar.hpp"
#include "gui/kit/styles.hpp"
#include "gui/views/network/canvas.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

tk::Element network_screen_view(const GraphScreen& screen, NetworkScreenFlags flags) {
  // Family nodes enter neither count: 3 persons, 1 family and 2 places give people = 3 and places
  // = 2.
  std::uint64_t people = 0, places = 0;
  for (const NetworkNode& n : screen.graph.nodes) {
    if (n.kind == NetworkNodeKind::Person) ++people;
    if (n.kind == NetworkNodeKind::Place) ++places;
  }
  const std::string overview = lookup_text_with_args(
      "screen.network_overview",
      {{"people", lookup_plural_text("count.people", people)}, {"places", lookup_plural_text("count.places", places)}});
  // A direction whose flag is off gets a button without a message. The hint fills the spare width,
  // which pushes the counts to the right end.
  tk::Element top = tk::element(
      tk::row({screen_bar_button("← " + lookup_text("nav.back"),
                                  flags.back ? std::optional<Message>(m::NavBack{}) : std::nullopt, "network-back"),
               screen_bar_button(lookup_text("nav.forward") + " →",
                                  flags.forward ? std::optional<Message>(m::NavForward{}) : std::nullopt,
                                  "network-forward"),
               tk::element(sized_text(lookup_text("screen.graph_network"), 15)),
               tk::element(sized_text(lookup_text("screen.network_hint"), 12).style(muted_text_style).width(tk::fill())),
               tk::element(sized_text(overview, 12).style(muted_text_style))})
          .spacing(8)
          .padding(tk::Padding(6, 12))
          .align_y(tk::Alignment::Center)
          .width(tk::fill()));
  tk::Element body;
  // Both tests matter: without a focus, an empty graph just means nothing to draw, and the canvas
  // is still shown.
  if (screen.focus && screen.graph.nodes.empty()) {
    body = screen_notice(lookup_text("msg.person_not_found"), "network-notice");
  } else {
    // Takes the address of `screen`, so that object must outlive any reading through the canvas.
    // The last value stays true until the camera has been moved.
    NetworkCanvas canvas{&screen, flags.dim_dead_ends, !screen.camera_moved};
    body = tk::element(tk::container(tk::element(tk::canvas_of(network_canvas_program(canvas))
                                                     .width(tk::fill())
                                                     .height(tk::fill())))
                           .width(tk::fill())
                           .height(tk::fill())
                           .id("network-canvas"));
  }
  return tk::element(tk::column({std::move(top), std::move(body)}).width(tk::fill()).height(tk::fill()));
}

}  // namespace corvane::ui
