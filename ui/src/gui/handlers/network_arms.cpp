/*
 * Handles the messages of the network view: opening it, running its force simulation, dragging
 * nodes, filters, highlight, forces and camera. A tick adopts the last finished step and, unless a
 * step is under way or the simulation rests, starts the next one as a background job on a copy.
 * The job's result returns as GraphStepped and waits in the screen's stepped field until the next
 * tick. sim_token ties a result to the simulation it was started from, so a late one is not
 * applied to another.
 */
#include "gui/handlers/network_arms.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/background/spawn.hpp"
#include "gui/views/network/graph.hpp"
#include "gui/views/network/simulation.hpp"
#include "gui/views/network/view_model.hpp"
#include "gui/views/openers.hpp"
#include "logging.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kNetworkHandlerLog = "corvane_ui::gui::handlers::network_arms";

// Looks at the main tab only; null when it shows something else. A network in an extra tab is
// reached by network_stepped alone.
GraphScreen* shown_network(App& app) {
  VaultWorkspace* ws = app.workspace();
  return ws ? ws->main_tab.as<GraphScreen>() : nullptr;
}

// One step on a copy of the simulation, on all cores but one; a throw
// stops the simulation (an empty state comes back).
tk::Task start_network_step(GraphScreen& screen) {
  // Set before the job starts, so that ticks arriving meanwhile do not start a second step. The
  // job carries the token by value, because the screen may be rebuilt or closed before it ends.
  screen.step_in_flight = true;
  const std::uint64_t token = screen.sim_token;
  return spawn_job(
      [copy = screen.sim]() mutable {
        network_sim_step(copy, network_step_threads());
        return copy;
      },
      [token](NetworkSim stepped) { return m::GraphStepped{token, std::make_shared<const NetworkSim>(std::move(stepped))}; },
      [token](std::string) { return m::GraphStepped{token, nullptr}; });
}

tk::Task network_tick(App& app) {
  GraphScreen* g = shown_network(app);
  if (!g) return {};
  // Adopted before the tests below, since the adopted step may be the one that brings the
  // simulation to rest.
  if (g->stepped) {
    adopt_network_step(*g, *g->stepped);
    g->stepped.reset();
  }
  if (g->step_in_flight || g->sim.at_rest()) return {};
  return start_network_step(*g);
}

void network_stepped(App& app, std::uint64_t token, std::shared_ptr<const NetworkSim> state) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  // The tab may have moved since the step began, so the main tab is asked first and then the extra
  // ones. A result whose token fits no waiting screen is dropped. The state is moved only into the
  // screen that accepts it, which also ends the search.
  auto offer = [&](ViewTab& tab) {
    GraphScreen* g = tab.as<GraphScreen>();
    if (!g || g->sim_token != token || !g->step_in_flight) return false;
    g->step_in_flight = false;
    if (state) {
      g->stepped = std::move(state);
    } else {
      LOG_WARN(kNetworkHandlerLog, "network step failed; the simulation stops");
      // An alpha of zero stops the simulation, so a failing step is not started again on every
      // tick. The notes on what changed during the step are cleared too, as there is no result
      // left to merge them with.
      g->sim.alpha = 0;
      g->moved_meanwhile.clear();
      g->reheated_meanwhile = false;
    }
    return true;
  };
  if (offer(ws->main_tab)) return;
  for (ViewTab& tab : ws->extra_tabs)
    if (offer(tab)) return;
}

// The user moves the camera: from the one the canvas fitted, and from then
// on it stays theirs whatever size the canvas takes.
void take_network_camera(GraphScreen& g) {
  // The fitted camera is copied on the first move only. Without it the view would jump from what
  // the canvas shows to the values last held in view.
  if (!g.camera_moved && g.fitted && g.fitted->size) g.view = {g.fitted->zoom, g.fitted->pan};
  g.camera_moved = true;
}

// The root is kept beside the set, so that a change of highlight mode can work the set out again.
void set_network_highlight(GraphScreen& g, std::uint32_t root) {
  g.highlight = network_highlight_set(g.graph, root, g.highlight_mode);
  g.highlight_root = root;
  g.cache.clear();
}

// The member pointer names the option to set. The other options are carried over, and the view is
// rebuilt because the switches decide what the graph contains.
void set_network_switch(App& app, bool NetworkOptions::*which, bool value) {
  GraphScreen* g = shown_network(app);
  if (!g) return;
  NetworkOptions options = g->options;
  options.*which = value;
  rebuild_network_view_for_focus(app, options);
}

}  // namespace

void rebuild_network_view_for_focus(App& app, const NetworkOptions& options) {
  GraphScreen* g = shown_network(app);
  if (!g) return;
  g->options = options;
  // Keeps the depth from 1 to 8 whatever the caller asks for: 0 becomes 1 and 20 becomes 8.
  g->options.depth = std::clamp<std::uint32_t>(options.depth, 1, 8);
  rebuild_network_screen(*g, *app.workspace()->tree, app.graph_forces, app.workspace()->data_revision);
  ++app.graph_sim_generation;
}

// The forces reach the simulation only if a network is shown, but they are saved in any case. A
// failed save is just logged, and the new forces stay in use.
void apply_graph_forces(App& app) {
  if (GraphScreen* g = shown_network(app)) {
    g->sim.forces = app.graph_forces;
    g->reheat();
    g->cache.clear();
  }
  ++app.graph_sim_generation;
  const GraphForcesConfig forces = app.graph_forces;
  if (Status saved = update_app_config([&](AppConfig& c) { c.graph_forces = forces; }); !saved)
    LOG_WARN(kNetworkHandlerLog, "graph forces not saved: {}", saved.error().what());
}

// False means that there was nothing to clear, which lets the caller use the key for something
// else. The old root may stay, because it is read only while a highlight is set.
bool clear_network_highlight_on_escape(App& app) {
  GraphScreen* g = shown_network(app);
  if (!g || !g->highlight) return false;
  g->highlight.reset();
  g->cache.clear();
  return true;
}

// The first arm that fits returns a task, often an empty one, and nullopt means the message is not
// for the network. Most arms take their message even when no network is shown; pan and zoom do
// not, so those remain for other canvases.
std::optional<tk::Task> network_arm(App& app, Message& message) {
  if (message.get_if<m::ShowNetwork>()) {
    show_network(app);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::ShowPersonGraph>()) {
    show_person_graph(app, std::move(m->person_id));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::GoToPersonGraph>()) {
    show_person_graph(app, std::move(m->person_id));
    return tk::Task{};
  }
  if (message.get_if<m::GraphTick>()) return network_tick(app);
  if (auto* m = message.get_if<m::GraphStepped>()) {
    network_stepped(app, m->v0, std::move(m->v1));
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::GraphDragStart>()) {
    if (GraphScreen* g = shown_network(app)) {
      // A node number outside the graph pins nothing, though the simulation is still reheated.
      if (m->v0 < g->sim.pinned.size()) {
        g->sim.pinned[m->v0] = 1;
        g->dragged_node = m->v0;
      }
      g->reheat();
      g->cache.clear();
    }
    ++app.graph_sim_generation;
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::GraphDragMove>()) {
    GraphScreen* g = shown_network(app);
    // Positions that are not finite are dropped, as a single NaN would spread through the forces
    // to other nodes.
    if (g && m->node < g->sim.positions.size() && std::isfinite(m->x) && std::isfinite(m->y)) {
      drag_network_node(g->sim, m->node, m->x, m->y);
      // The step under way computes on a copy with the node's old position. Noting the node lets
      // the move be told apart when that step is adopted.
      if (g->step_in_flight) g->moved_meanwhile.push_back(static_cast<std::uint32_t>(m->node));
      g->reheat();
      g->cache.clear();
    }
    return tk::Task{};
  }
  if (message.get_if<m::GraphDragEnd>()) {
    if (GraphScreen* g = shown_network(app)) {
      // The pin set at the start of the drag is not cleared here, so letting go does not by itself
      // free the node.
      g->reheat();
      g->dragged_node.reset();
    }
    ++app.graph_sim_generation;
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::GraphTogglePlaces>()) {
    set_network_switch(app, &NetworkOptions::places, m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::GraphToggleFamilyNodes>()) {
    set_network_switch(app, &NetworkOptions::family_nodes, m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::GraphToggleMarriages>()) {
    set_network_switch(app, &NetworkOptions::marriages, m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::GraphToggleRelations>()) {
    set_network_switch(app, &NetworkOptions::relations, m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::GraphDepth>()) {
    if (GraphScreen* g = shown_network(app)) {
      NetworkOptions options = g->options;
      options.depth = m->v0;
      rebuild_network_view_for_focus(app, options);
    }
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::GraphHighlight>()) {
    if (GraphScreen* g = shown_network(app))
      if (const auto node = find_network_node(g->graph, m->person_id)) set_network_highlight(*g, *node);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::GraphHighlightMode>()) {
    if (GraphScreen* g = shown_network(app)) {
      g->highlight_mode = m->v0;
      // A highlight already shown is worked out again from its root; without one, the mode is only
      // kept for the next.
      if (g->highlight) set_network_highlight(*g, g->highlight_root);
      g->cache.clear();
    }
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::GraphForce>()) {
    GraphForcesConfig& f = app.graph_forces;
    switch (m->v0) {
      case GraphForceKind::Center: f.center = m->v1; break;
      case GraphForceKind::Repel: f.repel = m->v1; break;
      case GraphForceKind::Link: f.link = m->v1; break;
      case GraphForceKind::LinkDist: f.link_dist = m->v1; break;
    }
    apply_graph_forces(app);
    return tk::Task{};
  }
  if (message.get_if<m::GraphResetForces>()) {
    app.graph_forces = GraphForcesConfig{};
    apply_graph_forces(app);
    return tk::Task{};
  }
  // Pan and zoom of the network canvas.
  if (const auto* m = message.get_if<m::CanvasPan>()) {
    GraphScreen* g = shown_network(app);
    if (!g) return std::nullopt;
    // Must come before the offset is set, because it may replace the whole view with the fitted
    // one. A first pan thus keeps the fitted zoom and changes just the position.
    take_network_camera(*g);
    g->view.offset = m->v0;
    g->cache.clear();
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::Zoom>()) {
    GraphScreen* g = shown_network(app);
    if (!g) return std::nullopt;
    take_network_camera(*g);
    g->view.offset = m->offset;
    g->view.scale = m->scale;
    g->cache.clear();
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
