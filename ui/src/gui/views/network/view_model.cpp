/*
 * Lays a network graph out into a screen and folds finished simulation steps back into it. Both
 * ways of laying out end with the view fitted to the positions and a refit, but only the rebuild
 * also replaces the simulation and clears the cache. Moves, pins and reheats marked on the screen
 * are laid over a step's result when it is adopted.
 */
#include "gui/views/network/view_model.hpp"

#include <utility>

#include "gui/views/network/graph.hpp"
#include "gui/views/network/simulation.hpp"

namespace corvane::ui {

std::vector<std::uint32_t> network_focus_highlight_of(const GraphScreen& screen) {
  if (!screen.focus) return {};
  const auto node = find_network_node(screen.graph, *screen.focus);
  return node ? network_focus_highlight(screen.graph.edges, *node) : std::vector<std::uint32_t>{};
}

GraphScreen fit_network_layout(NetworkGraph graph, const NetworkOptions& options, const GraphForcesConfig& forces) {
  GraphScreen screen;
  screen.options = options;
  NetworkLayout layout = network_layout(std::move(graph), forces);
  screen.graph = std::move(layout.graph);
  screen.sim = std::move(layout.sim);
  screen.view = fit_graph_view(screen.sim.positions);
  screen.refit();
  return screen;
}

void rebuild_network_screen(GraphScreen& screen, const FamilyTree& tree, const GraphForcesConfig& forces,
                            Revision revision) {
  NetworkLayout layout = network_layout(
      build_network_graph(*network_vault_index_of(tree, revision),
                          screen.focus ? std::optional<std::string_view>(*screen.focus) : std::nullopt, screen.options),
      forces);
  screen.graph = std::move(layout.graph);
  screen.sim = std::move(layout.sim);
  // Looked up after the new graph is moved in, because the focus node is searched in screen.graph.
  const std::vector<std::uint32_t> focus = network_focus_highlight_of(screen);
  screen.highlight.reset();
  if (!focus.empty()) screen.highlight = focus;
  screen.view = fit_graph_view(screen.sim.positions);
  screen.refit();
  screen.dragged_node.reset();
  screen.model_stale = false;
  screen.replace_simulation();
  screen.cache.clear();
}

void adopt_network_step(GraphScreen& screen, NetworkSim stepped) {
  const NetworkSim& now = screen.sim;
  // With another node count the indices no longer match, so the step is dropped whole and the
  // moved and reheat marks stay.
  if (stepped.positions.size() != now.positions.size()) return;
  for (std::uint32_t i : screen.moved_meanwhile)
    if (i < stepped.positions.size()) {
      stepped.positions[i] = now.positions[i];
      stepped.velocities[i] = {};
    }
  for (std::size_t i = 0; i < now.pinned.size() && i < stepped.pinned.size(); ++i)
    if (now.pinned[i]) {
      stepped.pinned[i] = 1;
      stepped.positions[i] = now.positions[i];
      stepped.velocities[i] = {};
    }
  stepped.forces = now.forces;
  if (screen.reheated_meanwhile) stepped.reheat();
  // `now` refers to screen.sim, so all that is needed from it must be read before this move.
  screen.sim = std::move(stepped);
  screen.moved_meanwhile.clear();
  screen.reheated_meanwhile = false;
  screen.cache.clear();
}

}  // namespace corvane::ui
