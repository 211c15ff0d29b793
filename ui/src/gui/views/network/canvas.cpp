#include "gui/views/network/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/canvas_pan_zoom.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

namespace {

// The canvas's own drag state: the shared pan handling, and a node press
// that may become a node drag.
struct NetworkCanvasState {
  PanZoom drag;
  std::optional<std::uint32_t> pressed_node;
  tk::Point press_at;
  bool dragging_node = false;
};

bool network_dark(const tk::Theme& theme) {
  const tk::Color bg = theme.palette().background;
  return (bg.r + bg.g + bg.b) / 3 < 0.5f;
}

// The half pixel a point falls on, as one number.
std::uint64_t network_pixel_key(tk::Point p) {
  const auto x = static_cast<std::int64_t>(std::lround(std::clamp(p.x * 2.0f, -1e6f, 1e6f)));
  const auto y = static_cast<std::int64_t>(std::lround(std::clamp(p.y * 2.0f, -1e6f, 1e6f)));
  return (static_cast<std::uint64_t>(x + (1 << 21)) << 22) ^ static_cast<std::uint64_t>(y + (1 << 21));
}

bool network_highlighted(const GraphScreen& s, std::uint32_t node) {
  return s.highlight && std::binary_search(s.highlight->begin(), s.highlight->end(), node);
}

float network_radius(NetworkNodeKind kind) {
  switch (kind) {
    case NetworkNodeKind::Person: return kNetworkNodeRadius;
    case NetworkNodeKind::Family: return 3.5f;
    case NetworkNodeKind::Place: return 4.5f;
  }
  return kNetworkNodeRadius;
}

tk::Color network_edge_color(NetworkEdgeKind kind, bool dark) {
  switch (kind) {
    case NetworkEdgeKind::HasChild: return dark ? tk::Color::rgb8(120, 134, 160) : tk::Color::rgb8(150, 160, 178);
    case NetworkEdgeKind::SpouseIn: return dark ? tk::Color::rgb8(196, 140, 170) : tk::Color::rgb8(196, 120, 160);
    case NetworkEdgeKind::RelatedTo: return tk::Color::rgb8(214, 158, 46);
    case NetworkEdgeKind::AtPlace: return dark ? tk::Color::rgb8(96, 170, 120) : tk::Color::rgb8(110, 170, 128);
  }
  return tk::Color::black;
}

std::optional<std::uint32_t> network_node_under(const GraphScreen& screen, const GraphViewFit& view, tk::Size size,
                                                tk::Point at) {
  const std::size_t n = std::min(screen.graph.nodes.size(), screen.sim.positions.size());
  for (std::size_t k = n; k-- > 0;) {
    const tk::Point c = network_screen_point(view, size, screen.sim.positions[k]);
    const float reach = network_radius(screen.graph.nodes[k].kind) + 3;
    const float dx = at.x - c.x, dy = at.y - c.y;
    if (dx * dx + dy * dy <= reach * reach) return static_cast<std::uint32_t>(k);
  }
  return std::nullopt;
}

// Where a node's name is written and how it is set.
constexpr float kNetworkLabelGap = 3;
constexpr float kNetworkLabelSize = 11;

class NetworkCanvasProgram : public tk::canvas::Program {
 public:
  explicit NetworkCanvasProgram(NetworkCanvas canvas) : canvas_(canvas) {}

  std::any create_state() const override { return NetworkCanvasState{}; }

  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme& theme, tk::Rect bounds, tk::Cursor) const override {
    if (bounds.width < 1 || bounds.height < 1 || !canvas_.screen) return {};
    const tk::Size size = bounds.size();
    const bool dark = network_dark(theme);
    // The fitted camera kept is the one of the size drawn, also when the
    // drawing comes from the cache (events at another size refit it).
    network_shown_view(canvas_, size);
    return {canvas_.screen->cache.draw(size, [&](tk::canvas::Frame& frame) { paint_network(frame, canvas_, size, dark); })};
  }

  std::optional<tk::canvas::Action> update(std::any& state, const tk::Event& event, tk::Rect bounds,
                                           tk::Cursor cursor) const override {
    auto& s = std::any_cast<NetworkCanvasState&>(state);
    if (const auto* e = std::get_if<tk::event::ModifiersChanged>(&event)) {
      s.drag.modifiers = e->modifiers;
      return std::nullopt;
    }
    if (!canvas_.screen) return std::nullopt;
    const GraphScreen& g = *canvas_.screen;
    const tk::Size size = bounds.size();
    const GraphViewFit view = network_shown_view(canvas_, size);
    const auto inside = cursor.position_over(bounds);
    const auto local = [&](tk::Point p) { return tk::Point{p.x - bounds.x, p.y - bounds.y}; };

    // A node press: taken here, never a pan.
    if (const auto* press = std::get_if<tk::event::ButtonPressed>(&event);
        press && press->button == tk::MouseButton::Left && inside) {
      if (const auto node = network_node_under(g, view, size, local(*inside))) {
        s.pressed_node = node;
        s.press_at = *inside;
        s.dragging_node = false;
        return tk::canvas::Action::capture_only();
      }
    }
    if (s.pressed_node) {
      if (std::get_if<tk::event::CursorMoved>(&event)) {
        const auto at = cursor.position();
        if (!at) return tk::canvas::Action::capture_only();
        if (!s.dragging_node) {
          if (std::abs(at->x - s.press_at.x) + std::abs(at->y - s.press_at.y) <= kPanDragThreshold)
            return tk::canvas::Action::capture_only();
          s.dragging_node = true;
          return tk::canvas::Action::publish(msg(m::GraphDragStart{*s.pressed_node})).and_capture();
        }
        const tk::Point p = network_graph_point(view, size, local(*at));
        return tk::canvas::Action::publish(msg(m::GraphDragMove{*s.pressed_node, p.x, p.y})).and_capture();
      }
      if (const auto* release = std::get_if<tk::event::ButtonReleased>(&event);
          release && release->button == tk::MouseButton::Left) {
        const std::uint32_t node = *s.pressed_node;
        const bool dragged = s.dragging_node;
        s.pressed_node.reset();
        s.dragging_node = false;
        if (dragged) return tk::canvas::Action::publish(msg(m::GraphDragEnd{})).and_capture();
        if (node < g.graph.nodes.size() && g.graph.nodes[node].kind == NetworkNodeKind::Person)
          return tk::canvas::Action::publish(msg(m::GraphHighlight{g.graph.nodes[node].id})).and_capture();
        return tk::canvas::Action::capture_only();
      }
    }

    const PanZoomOutcome outcome = canvas_pan_zoom_event(s.drag, event, bounds, cursor, view.offset, false);
    if (std::holds_alternative<pan_zoom::Ignored>(outcome)) return std::nullopt;
    tk::canvas::Action action;
    action.capture = true;
    if (const auto* pan = std::get_if<pan_zoom::PanTo>(&outcome)) {
      action.message = msg(m::CanvasPan{pan->offset});
    } else if (const auto* press = std::get_if<pan_zoom::ContextPress>(&outcome)) {
      if (const auto node = network_node_under(g, view, size, press->at);
          node && g.graph.nodes[*node].kind == NetworkNodeKind::Person)
        action.message = msg(m::OpenContextMenu{press->window.x, press->window.y, g.graph.nodes[*node].id});
    } else if (const auto* zoom = std::get_if<pan_zoom::ZoomBy>(&outcome)) {
      const float next = std::clamp(view.scale * zoom->factor, kNetworkMinScale, kNetworkMaxScale);
      if (next != view.scale) {
        // The graph point under the cursor stays under it.
        const tk::Point p = network_graph_point(view, size, zoom->about);
        const tk::Vector offset{zoom->about.x - size.width / 2 - p.x * next, zoom->about.y - size.height / 2 - p.y * next};
        action.message = msg(m::Zoom{next, offset});
      }
    }
    return action;
  }

  tk::Interaction mouse_interaction(const std::any& state, tk::Rect bounds, tk::Cursor cursor) const override {
    const auto& s = std::any_cast<const NetworkCanvasState&>(state);
    if (s.dragging_node || s.drag.phase == PanZoomPhase::Dragging) return tk::Interaction::Grabbing;
    const auto p = cursor.position_over(bounds);
    if (!p || !canvas_.screen) return tk::Interaction::None;
    if (network_node_under(*canvas_.screen, network_shown_view(canvas_, bounds.size()), bounds.size(),
                           {p->x - bounds.x, p->y - bounds.y}))
      return tk::Interaction::Pointer;
    return tk::Interaction::None;
  }

 private:
  NetworkCanvas canvas_;
};

}  // namespace

std::uint32_t network_edge_stride(const GraphScreen& g, const std::vector<tk::Point>& at, const std::vector<char>& visible,
                                  tk::Size size) {
  const std::size_t n = std::min(at.size(), visible.size());
  const double diagonal = std::hypot(double(size.width), double(size.height));
  double ink = 0;
  for (const NetworkEdge& e : g.graph.edges) {
    if (e.source >= n || e.target >= n || !(visible[e.source] || visible[e.target])) continue;
    const double dx = double(at[e.target].x) - at[e.source].x, dy = double(at[e.target].y) - at[e.source].y;
    ink += std::min(std::sqrt(dx * dx + dy * dy), diagonal);
  }
  const double budget = kNetworkEdgeInk * std::max(1.0, double(size.width) * double(size.height));
  if (!(ink > budget)) return 1;
  return static_cast<std::uint32_t>(std::min(std::ceil(ink / budget), 1e9));
}

FittedCamera fit_network_camera(const GraphScreen& g, tk::Size size) {
  FittedCamera fit;
  fit.size = size;
  fit.made_of = g.sim.steps;
  const std::size_t n = std::min(g.graph.nodes.size(), g.sim.positions.size());
  if (n == 0 || size.width < 1 || size.height < 1) return fit;
  constexpr float kFitMargin = 16;
  const float room_w = std::max(1.0f, size.width - 2 * kFitMargin);
  const float room_h = std::max(1.0f, size.height - 2 * kFitMargin);
  // The names, as the painter writes them (only for as many nodes as it
  // writes names for at all): how far each reaches right of its point.
  std::vector<float> name(n, 0);
  float line = 0;
  const bool names = n <= kNetworkMaxLabels;
  if (names)
    for (std::size_t i = 0; i < n; ++i) {
      const NetworkNode& node = g.graph.nodes[i];
      if (node.label.empty() || node.kind == NetworkNodeKind::Family) continue;
      const tk::Size m = tk::measure_line(node.label, tk::Font::named("Inter"), kNetworkLabelSize, tk::LineHeight{});
      name[i] = network_radius(node.kind) + kNetworkLabelGap + m.width;
      line = std::max(line, m.height);
    }
  // What the nodes (and the names) cover at scale s, relative to the
  // canvas's centre with no offset.
  auto cover = [&](float s, bool with_names) {
    float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
    float top = left, bottom = right;
    for (std::size_t i = 0; i < n; ++i) {
      const tk::Point p = g.sim.positions[i];
      const float r = network_radius(g.graph.nodes[i].kind);
      const bool named = with_names && name[i] > 0;
      const float half = named ? std::max(r, line / 2) : r;
      left = std::min(left, s * p.x - r);
      right = std::max(right, s * p.x + (named ? name[i] : r));
      top = std::min(top, s * p.y - half);
      bottom = std::max(bottom, s * p.y + half);
    }
    return tk::Rect(left, top, right - left, bottom - top);
  };
  auto fits = [&](float s, bool with_names) {
    const tk::Rect box = cover(s, with_names);
    return box.width <= room_w && box.height <= room_h;
  };
  // The largest scale at which it fits; none when it does not even at the
  // smallest. What it covers grows with the scale past some point and never
  // shrinks again, so halving the interval finds it.
  auto largest = [&](bool with_names) -> std::optional<float> {
    if (!fits(kNetworkMinScale, with_names)) return std::nullopt;
    if (fits(kNetworkMaxScale, with_names)) return kNetworkMaxScale;
    float lo = kNetworkMinScale, hi = kNetworkMaxScale;
    for (int i = 0; i < 24; ++i) {
      const float mid = (lo + hi) / 2;
      (fits(mid, with_names) ? lo : hi) = mid;
    }
    return lo;
  };
  // With names to write, never below the scale that writes them: a
  // network whose names do not fit there is a surface to pan over. Without
  // (too many nodes for names), it is shown whole at whatever scale.
  const bool named = names && line > 0;
  const float s = named ? std::max(largest(true).value_or(kNetworkMinScale), kNetworkLabelScale)
                        : largest(false).value_or(kNetworkMinScale);
  const tk::Rect box = cover(s, named);
  fit.zoom = s;
  fit.pan = {-(box.x + box.width / 2), -(box.y + box.height / 2)};
  fit.wider = box.width > room_w + 2 * kFitMargin;
  fit.taller = box.height > room_h + 2 * kFitMargin;
  return fit;
}

GraphViewFit network_shown_view(const NetworkCanvas& canvas, tk::Size size) {
  const GraphScreen& g = *canvas.screen;
  if (!canvas.fitted || !g.fitted) return g.view;
  FittedCamera& memo = *g.fitted;
  // Fitted again when the canvas changes size, and as the simulation
  // spreads the nodes, but not under a node the user drags.
  const bool stale = !memo.size || !(*memo.size == size) || (memo.made_of != g.sim.steps && !g.dragged_node);
  if (stale) memo = fit_network_camera(g, size);
  return {memo.zoom, memo.pan};
}

tk::Point network_screen_point(const GraphViewFit& view, tk::Size size, tk::Point p) {
  return {size.width / 2 + view.offset.x + p.x * view.scale, size.height / 2 + view.offset.y + p.y * view.scale};
}

tk::Point network_graph_point(const GraphViewFit& view, tk::Size size, tk::Point at) {
  const float s = view.scale != 0 ? view.scale : 1.0f;
  return {(at.x - size.width / 2 - view.offset.x) / s, (at.y - size.height / 2 - view.offset.y) / s};
}

std::optional<std::uint32_t> network_node_at(const GraphScreen& screen, tk::Size size, tk::Point at) {
  return network_node_under(screen, screen.view, size, at);
}

tk::Color network_background(bool dark) { return dark ? tk::Color::rgb8(24, 27, 34) : tk::Color::rgb8(250, 249, 246); }

tk::Color network_node_color(const GraphScreen& screen, std::uint32_t node, bool dim_dead_ends, bool dark) {
  if (node >= screen.graph.nodes.size()) return tk::Color::transparent;
  const NetworkNode& n = screen.graph.nodes[node];
  if (network_highlighted(screen, node)) return tk::Color::rgb8(232, 112, 40);
  tk::Color c;
  switch (n.kind) {
    case NetworkNodeKind::Person: c = dark ? tk::Color::rgb8(110, 160, 230) : tk::Color::rgb8(44, 102, 184); break;
    case NetworkNodeKind::Family: c = dark ? tk::Color::rgb8(170, 150, 200) : tk::Color::rgb8(128, 104, 164); break;
    case NetworkNodeKind::Place: c = dark ? tk::Color::rgb8(96, 190, 130) : tk::Color::rgb8(46, 140, 84); break;
  }
  // Dimmed colours are mixed with the background, so every style stays
  // opaque (the painter then draws a style's discs as one batch).
  float weight = 1;
  if (dim_dead_ends && n.dead_end) weight *= 0.35f;
  if (screen.highlight && !network_highlighted(screen, node)) weight *= 0.45f;
  if (weight < 1) {
    const tk::Color bg = network_background(dark);
    c = {bg.r + (c.r - bg.r) * weight, bg.g + (c.g - bg.g) * weight, bg.b + (c.b - bg.b) * weight, 1};
  }
  return c;
}

void paint_network(tk::canvas::Frame& frame, const NetworkCanvas& canvas, tk::Size size, bool dark) {
  const GraphScreen& g = *canvas.screen;
  const GraphViewFit view = network_shown_view(canvas, size);
  frame.fill_rectangle({0, 0}, size, network_background(dark));
  const std::size_t n = std::min(g.graph.nodes.size(), g.sim.positions.size());
  std::vector<tk::Point> at(n);
  std::vector<char> visible(n, 0);
  constexpr float kMargin = 12;
  for (std::size_t i = 0; i < n; ++i) {
    at[i] = network_screen_point(view, size, g.sim.positions[i]);
    visible[i] = at[i].x > -kMargin && at[i].y > -kMargin && at[i].x < size.width + kMargin &&
                 at[i].y < size.height + kMargin;
  }
  // Edges: one path per kind, only those with an end in view, and of them
  // every k-th (by edge number) when drawing them all would cover the
  // canvas many times over (a hot whole-vault layout of long chords).
  const std::uint32_t stride = network_edge_stride(g, at, visible, size);
  for (NetworkEdgeKind kind : {NetworkEdgeKind::HasChild, NetworkEdgeKind::SpouseIn, NetworkEdgeKind::AtPlace,
                               NetworkEdgeKind::RelatedTo}) {
    tk::Path path;
    bool any = false;
    std::unordered_set<std::uint64_t> drawn;
    for (std::size_t k = 0; k < g.graph.edges.size(); ++k) {
      const NetworkEdge& e = g.graph.edges[k];
      if (e.kind != kind || e.source >= n || e.target >= n || !(visible[e.source] || visible[e.target])) continue;
      if (stride > 1 && k % stride != 0) continue;
      // A segment between the same half pixels as one drawn already adds nothing.
      const std::uint64_t key = network_pixel_key(at[e.source]) * 0x9e3779b97f4a7c15ULL ^ network_pixel_key(at[e.target]);
      if (!drawn.insert(key).second) continue;
      path.move_to(at[e.source]).line_to(at[e.target]);
      any = true;
    }
    if (any) frame.stroke(path, tk::Stroke{}.with_color(network_edge_color(kind, dark)).with_width(kind == NetworkEdgeKind::RelatedTo ? 1.5f : 1.0f));
  }
  // Nodes: one path per colour, in node order within it.
  std::vector<std::pair<tk::Color, tk::Path>> styles;
  auto path_for = [&](tk::Color c) -> tk::Path& {
    for (auto& [color, path] : styles)
      if (color == c) return path;
    styles.emplace_back(c, tk::Path{});
    return styles.back().second;
  };
  std::size_t in_view = 0;
  std::unordered_set<std::uint64_t> covered;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!visible[i]) continue;
    ++in_view;
    const tk::Color color = network_node_color(g, i, canvas.dim_dead_ends, dark);
    const NetworkNodeKind kind = g.graph.nodes[i].kind;
    // A disc of the same style on the same half pixel as an earlier one is
    // hidden under it (a zoomed-out vault puts many nodes there).
    const std::uint64_t key = network_pixel_key(at[i]) ^ (std::uint64_t{static_cast<std::uint8_t>(kind)} << 62) ^
                              (std::uint64_t(color.r * 255) << 40) ^ (std::uint64_t(color.g * 255) << 48) ^
                              (std::uint64_t(color.b * 255) << 56);
    if (!covered.insert(key).second) continue;
    path_for(color).circle(at[i], network_radius(kind));
  }
  for (auto& [color, path] : styles) frame.fill(path, color);
  if (view.scale < kNetworkLabelScale || in_view > kNetworkMaxLabels) return;
  const tk::Color text = dark ? tk::Color::rgb8(222, 226, 232) : tk::Color::rgb8(40, 44, 52);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!visible[i] || g.graph.nodes[i].label.empty() || g.graph.nodes[i].kind == NetworkNodeKind::Family) continue;
    tk::canvas::Text t;
    t.content = g.graph.nodes[i].label;
    t.position = {at[i].x + network_radius(g.graph.nodes[i].kind) + kNetworkLabelGap, at[i].y};
    t.color = text;
    t.size = kNetworkLabelSize;
    t.font = tk::Font::named("Inter");
    t.align_y = tk::Alignment::Center;
    frame.fill_text(std::move(t));
  }
}

std::shared_ptr<const tk::canvas::Program> network_canvas_program(NetworkCanvas canvas) {
  return std::make_shared<NetworkCanvasProgram>(canvas);
}

}  // namespace corvane::ui
