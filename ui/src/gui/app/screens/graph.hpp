#pragma once
// The relationship network screen: the graph the network view built, the
// force simulation placing its nodes, the highlight, the switches and the
// view transform (pan and scale) that fits it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/graph_options.hpp"
#include "gui/app/screens/fitted_camera.hpp"
#include "gui/views/network/records.hpp"
#include "tk/canvas.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

// The visible area the graph is fitted into, in view units.
inline constexpr float kGraphFitWidth = 880.0f;
inline constexpr float kGraphFitHeight = 576.0f;

// Scale and offset that bring a set of node positions into view.
struct GraphViewFit {
  float scale = 1.0f;
  tk::Vector offset;
  bool operator==(const GraphViewFit&) const = default;
};

// scale = min(880 / max(width, 1), 576 / max(height, 1)) clamped to
// 0.05 … 5; offset = −(min + max) / 2 × scale. No nodes: the identity.
GraphViewFit fit_graph_view(const std::vector<tk::Point>& positions);

struct GraphScreen {
  std::optional<std::string> focus;
  NetworkGraph graph;
  NetworkOptions options;
  // The simulation: its heat (the tick runs while it is above 0.0015) and
  // where its nodes are.
  NetworkSim sim;
  // The highlighted nodes (sorted), from `highlight_root` under the mode.
  std::optional<std::vector<std::uint32_t>> highlight;
  std::uint32_t highlight_root = 0;
  HighlightMode highlight_mode = highlight::Lineage{};
  // Pan (offset) and scale of the canvas, once the user moved it. Until
  // then the canvas fits the network to every size it is given, and keeps
  // what it chose in `fitted`.
  GraphViewFit view;
  bool camera_moved = false;
  FittedCameraMemo fitted = std::make_shared<FittedCamera>();
  std::optional<std::size_t> dragged_node;
  // The network (with its options and the focus highlight) no longer
  // matches the graph; it is built again before the tab is shown.
  bool model_stale = false;
  // Steps run off the GUI thread on a copy of `sim`. The token names the
  // simulation they belong to (a replaced simulation drops them); what the
  // user changed meanwhile is re-applied when the result is adopted.
  std::uint64_t sim_token = 0;
  bool step_in_flight = false;
  std::shared_ptr<const NetworkSim> stepped;
  std::vector<std::uint32_t> moved_meanwhile;
  bool reheated_meanwhile = false;
  tk::canvas::Cache cache;

  // A new simulation replaces the old one: steps still running are dropped.
  void replace_simulation() {
    sim_token = next_network_sim_token();
    step_in_flight = false;
    stepped.reset();
    moved_meanwhile.clear();
    reheated_meanwhile = false;
  }
  void reheat() {
    sim.reheat();
    if (step_in_flight) reheated_meanwhile = true;
  }
  // After a change of the graph: built again before it is shown.
  void rebuild() {
    model_stale = true;
    dragged_node.reset();
    cache.clear();
  }
  // A new layout is fitted afresh (the user's pan meant the old one).
  void refit() {
    camera_moved = false;
    fitted = std::make_shared<FittedCamera>();
  }
  static std::uint64_t next_network_sim_token();
};

}  // namespace corvane::ui
