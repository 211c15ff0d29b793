#pragma once
// The network canvas: the program that draws a network tab's nodes and
// edges (one batched path per style), and turns presses, drags, wheel turns
// and right presses into messages: a press on a node that moves past the
// drag threshold drags it (GraphDragStart, then GraphDragMove), a press
// released in place highlights the person; elsewhere a drag pans.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gui/app/screens/graph.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

inline constexpr float kNetworkMinScale = 0.05f;
inline constexpr float kNetworkMaxScale = 5.0f;
// Labels are written at this scale and above, for at most this many
// nodes in view.
inline constexpr float kNetworkLabelScale = 0.6f;
inline constexpr std::size_t kNetworkMaxLabels = 300;
inline constexpr float kNetworkNodeRadius = 6.0f;
// The length of edge lines in view, in canvas areas, drawn in full; beyond
// it a share of them is drawn (network_edge_stride).
inline constexpr double kNetworkEdgeInk = 1.0;

// Borrowed views of the tab, built by the network screen on every view pass.
struct NetworkCanvas {
  const GraphScreen* screen = nullptr;
  bool dim_dead_ends = true;
  // The camera follows the canvas (the user has not moved it): the
  // screen's fitted camera is shown, not its `view`.
  bool fitted = false;
};

// The camera that shows the whole network in a canvas of `size`, a margin
// and the names included: the largest scale (up to kNetworkMaxScale) at
// which it fits, centred. A network small enough to have its names written
// is never fitted below kNetworkLabelScale, where they are written: one
// that does not fit there is a surface to pan over (`wider`, `taller`). A
// larger one is shown whole, at whatever scale.
FittedCamera fit_network_camera(const GraphScreen& screen, tk::Size size);
// The view a canvas of `size` shows: the screen's own, or while the camera
// follows the canvas the fitted one, fitted again whenever the size changes
// (not as the simulation moves the nodes) and kept in the screen's memo.
GraphViewFit network_shown_view(const NetworkCanvas& canvas, tk::Size size);

// Where a graph point lands on a canvas of `size`, and back.
tk::Point network_screen_point(const GraphViewFit& view, tk::Size size, tk::Point p);
tk::Point network_graph_point(const GraphViewFit& view, tk::Size size, tk::Point at);

// The node under a point relative to the canvas: the last drawn (topmost)
// within reach; none for empty space.
std::optional<std::uint32_t> network_node_at(const GraphScreen& screen, tk::Size size, tk::Point at);

// The node's colour as drawn (highlighted, dimmed, by kind), for tests and
// the window check.
tk::Color network_node_color(const GraphScreen& screen, std::uint32_t node, bool dim_dead_ends, bool dark);
tk::Color network_background(bool dark);

// Every how many edges one is drawn: 1 while the edges with an end in view
// (`at` the nodes' canvas points, `visible` whether each is in view) are at
// most kNetworkEdgeInk canvas areas long in all; else the ratio, rounded up,
// so the lines drawn stay within that length. A layout that dense (a hot
// whole vault of long chords) is a filled tangle either way; the share keeps
// that look and is drawn in a bounded time, and a settled or zoomed-in
// layout draws every edge.
std::uint32_t network_edge_stride(const GraphScreen& screen, const std::vector<tk::Point>& at,
                                  const std::vector<char>& visible, tk::Size size);

void paint_network(tk::canvas::Frame& frame, const NetworkCanvas& canvas, tk::Size size, bool dark);

std::shared_ptr<const tk::canvas::Program> network_canvas_program(NetworkCanvas canvas);

}  // namespace corvane::ui
