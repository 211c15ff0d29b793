#pragma once
// The force simulation that places the network's nodes. A step reads the
// positions at its start: a pull to the centre, a repulsion between every
// two nodes (a Barnes–Hut quadtree, θ 0.8) and a spring along every edge;
// then damping, a speed cap and the cooling of the heat. Deterministic to
// the bit whatever the thread count: the tree is built in node order and
// each node sums its forces in a fixed order.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "gui/views/network/records.hpp"

namespace corvane::ui {

inline constexpr float kNetworkTheta = 0.8f;
inline constexpr float kNetworkDamping = 0.82f;
inline constexpr float kNetworkMaxSpeed = 200.0f;
inline constexpr float kNetworkCooling = 0.0228f;

// The forces a simulation uses: each non-finite stored force replaced by
// its default (the settings file may hold nan or inf; it is left as it is).
GraphForcesConfig network_effective_forces(const GraphForcesConfig& forces);

// A new simulation at heat 1 with n nodes on a circle of radius
// 40 × √max(n, 1) + 60, node i at the angle i / n × 2π.
NetworkSim network_initial_positions(std::size_t n, std::vector<std::pair<std::uint32_t, std::uint32_t>> edges,
                                     const GraphForcesConfig& forces);

// The graph with a new simulation of its nodes and edges.
NetworkLayout network_layout(NetworkGraph graph, const GraphForcesConfig& forces = {});

// One step, on up to `threads` threads (at least one). Returns false, and
// changes nothing, when the simulation is at rest.
bool network_sim_step(NetworkSim& sim, unsigned threads = 1);
// The same step with the repulsion summed over every pair: the reference
// the quadtree is measured against (O(n²)).
bool network_sim_step_reference(NetworkSim& sim);

// The repulsion each node feels at the simulation's present positions and
// heat: by the quadtree with `theta`, or summed over every pair.
std::vector<tk::Vector> network_repulsion(const NetworkSim& sim, float theta, unsigned threads = 1);
std::vector<tk::Vector> network_repulsion_reference(const NetworkSim& sim);

// Steps until the simulation rests (at most `max_steps`); the count taken.
std::size_t settle_network(NetworkSim& sim, unsigned threads = 1, std::size_t max_steps = 100000);

// Moves a node to the pointer, its velocity cleared. A bad index or a
// non-finite coordinate changes nothing.
void drag_network_node(NetworkSim& sim, std::size_t node, float x, float y);

// The threads a step may use: all cores but one, at least one.
unsigned network_step_threads();

}  // namespace corvane::ui
