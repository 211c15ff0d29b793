/*
 * Builds relationship graphs from one small tree and checks which nodes and edges a walk of a
 * given number of steps returns, then tests the helpers that sort out nodes and drop repeated
 * edges and texts. Keys are numbered over the whole tree, not over the result, so a node has the
 * same key however short the walk is.
 */
#include <gtest/gtest.h>

#include "model/graph.hpp"

namespace corvane::graph_test {
namespace {

// Persons other than research ones take the first keys in byte order of their ids: "@I10@" is 0,
// "@I1@" 1, "@I2@" 2 and "@I3@" 3. The families F1 and F2 follow as 4 and 5. Changing the ids here
// shifts the keys expected below.
FamilyTree small_tree() {
  FamilyTree t;
  auto add = [&](std::string id, bool research = false) {
    Person p = Person::create(id);
    p.research = research;
    t.persons.emplace(id, p);
  };
  for (const char* id : {"@I1@", "@I2@", "@I3@", "@I10@"}) add(id);
  add("@R@", true);
  Relation knows;
  knows.kind = "knows";
  knows.target = "@I3@";
  Relation self = knows;
  self.target = "@I1@";
  Relation to_research = knows;
  to_research.target = "@R@";
  Relation nobody = knows;
  nobody.target = "@I99@";
  t.persons.at("@I1@").relations = {knows, knows, self, to_research, nobody};
  Family f;
  f.id = "F1";
  f.partner2 = "@I2@";
  f.children = {"@I1@"};
  t.families.emplace("F1", f);
  Family orphanage;
  orphanage.id = "F2";
  orphanage.children = {"@I10@"};
  t.families.emplace("F2", orphanage);
  // Runs after both families are in, since the memberships are rebuilt from them.
  t.rebuild_family_memberships();
  return t;
}

TEST(Graph, FocusThatIsNoPersonOrAResearchPerson) {
  FamilyTree t = small_tree();
  EXPECT_EQ(build_relationship_graph(t, "@I99@", 5), NetworkGraph{});
  EXPECT_EQ(build_relationship_graph(t, "@R@", 5), NetworkGraph{});
  EXPECT_EQ(build_relationship_graph(t, "F1", 5), NetworkGraph{});
  EXPECT_EQ(build_relationship_graph(FamilyTree{}, "@I1@", 5), NetworkGraph{});
}

TEST(Graph, StepsZeroAndOne) {
  FamilyTree t = small_tree();
  NetworkGraph zero = build_relationship_graph(t, "@I1@", 0);
  ASSERT_EQ(zero.nodes.size(), 1u);
  EXPECT_EQ(zero.nodes[0].id, "I1");
  EXPECT_EQ(zero.nodes[0].key, 1u);  // "@I10@" sorts first
  EXPECT_FALSE(zero.nodes[0].label.has_value());
  EXPECT_TRUE(zero.edges.empty());

  NetworkGraph one = build_relationship_graph(t, "@I1@", 1);
  std::vector<std::string> ids;
  for (const auto& n : one.nodes) ids.push_back(n.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"I1", "I3", "F1"}));
  // The relation given twice yields two equal edges. Relations to the person itself, to a research
  // person and to an unknown id yield none. I2 is missing because it is two steps away, through
  // F1.
  const std::vector<NetworkEdge> edges = {
      {"CHILD_OF", 1, 4}, {"RELATED_TO", 1, 3}, {"RELATED_TO", 1, 3}, {"HAS_CHILD", 4, 1}};
  EXPECT_EQ(one.edges, edges);

  // Relations are walked backwards too; a family with only partner2 reaches it.
  NetworkGraph from3 = build_relationship_graph(t, "@I3@", 3);
  std::vector<std::uint64_t> keys;
  for (const auto& n : from3.nodes) keys.push_back(n.key);
  // Three steps lead from I3 back to I1, on to F1 and then to I2. That is all that hangs together,
  // so the largest step count adds nothing, and I10 with F2 stays outside.
  EXPECT_EQ(keys, (std::vector<std::uint64_t>{1, 2, 3, 4}));
  EXPECT_EQ(build_relationship_graph(t, "@I3@", UINT32_MAX), from3);

  // A family with no partners still reaches its children.
  NetworkGraph from10 = build_relationship_graph(t, "@I10@", 2);
  EXPECT_EQ(from10.nodes.size(), 2u);
}

TEST(Graph, ViewHelpers) {
  NetworkGraph g = build_full_relationship_graph(small_tree());
  EXPECT_EQ(family_node_keys(g.nodes), (std::set<std::uint64_t>{4, 5}));
  EXPECT_EQ(non_family_nodes(g.nodes).size(), 4u);

  std::vector<NetworkEdge> edges;
  std::unordered_set<EdgeTriple, EdgeTripleHash> seen;
  add_edge_once(edges, seen, 1, 2, "RELATED_TO");
  add_edge_once(edges, seen, 1, 2, "RELATED_TO");
  add_edge_once(edges, seen, 1, 2, "related_to");
  // Edges are equal only if both keys and the exact type text match, so the lower-case spelling
  // counts as a second edge.
  EXPECT_EQ(edges.size(), 2u);

  std::unordered_set<std::string> texts;
  std::vector<std::string> list;
  for (std::optional<std::string> t : {std::optional<std::string>(" Kraków "), std::optional<std::string>("Kraków"),
                                       std::optional<std::string>("kraków"), std::optional<std::string>("  "),
                                       std::optional<std::string>()})
    add_trimmed_text_once(texts, list, t);
  // Texts are compared after trimming but with their case kept. Blank and absent values add
  // nothing.
  EXPECT_EQ(list, (std::vector<std::string>{"Kraków", "kraków"}));
}

}  // namespace
}  // namespace corvane::graph_test
