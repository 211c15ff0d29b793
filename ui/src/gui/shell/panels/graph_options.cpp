/*
 * Builds the graph panel from a NetworkOptionsState as a column of cards: what is displayed, what
 * a click highlights, and the forces. The view only reads the state; each control sends a message,
 * and the panel shows the result when it is built from the changed state. The scope decides part
 * of the content: a person's graph gets the depth slider, a family's the highlight choices.
 * Without a highlight mode there is no graph, and a single line of text replaces the panel.
 */
#include "gui/shell/panels/graph_options.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "config/app_config.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/panels/host.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The change arrives as a plain function pointer, so a function or a lambda without captures fits.
// The closure copies the pointer and builds the message when the box is toggled.
tk::Checkbox check(std::string_view key, bool checked, Message (*change)(bool)) {
  return tk::checkbox(lookup_text(key), checked)
      .size(16)
      .spacing(8)
      .on_toggle([change](bool on) { return msg(change(on)); });
}

// The six choices as the message carries them: ancestors and descendants
// reach without limit (0), hops go 1 to 3.
HighlightMode highlight_choice(std::size_t i) {
  // The index follows the order of kHighlightChoiceKeys, so the two must change together.
  // Positions 3, 4 and 5 become 1, 2 and 3 hops.
  switch (i) {
    case 0: return highlight::Lineage{};
    case 1: return highlight::Ancestors{0};
    case 2: return highlight::Descendants{0};
    default: return highlight::Hops{static_cast<std::uint32_t>(i - 2)};
  }
}

// Same mode; for hops the same count as well.
bool choice_selected(const HighlightMode& choice, const HighlightMode& current) {
  // The reach of ancestors or descendants is not compared: a current mode with a limit still marks
  // the choice that has none.
  if (choice.index() != current.index()) return false;
  // The indices are equal by now, so std::get finds hops in the current mode and cannot throw.
  if (const auto* hops = std::get_if<highlight::Hops>(&choice)) return hops->v0 == std::get<highlight::Hops>(current).v0;
  return true;
}

}  // namespace

tk::Element graph_options_view(const NetworkOptionsState& state) {
  // The highlight radios below dereference state.highlight and rely on this return.
  if (!state.highlight) return tk::element(sized_text(lookup_text("graph.no_graph"), 13));
  // Static, so that the reference chosen on the next line stays valid and the defaults are built
  // only once.
  static const GraphForcesConfig default_forces;
  const GraphForcesConfig& forces = state.forces ? *state.forces : default_forces;

  std::vector<tk::Element> items;
  items.push_back(tk::element(
      sized_text(lookup_text(state.person_scope ? "graph.scope_person" : "graph.scope_family"), 12).style(muted_text_style)));

  std::vector<tk::Element> display;
  display.push_back(tk::element(check("graph.family_nodes", state.family_nodes, graph_family_nodes_toggle)));
  // The marriages box is offered only while families are not drawn as nodes of their own.
  if (!state.family_nodes)
    display.push_back(tk::element(check("graph.show_marriages", state.show_marriages, graph_marriages_toggle)));
  display.push_back(tk::element(check("graph.show_relations", state.show_relations, graph_relations_toggle)));
  display.push_back(tk::element(check("graph.show_places", state.show_places, graph_places_toggle)));
  if (state.person_scope) {
    // The label shows the depth as stored; only the slider's position is clamped.
    const float position = static_cast<float>(std::clamp<std::uint32_t>(state.depth, 1, 8));
    // A stored depth of 12 reads 12 in the label while the knob stands at 8, and a depth of 0 puts
    // it at 1. Drawing changes nothing stored; only moving the slider sends a new depth.
    tk::Slider slider = tk::slider(1.0f, 8.0f, position, [](float v) { return msg(graph_depth_change(v)); })
                            .step(1.0f)
                            .width(tk::fill())
                            .height(16.f);
    display.push_back(tk::element(
        tk::column({sized_text(fmt::format("{}: {}", lookup_text("graph.depth"), state.depth), 12), std::move(slider)})
            .spacing(2)));
  }
  items.push_back(icon_titled_card_single("graph", lookup_text("graph.display"),
                                          tk::element(tk::column(std::move(display)).spacing(6))));

  if (!state.person_scope) {
    std::vector<tk::Element> choices;
    for (std::size_t i = 0; i < std::size(kHighlightChoiceKeys); ++i) {
      HighlightMode choice = highlight_choice(i);
      // Compared before the choice is moved into the radio's message below.
      const bool selected = choice_selected(choice, *state.highlight);
      choices.push_back(tk::element(tk::radio(lookup_text(kHighlightChoiceKeys[i]), selected,
                                              msg(m::GraphHighlightMode{std::move(choice)}))
                                        .size(16)
                                        .spacing(8)));
    }
    items.push_back(icon_titled_card_single("graph", lookup_text("graph.highlight_mode"),
                                            tk::element(tk::column(std::move(choices)).spacing(4))));
  }

  // Each pair becomes one slider in this order, so a further force needs only a label key and its
  // kind here.
  constexpr std::pair<std::string_view, GraphForceKind> sliders[] = {
      {"graph.force_center", GraphForceKind::Center},
      {"graph.force_repel", GraphForceKind::Repel},
      {"graph.force_link", GraphForceKind::Link},
      {"graph.force_link_dist", GraphForceKind::LinkDist},
  };
  std::vector<tk::Element> force_rows;
  for (const auto& [key, kind] : sliders) force_rows.push_back(graph_force_slider(lookup_text(key), kind, forces));
  // The reset carries no values; whoever handles the message supplies them.
  force_rows.push_back(tk::element(tk::button(sized_text(lookup_text("graph.reset_forces"), 12))
                                       .padding(tk::Padding(5, 10))
                                       .style(pill_button_style)
                                       .on_press(msg(m::GraphResetForces{}))));
  items.push_back(icon_titled_card_single("graph", lookup_text("graph.forces"),
                                          tk::element(tk::column(std::move(force_rows)).spacing(6))));
  return tk::element(tk::column(std::move(items)).spacing(8).width(tk::fill()));
}

}  // namespace corvane::ui
