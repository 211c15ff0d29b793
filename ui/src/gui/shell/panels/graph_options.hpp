#pragma once
// The graph panel: which nodes and links the relationship network shows,
// how far it reaches, what a click highlights, and its four forces.
#include <string_view>

#include "tk/element.hpp"

namespace corvane::ui {

struct NetworkOptionsState;

// The label keys of the six highlight choices, in the order shown.
inline constexpr std::string_view kHighlightChoiceKeys[6] = {"graph.hl_lineage", "graph.hl_ancestors",
                                                             "graph.hl_descendants", "graph.hl_hop1",
                                                             "graph.hl_hop2", "graph.hl_hop3"};

tk::Element graph_options_view(const NetworkOptionsState& state);

}  // namespace corvane::ui
