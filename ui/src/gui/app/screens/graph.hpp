#pragma once
// The relationship graph screen. The network and its force simulation are
// built by the graph view; the tab keeps the simulation's state and the view
// transform that fits it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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
  // The simulation: its heat (the tick runs while it is above 0.0015) and
  // where its nodes are.
  double alpha = 1.0;
  std::vector<tk::Point> node_positions;
  GraphViewFit view;
  std::optional<std::size_t> dragged_node;
  // The network (with its options and the focus highlight) no longer
  // matches the graph; the graph view builds it again.
  bool model_stale = false;
  tk::canvas::Cache cache;

  // After a change of the graph: a new simulation starts (hot again) and the
  // view is refitted to its nodes.
  void rebuild() {
    model_stale = true;
    alpha = 1.0;
    view = fit_graph_view(node_positions);
    dragged_node.reset();
    cache.clear();
  }
};

}  // namespace corvane::ui
