// The network's kept index walks the vault as the core's relationship walk
// does: the same nodes and edges, in the same order, for every focus and
// depth, on random graphs with research persons, missing links, families
// named as relation targets and self relations.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/views/network/graph.hpp"
#include "gui/views/network/vault_index.hpp"
#include "model/graph.hpp"
#include "views/tree/tree_fixture.hpp"

namespace corvane::ui {
namespace {

NetworkWalkEdgeKind vault_index_edge_kind(const std::string& kind) {
  if (kind == "SPOUSE_IN") return NetworkWalkEdgeKind::SpouseIn;
  if (kind == "CHILD_OF") return NetworkWalkEdgeKind::ChildOf;
  if (kind == "HAS_CHILD") return NetworkWalkEdgeKind::HasChild;
  return NetworkWalkEdgeKind::RelatedTo;
}

NetworkWalk vault_index_core_walk(const corvane::NetworkGraph& g) {
  NetworkWalk w;
  for (const auto& n : g.nodes) w.nodes.push_back(static_cast<std::uint32_t>(n.key));
  for (const auto& e : g.edges)
    w.edges.push_back({vault_index_edge_kind(e.kind), static_cast<std::uint32_t>(e.from), static_cast<std::uint32_t>(e.to)});
  return w;
}

FamilyTree vault_index_random_tree(std::mt19937& rng) {
  testing::TreeBuilder b;
  const int persons = 4 + static_cast<int>(rng() % 30);
  auto pick = [&] { return fmt::format("@I{}@", 1 + rng() % (persons + 2)); };  // may name nobody
  for (int i = 1; i <= persons; ++i) {
    Person& p = b.person(fmt::format("@I{}@", i));
    p.research = rng() % 7 == 0;
  }
  const int families = static_cast<int>(rng() % 15);
  for (int f = 1; f <= families; ++f) {
    std::vector<std::string> children;
    for (unsigned c = rng() % 4; c > 0; --c) children.push_back(pick());
    b.family(fmt::format("@F{}@", f), rng() % 5 ? std::optional<std::string>(pick()) : std::nullopt,
             rng() % 4 ? std::optional<std::string>(pick()) : std::nullopt, children);
  }
  for (auto& [id, p] : b.tree.persons) {
    for (unsigned r = rng() % 3; r > 0; --r) {
      const unsigned what = rng() % 10;
      const std::string target = what == 0 ? id : what == 1 ? fmt::format("@F{}@", 1 + rng() % 3) : pick();
      p.relations.push_back({"friend", target});
    }
    if (rng() % 9 == 0) p.families_as_spouse.push_back("@F404@");
  }
  return b.tree;
}

TEST(NetworkVaultIndex, WalksAsTheRelationshipGraphOnRandomGraphs) {
  std::mt19937 rng(20261219);
  for (int round = 0; round < 150; ++round) {
    const FamilyTree tree = vault_index_random_tree(rng);
    const NetworkVaultIndex index = NetworkVaultIndex::build(tree);
    ASSERT_EQ(index.walk_all(), vault_index_core_walk(build_full_relationship_graph(tree))) << "round " << round;
    for (const auto& [id, p] : tree.persons)
      for (std::uint32_t steps : {1u, 2u, 4u, 16u})
        ASSERT_EQ(index.walk_from(id, steps), vault_index_core_walk(build_relationship_graph(tree, id, steps)))
            << "round " << round << " focus " << id << " steps " << steps;
    for (const char* missing : {"@F1@", "@NOBODY@", ""})
      EXPECT_TRUE(index.walk_from(missing, 4).nodes.empty()) << missing;
  }
}

TEST(NetworkVaultIndex, KeptIndexServesOneRevisionAndIsBuiltAgainForTheNext) {
  testing::TreeBuilder b;
  b.person("@I1@");
  b.person("@I2@");
  b.family("@F1@", "@I1@", std::nullopt, {"@I2@"});
  const auto first = network_vault_index_of(b.tree, 7);
  EXPECT_EQ(network_vault_index_of(b.tree, 7), first);
  EXPECT_NE(network_vault_index_of(b.tree, 8), first);
  // Revision 0 keeps nothing.
  EXPECT_NE(network_vault_index_of(b.tree, 0), network_vault_index_of(b.tree, 0));
  NetworkOptions options;
  options.depth = 1;
  EXPECT_EQ(build_network_graph(*network_vault_index_of(b.tree, 8), std::string_view("@I1@"), options),
            build_network_graph(b.tree, std::string_view("@I1@"), options));
}

}  // namespace
}  // namespace corvane::ui
