#include "gui/views/network/simulation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

#include "gui/kit/panel.hpp"

namespace corvane::ui {
namespace {

struct NetVec {
  double x = 0, y = 0;
};

// Deep enough to part any two float positions the cap lets nodes reach;
// nodes that still share a cell there are summed one by one.
constexpr int kNetQuadMaxDepth = 24;
// Below this many nodes a step stays on the calling thread.
constexpr std::size_t kNetParallelMin = 2048;

// The direction that parts two coincident nodes: hashed from the node and
// the step, never zero, components within ±0.5.
NetVec net_jitter(std::uint64_t node, std::uint64_t step) {
  std::uint64_t z = node * 0x9e3779b97f4a7c15ULL ^ (step + 0x632be59bd9b4e019ULL) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  const double a = static_cast<double>(z & 0xffffffffULL) / 4294967296.0 - 0.5;
  const double b = static_cast<double>(z >> 32) / 4294967296.0 - 0.5;
  return {a == 0 ? 0.25 : a, b == 0 ? 0.25 : b};
}

bool net_finite(tk::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

struct NetPairSum {
  const std::vector<tk::Point>& pos;
  double strength;  // repel × α
  std::uint64_t step;

  void add(NetVec& f, std::uint32_t i, std::uint32_t j) const {
    double dx = double(pos[i].x) - double(pos[j].x);
    double dy = double(pos[i].y) - double(pos[j].y);
    double d2 = dx * dx + dy * dy;
    if (d2 == 0) {
      const NetVec j2 = net_jitter(i, step);
      dx = j2.x;
      dy = j2.y;
      d2 = dx * dx + dy * dy;
    }
    const double s = strength / std::max(d2, 1.0);
    f.x += dx * s;
    f.y += dy * s;
  }
};

// A node as the tree holds it: its position beside its index, so that a
// walk reads the nodes of a leaf from the memory it reads the leaf from.
struct NetQuadItem {
  float x = 0, y = 0;
  std::uint32_t node = 0;
};

// Cells lie in one array in the order a walk meets them (depth first, the
// quadrants in order), each followed by its subtree: a walk that opens a
// cell moves on to the next one, one that takes it whole skips to `next`.
// A leaf is a cell whose `next` is the one after it.
struct NetQuadCell {
  double cx = 0, cy = 0;  // mass centre
  double x0 = 0, y0 = 0, size = 0;
  std::uint32_t count = 0;
  std::uint32_t begin = 0;  // the cell's nodes in NetQuadTree::items
  std::uint32_t next = 0;
};

// Built from the nodes in index order and split stably, so every cell holds
// its nodes in index order and sums its mass centre in that order: the same
// positions give the same tree, bit for bit. The leaves' nodes lie in
// `items` in walk order, which is also the order the forces are worked out
// in: neighbours in space follow each other, and so do their walks.
class NetQuadTree {
 public:
  explicit NetQuadTree(const std::vector<tk::Point>& pos) {
    items.reserve(pos.size());
    for (std::uint32_t i = 0; i < pos.size(); ++i)
      if (net_finite(pos[i])) items.push_back({pos[i].x, pos[i].y, i});
    if (items.empty()) return;
    double lx = items[0].x, hx = lx, ly = items[0].y, hy = ly;
    for (const NetQuadItem& it : items) {
      lx = std::min(lx, double(it.x));
      hx = std::max(hx, double(it.x));
      ly = std::min(ly, double(it.y));
      hy = std::max(hy, double(it.y));
    }
    const double size = std::max({hx - lx, hy - ly, 1.0}) * (1 + 1e-9) + 1e-6;
    scratch_.resize(items.size());
    cells.reserve(items.size() * 2);
    build(0, static_cast<std::uint32_t>(items.size()), lx, ly, size, 0);
  }

  std::vector<NetQuadCell> cells;
  std::vector<NetQuadItem> items;

 private:
  void build(std::uint32_t b, std::uint32_t e, double x0, double y0, double size, int depth) {
    const std::size_t id = cells.size();
    NetQuadCell& c = cells.emplace_back();
    c.x0 = x0;
    c.y0 = y0;
    c.size = size;
    c.begin = b;
    c.count = e - b;
    double sx = 0, sy = 0;
    for (std::uint32_t k = b; k < e; ++k) {
      sx += items[k].x;
      sy += items[k].y;
    }
    c.cx = sx / c.count;
    c.cy = sy / c.count;
    if (e - b > 1 && depth < kNetQuadMaxDepth) {
      const double half = size / 2, mx = x0 + half, my = y0 + half;
      auto quadrant = [&](const NetQuadItem& it) { return (it.x >= mx ? 1 : 0) + (it.y >= my ? 2 : 0); };
      std::uint32_t start[5] = {0, 0, 0, 0, 0};
      for (std::uint32_t k = b; k < e; ++k) ++start[quadrant(items[k]) + 1];
      for (int q = 0; q < 4; ++q) start[q + 1] += start[q];
      std::uint32_t fill[4] = {start[0], start[1], start[2], start[3]};
      for (std::uint32_t k = b; k < e; ++k) scratch_[fill[quadrant(items[k])]++] = items[k];
      std::copy(scratch_.begin(), scratch_.begin() + (e - b), items.begin() + b);
      for (int q = 0; q < 4; ++q)
        if (start[q + 1] > start[q])
          build(b + start[q], b + start[q + 1], q & 1 ? mx : x0, q & 2 ? my : y0, half, depth + 1);
    }
    cells[id].next = static_cast<std::uint32_t>(cells.size());
  }

  std::vector<NetQuadItem> scratch_;
};

// The sums stay in two locals rather than a NetVec that `add` takes by
// reference: the compiler then keeps them in registers through the walk.
NetVec net_quad_force(const NetQuadTree& tree, const NetPairSum& sum, const NetQuadItem& at, double theta2) {
  double fx = 0, fy = 0;
  const std::uint32_t i = at.node;
  const double px = at.x, py = at.y;
  const double strength = sum.strength;
  const NetQuadCell* cells = tree.cells.data();
  const NetQuadItem* items = tree.items.data();
  const auto end = static_cast<std::uint32_t>(tree.cells.size());
  std::uint32_t id = 0;
  while (id < end) {
    const NetQuadCell& c = cells[id];
    if (c.next == id + 1) {
      for (std::uint32_t k = c.begin; k < c.begin + c.count; ++k) {
        if (items[k].node == i) continue;
        double dx = px - double(items[k].x);
        double dy = py - double(items[k].y);
        double d2 = dx * dx + dy * dy;
        if (d2 == 0) [[unlikely]] {
          const NetVec j2 = net_jitter(i, sum.step);
          dx = j2.x;
          dy = j2.y;
          d2 = dx * dx + dy * dy;
        }
        const double s = strength / std::max(d2, 1.0);
        fx += dx * s;
        fy += dy * s;
      }
      id = c.next;
      continue;
    }
    const double dx = px - c.cx, dy = py - c.cy;
    const double d2 = dx * dx + dy * dy;
    if (c.size * c.size < theta2 * d2 && !(px >= c.x0 && px < c.x0 + c.size && py >= c.y0 && py < c.y0 + c.size)) {
      const double s = strength * c.count / std::max(d2, 1.0);
      fx += dx * s;
      fy += dy * s;
      id = c.next;
      continue;
    }
    ++id;
  }
  return {fx, fy};
}

// Runs body(begin, end) over [0, n) in up to `threads` contiguous parts.
template <class Body>
void net_parallel(std::size_t n, unsigned threads, const Body& body) {
  const std::size_t parts = n < kNetParallelMin ? 1 : std::clamp<std::size_t>(threads, 1, n);
  if (parts <= 1) {
    body(std::size_t{0}, n);
    return;
  }
  std::vector<std::jthread> workers;
  workers.reserve(parts - 1);
  for (std::size_t t = 1; t < parts; ++t)
    workers.emplace_back([&, t] { body(n * t / parts, n * (t + 1) / parts); });
  body(std::size_t{0}, n / parts);
}

std::vector<NetVec> net_repulsion(const NetworkSim& sim, float theta, unsigned threads, bool reference) {
  const std::size_t n = sim.positions.size();
  std::vector<NetVec> out(n);
  const GraphForcesConfig forces = network_effective_forces(sim.forces);
  const NetPairSum sum{sim.positions, double(forces.repel) * double(sim.alpha), sim.steps};
  if (reference) {
    for (std::uint32_t i = 0; i < n; ++i) {
      if (!net_finite(sim.positions[i])) continue;
      for (std::uint32_t j = 0; j < n; ++j)
        if (j != i && net_finite(sim.positions[j])) sum.add(out[i], i, j);
    }
    return out;
  }
  const NetQuadTree tree(sim.positions);
  const double theta2 = double(theta) * double(theta);
  // In the tree's order, each part a patch of the plane whose walks share
  // their cells; what a node feels does not depend on when it is worked out.
  net_parallel(tree.items.size(), threads, [&](std::size_t b, std::size_t e) {
    for (std::size_t k = b; k < e; ++k) out[tree.items[k].node] = net_quad_force(tree, sum, tree.items[k], theta2);
  });
  return out;
}

bool net_step(NetworkSim& sim, unsigned threads, bool reference) {
  if (sim.at_rest()) return false;
  const std::size_t n = sim.positions.size();
  sim.velocities.resize(n);
  sim.pinned.resize(n, 0);
  const GraphForcesConfig forces = network_effective_forces(sim.forces);
  const double alpha = sim.alpha;
  std::vector<NetVec> dv = net_repulsion(sim, kNetworkTheta, threads, reference);
  const double center = double(forces.center) * alpha;
  for (std::size_t i = 0; i < n; ++i) {
    dv[i].x -= double(sim.positions[i].x) * center;
    dv[i].y -= double(sim.positions[i].y) * center;
  }
  const double link = double(forces.link) * alpha, link_dist = forces.link_dist;
  for (const auto& [s, t] : sim.edges) {
    if (s >= n || t >= n || s == t) continue;
    const double dx = double(sim.positions[t].x) - double(sim.positions[s].x);
    const double dy = double(sim.positions[t].y) - double(sim.positions[s].y);
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0) || !std::isfinite(len)) continue;
    const double k = (len - link_dist) / len * link * 0.5;
    dv[s].x += dx * k;
    dv[s].y += dy * k;
    dv[t].x -= dx * k;
    dv[t].y -= dy * k;
  }
  for (std::size_t i = 0; i < n; ++i) {
    tk::Vector& v = sim.velocities[i];
    if (sim.pinned[i]) {
      v = {};
      continue;
    }
    double vx = (double(v.x) + dv[i].x) * double(kNetworkDamping);
    double vy = (double(v.y) + dv[i].y) * double(kNetworkDamping);
    const double speed = std::sqrt(vx * vx + vy * vy);
    if (speed > kNetworkMaxSpeed) {
      vx = vx / speed * kNetworkMaxSpeed;
      vy = vy / speed * kNetworkMaxSpeed;
    }
    v = {static_cast<float>(vx), static_cast<float>(vy)};
    sim.positions[i] = {sim.positions[i].x + v.x, sim.positions[i].y + v.y};
  }
  sim.alpha -= kNetworkCooling * sim.alpha;
  ++sim.steps;
  return true;
}

std::vector<tk::Vector> net_to_float(const std::vector<NetVec>& v) {
  std::vector<tk::Vector> out;
  out.reserve(v.size());
  for (const NetVec& f : v) out.push_back({static_cast<float>(f.x), static_cast<float>(f.y)});
  return out;
}

}  // namespace

GraphForcesConfig network_effective_forces(const GraphForcesConfig& forces) {
  const GraphForcesConfig defaults;
  // A value not a number falls back; a finite one (settings edited by hand)
  // is held to the range its slider offers, so no force flings the network
  // off the canvas.
  auto pick = [](float v, float d, GraphForceKind kind) {
    const ForceRange range = graph_force_range(kind);
    return std::clamp(std::isfinite(v) ? v : d, range.min, range.max);
  };
  return {pick(forces.center, defaults.center, GraphForceKind::Center),
          pick(forces.repel, defaults.repel, GraphForceKind::Repel),
          pick(forces.link, defaults.link, GraphForceKind::Link),
          pick(forces.link_dist, defaults.link_dist, GraphForceKind::LinkDist)};
}

NetworkSim network_initial_positions(std::size_t n, std::vector<std::pair<std::uint32_t, std::uint32_t>> edges,
                                     const GraphForcesConfig& forces) {
  NetworkSim sim;
  sim.forces = forces;
  sim.edges = std::move(edges);
  sim.positions.reserve(n);
  const double radius = 40.0 * std::sqrt(double(std::max<std::size_t>(n, 1))) + 60.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double angle = double(i) / double(n) * 2 * std::numbers::pi;
    sim.positions.push_back({static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))});
  }
  sim.velocities.assign(n, {});
  sim.pinned.assign(n, 0);
  return sim;
}

NetworkLayout network_layout(NetworkGraph graph, const GraphForcesConfig& forces) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  edges.reserve(graph.edges.size());
  for (const NetworkEdge& e : graph.edges) edges.emplace_back(e.source, e.target);
  NetworkSim sim = network_initial_positions(graph.nodes.size(), std::move(edges), forces);
  return {std::move(graph), std::move(sim)};
}

bool network_sim_step(NetworkSim& sim, unsigned threads) { return net_step(sim, threads, false); }
bool network_sim_step_reference(NetworkSim& sim) { return net_step(sim, 1, true); }

std::vector<tk::Vector> network_repulsion(const NetworkSim& sim, float theta, unsigned threads) {
  return net_to_float(net_repulsion(sim, theta, threads, false));
}
std::vector<tk::Vector> network_repulsion_reference(const NetworkSim& sim) {
  return net_to_float(net_repulsion(sim, 0, 1, true));
}

std::size_t settle_network(NetworkSim& sim, unsigned threads, std::size_t max_steps) {
  std::size_t steps = 0;
  while (steps < max_steps && network_sim_step(sim, threads)) ++steps;
  return steps;
}

void drag_network_node(NetworkSim& sim, std::size_t node, float x, float y) {
  if (node >= sim.positions.size() || !std::isfinite(x) || !std::isfinite(y)) return;
  sim.positions[node] = {x, y};
  if (node < sim.velocities.size()) sim.velocities[node] = {};
}

unsigned network_step_threads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? cores - 1 : 1;
}

}  // namespace corvane::ui
