#include "gui/views/network/screen.hpp"

#include <optional>
#include <string>
#include <utility>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/views/network/canvas.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Element network_top_button(std::string label, std::optional<Message> message, std::string id) {
  const bool active = message.has_value();
  tk::Button button = tk::button(sized_text(std::move(label), 13))
                          .padding(tk::Padding(5, 10))
                          .style([active](const tk::Theme& theme, tk::Status status) {
                            return pill_button_style(theme, active ? status : tk::Status::Disabled);
                          });
  if (message) button.on_press(msg(std::move(*message)));
  return tk::element(tk::container(std::move(button)).id(std::move(id)));
}

}  // namespace

tk::Element network_screen_view(const GraphScreen& screen, NetworkScreenFlags flags) {
  std::uint64_t people = 0, places = 0;
  for (const NetworkNode& n : screen.graph.nodes) {
    if (n.kind == NetworkNodeKind::Person) ++people;
    if (n.kind == NetworkNodeKind::Place) ++places;
  }
  const std::string overview = lookup_text_with_args(
      "screen.network_overview",
      {{"people", lookup_plural_text("count.people", people)}, {"places", lookup_plural_text("count.places", places)}});
  tk::Element top = tk::element(
      tk::row({network_top_button("← " + lookup_text("nav.back"),
                                  flags.back ? std::optional<Message>(m::NavBack{}) : std::nullopt, "network-back"),
               network_top_button(lookup_text("nav.forward") + " →",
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
  if (screen.focus && screen.graph.nodes.empty()) {
    body = tk::element(tk::container(sized_text(lookup_text("msg.person_not_found"), 14).style(muted_text_style))
                           .width(tk::fill())
                           .height(tk::fill())
                           .center()
                           .id("network-notice"));
  } else {
    NetworkCanvas canvas{&screen, flags.dim_dead_ends};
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
