// The network's graph under its switches and depth, and the highlight walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/views/network/graph.hpp"
#include "views/tree/tree_fixture.hpp"

namespace corvane::ui {
namespace {

using testing::TreeBuilder;

// Two marriages of I1 (with I2, then I5); I4 a child of F1 and of F3; the
// couple I1 and I2 married twice (F1, F4) with I3 in both; I6 related to
// I9 and to itself; I9 related to the research person I10, who is related
// to I11; births in " Lipowiec" and "Lipowiec".
TreeBuilder network_fixture() {
  TreeBuilder b;
  for (int i = 1; i <= 11; ++i) b.person(fmt::format("@I{}@", i), Sex::Unknown, std::nullopt, fmt::format("P{}", i));
  b.family("@F1@", "@I1@", "@I2@", {"@I3@", "@I4@"});
  b.family("@F2@", "@I1@", "@I5@", {"@I6@"});
  b.family("@F3@", "@I7@", "@I8@", {"@I4@"});
  b.family("@F4@", "@I1@", "@I2@", {"@I3@"});
  b.tree.persons["@I6@"].relations.push_back({"friend", "@I9@"});
  b.tree.persons["@I6@"].relations.push_back({"self", "@I6@"});
  b.tree.persons["@I9@"].relations.push_back({"witness", "@I10@"});
  b.tree.persons["@I10@"].research = true;
  b.tree.persons["@I10@"].relations.push_back({"friend", "@I11@"});
  b.tree.persons["@I1@"].birth = Event{};
  b.tree.persons["@I1@"].birth->place = PlaceRef{std::nullopt, " Lipowiec"};
  b.tree.persons["@I2@"].birth = Event{};
  b.tree.persons["@I2@"].birth->place = PlaceRef{std::nullopt, "Lipowiec"};
  b.tree.persons["@I3@"].no_descendants = true;
  return b;
}

struct NetworkEdgeText {
  std::string source, target;
  NetworkEdgeKind kind;
  bool operator==(const NetworkEdgeText&) const = default;
};

std::vector<NetworkEdgeText> edge_texts(const NetworkGraph& g) {
  std::vector<NetworkEdgeText> out;
  for (const auto& e : g.edges) out.push_back({g.nodes[e.source].id, g.nodes[e.target].id, e.kind});
  return out;
}

std::vector<std::string> node_ids(const NetworkGraph& g) {
  std::vector<std::string> out;
  for (const auto& n : g.nodes) out.push_back(n.id);
  return out;
}

std::size_t count_kind(const NetworkGraph& g, NetworkEdgeKind k) {
  return static_cast<std::size_t>(std::count_if(g.edges.begin(), g.edges.end(), [&](const auto& e) { return e.kind == k; }));
}

bool has_edge(const NetworkGraph& g, const std::string& s, const std::string& t, NetworkEdgeKind k) {
  const auto texts = edge_texts(g);
  return std::find(texts.begin(), texts.end(), NetworkEdgeText{s, t, k}) != texts.end();
}

constexpr auto kHas = NetworkEdgeKind::HasChild;
constexpr auto kSpouse = NetworkEdgeKind::SpouseIn;
constexpr auto kRel = NetworkEdgeKind::RelatedTo;

TEST(NetworkGraph, SwitchesOffLinkParentsToChildrenEachOnce) {
  const TreeBuilder b = network_fixture();
  const NetworkGraph g = build_network_graph(b.tree, std::nullopt, {});
  // Persons only, research person left out, in id order.
  EXPECT_EQ(node_ids(g), (std::vector<std::string>{"@I11@", "@I1@", "@I2@", "@I3@", "@I4@", "@I5@", "@I6@", "@I7@",
                                                   "@I8@", "@I9@"}));
  // I1→I3 once although both of the couple's unions hold I3; I4 from both families.
  EXPECT_EQ(edge_texts(g), (std::vector<NetworkEdgeText>{{"@I1@", "@I3@", kHas},
                                                         {"@I1@", "@I4@", kHas},
                                                         {"@I2@", "@I3@", kHas},
                                                         {"@I2@", "@I4@", kHas},
                                                         {"@I1@", "@I6@", kHas},
                                                         {"@I5@", "@I6@", kHas},
                                                         {"@I7@", "@I4@", kHas},
                                                         {"@I8@", "@I4@", kHas}}));
  EXPECT_EQ(g.nodes[3].label, "P3");
  EXPECT_TRUE(g.nodes[3].dead_end);
  EXPECT_FALSE(g.nodes[1].dead_end);
}

TEST(NetworkGraph, EachSwitchAddsItsEdges) {
  const TreeBuilder b = network_fixture();
  struct Case {
    const char* name;
    NetworkOptions options;
    std::size_t nodes, has_child, spouse, related, at_place;
  };
  const Case cases[] = {
      {"marriages", {2, false, false, true, false}, 10, 8, 3, 0, 0},
      {"relations", {2, false, false, false, true}, 10, 8, 0, 1, 0},
      {"places", {2, true, false, false, false}, 11, 8, 0, 0, 2},
      // Families as nodes: partner→family and family→child, CHILD_OF left out.
      {"family nodes", {2, false, true, false, false}, 14, 5, 8, 0, 0},
      {"family nodes and marriages", {2, false, true, true, false}, 14, 5, 8, 0, 0},
      {"all", {2, true, true, true, true}, 15, 5, 8, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NetworkGraph g = build_network_graph(b.tree, std::nullopt, c.options);
    EXPECT_EQ(g.nodes.size(), c.nodes);
    EXPECT_EQ(count_kind(g, kHas), c.has_child);
    EXPECT_EQ(count_kind(g, kSpouse), c.spouse);
    EXPECT_EQ(count_kind(g, kRel), c.related);
    EXPECT_EQ(count_kind(g, NetworkEdgeKind::AtPlace), c.at_place);
  }
  const NetworkGraph married = build_network_graph(b.tree, std::nullopt, {2, false, false, true, false});
  EXPECT_TRUE(has_edge(married, "@I1@", "@I2@", kSpouse));
  EXPECT_TRUE(has_edge(married, "@I1@", "@I5@", kSpouse));
  const NetworkGraph related = build_network_graph(b.tree, std::nullopt, {2, false, false, false, true});
  EXPECT_TRUE(has_edge(related, "@I6@", "@I9@", kRel));
  const NetworkGraph placed = build_network_graph(b.tree, std::nullopt, {2, true, false, false, false});
  EXPECT_EQ(placed.nodes.back().kind, NetworkNodeKind::Place);
  EXPECT_EQ(placed.nodes.back().id, "Lipowiec");
  EXPECT_TRUE(has_edge(placed, "@I1@", "Lipowiec", NetworkEdgeKind::AtPlace));
  EXPECT_TRUE(has_edge(placed, "@I2@", "Lipowiec", NetworkEdgeKind::AtPlace));
  const NetworkGraph families = build_network_graph(b.tree, std::nullopt, {2, false, true, false, false});
  EXPECT_TRUE(has_edge(families, "@I1@", "@F2@", kSpouse));
  EXPECT_TRUE(has_edge(families, "@F3@", "@I4@", kHas));
}

TEST(NetworkGraph, DepthCountsGenerationsAroundTheFocus) {
  const TreeBuilder b = network_fixture();
  // Depth 1: the focus's own families and their members.
  EXPECT_EQ(node_ids(build_network_graph(b.tree, "@I3@", {1})),
            (std::vector<std::string>{"@I1@", "@I2@", "@I3@", "@I4@"}));
  // Depth 2 reaches I1's second family and I4's other parents.
  EXPECT_EQ(node_ids(build_network_graph(b.tree, "@I3@", {2})),
            (std::vector<std::string>{"@I1@", "@I2@", "@I3@", "@I4@", "@I5@", "@I6@", "@I7@", "@I8@"}));
  // Depth 0 counts as 1; the walk never goes through the research person.
  EXPECT_EQ(build_network_graph(b.tree, "@I3@", {0}), build_network_graph(b.tree, "@I3@", {1}));
  const NetworkGraph around9 = build_network_graph(b.tree, "@I9@", {8, false, false, false, true});
  EXPECT_EQ(node_ids(around9).size(), 9u);
  EXPECT_FALSE(find_network_node(around9, "@I11@"));
  EXPECT_TRUE(build_network_graph(b.tree, "@I99@", {}).nodes.empty());
}

TEST(NetworkGraph, FocusHighlightListsRelationTargets) {
  const std::vector<NetworkEdge> edges{{0, 3, kRel}, {0, 1, kRel}, {0, 3, kRel}, {0, 2, kHas}, {1, 0, kRel}};
  EXPECT_EQ(network_focus_highlight(edges, 0), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_TRUE(network_focus_highlight(edges, 2).empty());
}

TEST(NetworkGraph, HighlightWalksWithAndWithoutFamilyNodes) {
  const TreeBuilder b = network_fixture();
  for (bool family_nodes : {false, true}) {
    SCOPED_TRACE(family_nodes);
    const NetworkGraph g = build_network_graph(b.tree, std::nullopt, {2, true, family_nodes, true, true});
    auto persons = [&](const std::vector<std::uint32_t>& set) {
      std::vector<std::string> out;
      for (std::uint32_t i : set)
        if (g.nodes[i].kind == NetworkNodeKind::Person) out.push_back(g.nodes[i].id);
      return out;
    };
    const std::uint32_t i4 = *find_network_node(g, "@I4@");
    const std::uint32_t i1 = *find_network_node(g, "@I1@");
    EXPECT_EQ(persons(network_highlight_set(g, i4, highlight::Ancestors{1})),
              (std::vector<std::string>{"@I1@", "@I2@", "@I4@", "@I7@", "@I8@"}));
    EXPECT_EQ(persons(network_highlight_set(g, i1, highlight::Descendants{1})),
              (std::vector<std::string>{"@I1@", "@I3@", "@I4@", "@I6@"}));
    EXPECT_EQ(persons(network_highlight_set(g, *find_network_node(g, "@I6@"), highlight::Lineage{})),
              (std::vector<std::string>{"@I1@", "@I5@", "@I6@"}));
    // One hop from I1: partners, children (or its families), its birth place.
    const auto hop = network_highlight_set(g, i1, highlight::Hops{1});
    EXPECT_TRUE(std::is_sorted(hop.begin(), hop.end()));
    EXPECT_TRUE(std::binary_search(hop.begin(), hop.end(), i1));
    EXPECT_EQ(g.nodes[hop.back()].id, "Lipowiec");
    const auto hop2 = network_highlight_set(g, i1, highlight::Hops{2});
    EXPECT_EQ(persons(hop2).size(), family_nodes ? 6u : 9u);
    EXPECT_TRUE(network_highlight_set(g, 999, highlight::Lineage{}).empty());
  }
}

TEST(NetworkGraph, HopsNeverGoOnFromAPlace) {
  TreeBuilder b;
  for (const char* id : {"@A@", "@B@"}) {
    b.person(id).birth = Event{};
    b.tree.persons[id].birth->place = PlaceRef{std::nullopt, "Lipowiec"};
  }
  const NetworkGraph g = build_network_graph(b.tree, std::nullopt, {2, true, false, false, false});
  ASSERT_EQ(g.nodes.size(), 3u);
  EXPECT_EQ(network_highlight_set(g, 0, highlight::Hops{5}), (std::vector<std::uint32_t>{0, 2}));
  // From the place itself the walk starts.
  EXPECT_EQ(network_highlight_set(g, 2, highlight::Hops{1}), (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(NetworkGraph, PedigreeLoopEnds) {
  TreeBuilder b;
  for (const char* id : {"@A@", "@B@", "@C@", "@D@"}) b.person(id);
  // A and B's child C is also, through a bad record, B's parent.
  b.family("@F1@", "@A@", "@B@", {"@C@"});
  b.family("@F2@", "@C@", "@D@", {"@B@"});
  for (bool family_nodes : {false, true}) {
    const NetworkGraph g = build_network_graph(b.tree, std::nullopt, {2, false, family_nodes, false, false});
    const auto set = network_highlight_set(g, *find_network_node(g, "@C@"), highlight::Lineage{});
    EXPECT_EQ(set.size(), family_nodes ? 6u : 4u);
  }
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// With relations switched off, a person the walk met only along a relation
// is no node at all; with them on, it is linked.
TEST(NetworkGraph, RelationOnlyNeighboursGoWithTheRelations) {
  const TreeBuilder b = network_fixture();
  const NetworkGraph off = build_network_graph(b.tree, "@I6@", {2, false, false, false, false});
  EXPECT_FALSE(find_network_node(off, "@I9@"));
  EXPECT_TRUE(find_network_node(off, "@I1@"));
  EXPECT_EQ(count_kind(off, kRel), 0u);
  const NetworkGraph on = build_network_graph(b.tree, "@I6@", {2, false, false, false, true});
  EXPECT_TRUE(has_edge(on, "@I6@", "@I9@", kRel));
  // Around a person reached only along relations, the focus stands alone.
  EXPECT_EQ(node_ids(build_network_graph(b.tree, "@I9@", {2, false, false, false, false})),
            std::vector<std::string>{"@I9@"});
}

}  // namespace
}  // namespace corvane::ui
