// The force simulation: start positions, the step's laws, the quadtree
// against the pairwise sum, and determinism across thread counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "gui/views/network/simulation.hpp"

namespace corvane::ui {
namespace {

// Scattered nodes in clusters, from a fixed linear congruential sequence.
NetworkSim scattered_sim(std::size_t n) {
  NetworkSim sim = network_initial_positions(n, {}, {});
  std::uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<float>((state >> 33) % 100000) / 100000.0f;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const float cx = (i % 7) * 300.0f, cy = (i % 5) * 250.0f;
    sim.positions[i] = {cx + next() * 400 - 200, cy + next() * 400 - 200};
  }
  for (std::uint32_t i = 1; i < n; ++i) sim.edges.emplace_back(i / 2, i);
  return sim;
}

TEST(NetworkSimulation, StartsOnACircle) {
  EXPECT_TRUE(network_initial_positions(0, {}, {}).positions.empty());
  const NetworkSim one = network_initial_positions(1, {}, {});
  EXPECT_EQ(one.positions, (std::vector<tk::Point>{{100, 0}}));
  EXPECT_EQ(one.alpha, 1.0f);
  const NetworkSim four = network_initial_positions(4, {{0, 1}}, {});
  ASSERT_EQ(four.positions.size(), 4u);
  EXPECT_EQ(four.positions[0], (tk::Point{140, 0}));
  EXPECT_NEAR(four.positions[1].x, 0, 1e-4);
  EXPECT_FLOAT_EQ(four.positions[1].y, 140);
  EXPECT_FLOAT_EQ(four.positions[2].x, -140);
  for (const tk::Point& p : four.positions) EXPECT_NEAR(std::hypot(p.x, p.y), 140, 1e-3);
  EXPECT_EQ(four.velocities.size(), 4u);
  EXPECT_EQ(four.pinned, (std::vector<std::uint8_t>(4, 0)));
}

TEST(NetworkSimulation, CoolsToRestIn282StepsAnd230AfterAReheat) {
  NetworkSim sim = network_initial_positions(5, {{0, 1}, {1, 2}, {3, 4}}, {});
  EXPECT_EQ(settle_network(sim), 282u);
  EXPECT_TRUE(sim.at_rest());
  const NetworkSim rested = sim;
  EXPECT_FALSE(network_sim_step(sim));
  EXPECT_EQ(sim, rested);
  sim.reheat();
  EXPECT_EQ(sim.alpha, 0.3f);
  EXPECT_EQ(settle_network(sim), 230u);
}

TEST(NetworkSimulation, PinnedNodesStayAndLoseTheirSpeed) {
  NetworkSim sim = network_initial_positions(3, {{0, 1}, {1, 2}}, {});
  sim.pinned[1] = 1;
  sim.velocities[1] = {5, 5};
  const tk::Point held = sim.positions[1];
  for (int i = 0; i < 20; ++i) network_sim_step(sim);
  EXPECT_EQ(sim.positions[1], held);
  EXPECT_EQ(sim.velocities[1], (tk::Vector{0, 0}));
  EXPECT_NE(sim.positions[0], network_initial_positions(3, {}, {}).positions[0]);
}

TEST(NetworkSimulation, SpeedIsCappedAtExactly200) {
  NetworkSim sim = network_initial_positions(1, {}, {});
  sim.positions[0] = {1e6f, 0};
  network_sim_step(sim);
  EXPECT_EQ(sim.velocities[0], (tk::Vector{-200, 0}));
  EXPECT_EQ(sim.positions[0], (tk::Point{1e6f - 200, 0}));
}

TEST(NetworkSimulation, SpringPullsALongEdgeAndPushesAShortOne) {
  for (float gap : {100.0f, 30.0f}) {
    NetworkSim sim = network_initial_positions(2, {{0, 1}}, {0, 0, 0.06f, 60});
    sim.positions = {{0, 0}, {gap, 0}};
    network_sim_step(sim);
    const float after = sim.positions[1].x - sim.positions[0].x;
    if (gap > 60) {
      EXPECT_LT(after, gap);
    } else {
      EXPECT_GT(after, gap);
    }
    // Half to each end.
    EXPECT_FLOAT_EQ(sim.velocities[0].x, -sim.velocities[1].x);
  }
}

TEST(NetworkSimulation, CoincidentNodesPart) {
  NetworkSim sim = network_initial_positions(3, {}, {});
  sim.positions = {{10, 10}, {10, 10}, {10, 10}};
  network_sim_step(sim);
  EXPECT_NE(sim.positions[0], sim.positions[1]);
  EXPECT_NE(sim.positions[1], sim.positions[2]);
  EXPECT_NE(sim.positions[0], sim.positions[2]);
  // The jitter is a function of node and step: the same start, the same end.
  NetworkSim again = network_initial_positions(3, {}, {});
  again.positions = {{10, 10}, {10, 10}, {10, 10}};
  network_sim_step(again);
  EXPECT_EQ(again, sim);
}

TEST(NetworkSimulation, NonFiniteForcesFallBackToTheDefaults) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  NetworkSim stored = scattered_sim(40);
  stored.forces = {nan, inf, -inf, nan};
  NetworkSim defaults = scattered_sim(40);
  for (int i = 0; i < 10; ++i) {
    network_sim_step(stored);
    network_sim_step(defaults);
  }
  EXPECT_EQ(stored.positions, defaults.positions);
  EXPECT_TRUE(std::isnan(stored.forces.center));  // kept as stored
  for (const tk::Point& p : stored.positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(NetworkSimulation, QuadtreeRepulsionIsWithinTwoPercentOfThePairwiseSum) {
  const NetworkSim sim = scattered_sim(3000);
  const auto approx = network_repulsion(sim, kNetworkTheta, 2);
  const auto exact = network_repulsion_reference(sim);
  ASSERT_EQ(approx.size(), exact.size());
  std::vector<double> errors;
  for (std::size_t i = 0; i < exact.size(); ++i) {
    const double ex = exact[i].x, ey = exact[i].y;
    const double norm = std::hypot(ex, ey);
    if (norm == 0) continue;
    errors.push_back(std::hypot(approx[i].x - ex, approx[i].y - ey) / norm);
  }
  std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
  EXPECT_LE(errors[errors.size() / 2], 0.02);
  // θ 0 opens every cell: the pairwise sum itself, up to the order of adding.
  const auto opened = network_repulsion(sim, 0);
  for (std::size_t i = 0; i < exact.size(); i += 97) {
    EXPECT_NEAR(opened[i].x, exact[i].x, 1e-3 * (1 + std::abs(exact[i].x)));
    EXPECT_NEAR(opened[i].y, exact[i].y, 1e-3 * (1 + std::abs(exact[i].y)));
  }
}

TEST(NetworkSimulation, StepsAreBitwiseEqualOnOneAndMoreThreads) {
  NetworkSim one = scattered_sim(5000);
  one.positions[17] = one.positions[18];  // a coincident pair too
  NetworkSim two = one, four = one;
  for (int i = 0; i < 4; ++i) {
    network_sim_step(one, 1);
    network_sim_step(two, 2);
    network_sim_step(four, 4);
  }
  EXPECT_EQ(one, two);
  EXPECT_EQ(one, four);
  // The reference step agrees in the large.
  NetworkSim ref = scattered_sim(300), bh = ref;
  network_sim_step_reference(ref);
  network_sim_step(bh);
  for (std::size_t i = 0; i < ref.positions.size(); ++i) EXPECT_NEAR(ref.positions[i].x, bh.positions[i].x, 2.0);
}

// FNV-1a over the bits of every coordinate: two runs agree only when every
// float is the same to the last bit.
std::uint64_t bits_hash(const std::vector<tk::Point>& points, std::uint64_t h = 14695981039346656037ULL) {
  for (const tk::Point& p : points)
    for (float v : {p.x, p.y})
      for (int b = 0; b < 32; b += 8) h = (h ^ (std::bit_cast<std::uint32_t>(v) >> b & 0xff)) * 1099511628211ULL;
  return h;
}
std::vector<tk::Point> as_points(const std::vector<tk::Vector>& v) {
  std::vector<tk::Point> out;
  for (const tk::Vector& f : v) out.push_back({f.x, f.y});
  return out;
}

// The positions a fixed network reaches are part of what the program
// shows and exports: the order in which each node's forces are added must
// not change with how the tree is stored or walked. The network holds the
// awkward cases: clusters, coincident nodes, nodes too close for the
// deepest cell to part, a lone far node, a pinned one and non-finite ones.
TEST(NetworkSimulation, ALayoutKeepsEveryBitOfItsPositions) {
  NetworkSim sim = scattered_sim(6000);
  sim.positions[17] = sim.positions[18];
  sim.positions[40] = sim.positions[41] = sim.positions[42];
  for (std::size_t i = 100; i < 108; ++i)
    sim.positions[i] = {std::nextafter(900.0f, float(i)) + 0.0f, 500.0f + float(i % 2) * 6e-5f};
  sim.positions[200] = {90000.0f, -70000.0f};
  sim.positions[300] = {std::numeric_limits<float>::quiet_NaN(), 0};
  sim.positions[301] = {0, std::numeric_limits<float>::infinity()};
  sim.pinned[500] = 1;
  EXPECT_EQ(bits_hash(as_points(network_repulsion(sim, kNetworkTheta, 3))), 6691716883662043405u);
  EXPECT_EQ(bits_hash(as_points(network_repulsion(sim, 0.3f, 1))), 5364652701777198950u);
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    NetworkSim run = sim;
    for (int i = 0; i < 40; ++i) network_sim_step(run, threads);
    EXPECT_EQ(bits_hash(run.positions, bits_hash(as_points(run.velocities))), 13533381975744263942u);
  }
  // The whole settle of a small family, as the window runs it.
  NetworkSim family = scattered_sim(2500);
  settle_network(family, 2);
  EXPECT_EQ(bits_hash(family.positions), 14533123976500677738u);
}

TEST(NetworkSimulation, DragMovesTheNodeAndIgnoresBadInput) {
  NetworkSim sim = network_initial_positions(2, {}, {});
  sim.velocities[1] = {3, 4};
  drag_network_node(sim, 1, 7, 8);
  EXPECT_EQ(sim.positions[1], (tk::Point{7, 8}));
  EXPECT_EQ(sim.velocities[1], (tk::Vector{0, 0}));
  const NetworkSim before = sim;
  drag_network_node(sim, 2, 1, 1);
  drag_network_node(sim, 0, std::numeric_limits<float>::quiet_NaN(), 1);
  drag_network_node(sim, 0, 1, std::numeric_limits<float>::infinity());
  EXPECT_EQ(sim, before);
  EXPECT_GE(network_step_threads(), 1u);
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// Finite forces beyond what the sliders offer (settings edited by hand) act
// as the nearer end of the slider's range: the network stays on the canvas.
TEST(NetworkSimulation, HostileFiniteForcesAreHeldToTheSlidersRanges) {
  struct Case {
    const char* name;
    GraphForcesConfig stored, held;
  };
  const Case cases[] = {
      {"huge repel, negative link", {0.02f, 1e38f, -1e30f, 60.0f}, {0.02f, 1200.0f, 0.0f, 60.0f}},
      {"negative centre, huge distance", {-5.0f, 320.0f, 0.06f, 1e30f}, {0.0f, 320.0f, 0.06f, 200.0f}},
      {"huge link, tiny repel", {0.02f, -1e38f, 1e38f, 60.0f}, {0.02f, 40.0f, 0.3f, 60.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(network_effective_forces(c.stored), c.held);
    NetworkSim stored = scattered_sim(40);
    stored.forces = c.stored;
    NetworkSim held = scattered_sim(40);
    held.forces = c.held;
    for (int i = 0; i < 50; ++i) {
      network_sim_step(stored);
      network_sim_step(held);
    }
    EXPECT_EQ(stored.positions, held.positions);
    for (const tk::Point& p : stored.positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

}  // namespace
}  // namespace corvane::ui
