#pragma once
// The records of the relationship network screen: the graph it shows, the
// switches it was built with and the force simulation that places its
// nodes. Plain values; the tab keeps them and a step job copies them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

enum class NetworkNodeKind : std::uint8_t { Person, Family, Place };

// The edge kinds, numbered as stored: 0 parent (or family) to child,
// 1 partner to family (or partner to partner), 2 a person's relation,
// 3 a person to a place of birth or death.
enum class NetworkEdgeKind : std::uint8_t { HasChild = 0, SpouseIn = 1, RelatedTo = 2, AtPlace = 3 };

struct NetworkNode {
  NetworkNodeKind kind = NetworkNodeKind::Person;
  std::string id;     // the record id (`@I1@`, `@F1@`), or the place text
  std::string label;  // what the canvas writes beside the node
  bool dead_end = false;  // the person is marked as having no descendants
  bool operator==(const NetworkNode&) const = default;
};

struct NetworkEdge {
  std::uint32_t source = 0;
  std::uint32_t target = 0;
  NetworkEdgeKind kind = NetworkEdgeKind::HasChild;
  bool operator==(const NetworkEdge&) const = default;
};

struct NetworkGraph {
  std::vector<NetworkNode> nodes;
  std::vector<NetworkEdge> edges;
  bool operator==(const NetworkGraph&) const = default;
};

// The network's switches. Depth counts generations around a focus person
// (1..8); the tab keeps them packed in 64 bits.
struct NetworkOptions {
  std::uint32_t depth = 2;
  bool places = false;
  bool family_nodes = false;
  bool marriages = false;
  bool relations = false;
  bool operator==(const NetworkOptions&) const = default;

  std::uint64_t pack() const {
    return std::uint64_t{depth} | std::uint64_t{places} << 32 | std::uint64_t{family_nodes} << 40 |
           std::uint64_t{marriages} << 48 | std::uint64_t{relations} << 56;
  }
  static NetworkOptions unpack(std::uint64_t bits) {
    return {static_cast<std::uint32_t>(bits), (bits >> 32 & 0xff) != 0, (bits >> 40 & 0xff) != 0,
            (bits >> 48 & 0xff) != 0, (bits >> 56 & 0xff) != 0};
  }
};

// The simulation's heat below which it rests, and the heat a change
// brings back.
inline constexpr float kNetworkRestAlpha = 0.0015f;
inline constexpr float kNetworkReheatAlpha = 0.3f;

// The force simulation: one position, velocity and pin byte per node, the
// edges as node pairs, the forces and the heat. `steps` counts the steps
// taken; it seeds the jitter that parts coincident nodes.
struct NetworkSim {
  std::vector<tk::Point> positions;
  std::vector<tk::Vector> velocities;
  std::vector<std::uint8_t> pinned;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  GraphForcesConfig forces;
  float alpha = 1.0f;
  std::uint64_t steps = 0;
  bool operator==(const NetworkSim&) const = default;

  bool at_rest() const { return !(alpha > kNetworkRestAlpha); }
  void reheat() { alpha = alpha > kNetworkReheatAlpha ? alpha : kNetworkReheatAlpha; }
};

// The graph with its simulation: what network_layout makes of a graph.
struct NetworkLayout {
  NetworkGraph graph;
  NetworkSim sim;
  bool operator==(const NetworkLayout&) const = default;
};

}  // namespace corvane::ui
