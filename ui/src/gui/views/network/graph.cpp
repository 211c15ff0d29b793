/*
 * Turns a family tree into a flat list of nodes and edges, and works out which nodes to light up
 * around one of them. A build walks the relationship index, numbers the nodes it shows and then
 * adds edges that refer to those numbers. Persons are numbered first, then families, then places,
 * and nodes are only ever appended, so a number stays valid once given. The highlight functions
 * read nothing but the finished graph and return node numbers in ascending order.
 */
#include "gui/views/network/graph.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "model/labels.hpp"
#include "text.hpp"

namespace corvane::ui {
namespace {

// Direction and kind both count: an edge from 2 to 5 differs from one from 5 to 2, and a pair may
// carry one edge of each kind.
struct NetworkEdgeKey {
  std::uint32_t source, target;
  NetworkEdgeKind kind;
  bool operator==(const NetworkEdgeKey&) const = default;
};
struct NetworkEdgeKeyHash {
  std::size_t operator()(const NetworkEdgeKey& k) const noexcept {
    return (std::size_t{k.source} * 0x9e3779b97f4a7c15ULL) ^ (std::size_t{k.target} << 2) ^
           static_cast<std::size_t>(k.kind);
  }
};

// Appends an edge the first time it is added and ignores repeats, so the list keeps the order of
// first sight. It knows only edges added through it and borrows the vector, which must outlive it.
class NetworkEdgeSink {
 public:
  explicit NetworkEdgeSink(std::vector<NetworkEdge>& edges) : edges_(edges) {}
  void add(std::uint32_t source, std::uint32_t target, NetworkEdgeKind kind) {
    if (seen_.insert({source, target, kind}).second) edges_.push_back({source, target, kind});
  }

 private:
  std::vector<NetworkEdge>& edges_;
  std::unordered_set<NetworkEdgeKey, NetworkEdgeKeyHash> seen_;
};

// The walk as it would be without relations: what it reached within `steps`
// steps of the focus along families alone; a person met only along a
// relation is left out.
RelationshipWalk walk_without_relations(RelationshipWalk walk, std::uint32_t focus, std::uint32_t steps) {
  // Neighbours are recorded both ways, because the walk climbs to parents as well as down to
  // children.
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> next_to;
  for (const auto& e : walk.edges) {
    if (e.kind == RelationshipEdgeKind::RelatedTo) continue;
    next_to[e.from].push_back(e.to);
    next_to[e.to].push_back(e.from);
  }
  std::unordered_set<std::uint32_t> kept{focus};
  std::vector<std::uint32_t> frontier{focus}, next;
  // Each pass adds one ring of neighbours. A key enters the frontier only when first kept, so
  // loops in the tree end.
  for (std::uint32_t step = 0; step < steps && !frontier.empty(); ++step) {
    next.clear();
    for (std::uint32_t k : frontier)
      if (auto it = next_to.find(k); it != next_to.end())
        for (std::uint32_t n : it->second)
          if (kept.insert(n).second) next.push_back(n);
    std::swap(frontier, next);
  }
  std::erase_if(walk.nodes, [&](std::uint32_t k) { return !kept.contains(k); });
  // A relation between two kept persons survives here; the build adds no RelatedTo edges when
  // relations are off.
  std::erase_if(walk.edges, [&](const RelationshipWalkEdge& e) { return !kept.contains(e.from) || !kept.contains(e.to); });
  return walk;
}

}  // namespace

NetworkGraph build_network_graph(const FamilyTree& tree, std::optional<std::string_view> focus,
                                 const NetworkOptions& options) {
  // The index built here serves this one call; a caller that already holds one can use the other
  // overload.
  return build_network_graph(RelationshipIndex::build(tree), focus, options);
}

NetworkGraph build_network_graph(const RelationshipIndex& vault, std::optional<std::string_view> focus,
                                 const NetworkOptions& options) {
  // Going from person to person through a family takes two steps, hence twice the depth below: a
  // depth of 3 walks 6 steps, 0 is raised to 1 and 20 lowered to 8.
  const std::uint32_t depth = std::clamp<std::uint32_t>(options.depth, 1, 8);
  RelationshipWalk walk = focus ? vault.walk_from(*focus, 2 * depth) : vault.walk_all();
  // Only a focused walk needs this, since relations may have carried it to persons that families
  // alone do not reach. The walk over everything keeps all its persons and merely loses the
  // relation edges.
  if (focus && !options.relations)
    if (const auto key = vault.key_of(*focus)) walk = walk_without_relations(std::move(walk), *key, 2 * depth);
  NetworkGraph g;
  if (walk.nodes.empty()) return g;

  // Persons first, in the walk's order, then the families when shown; a
  // node number per walked key (none: not shown).
  constexpr std::uint32_t kNoNode = UINT32_MAX;
  std::vector<std::uint32_t> node_of_key(vault.key_count(), kNoNode);
  std::vector<const Person*> node_person;
  for (std::uint32_t key : walk.nodes) {
    if (!vault.is_person(key)) continue;
    const Person& p = vault.person(key);
    node_of_key[key] = static_cast<std::uint32_t>(g.nodes.size());
    g.nodes.push_back({NetworkNodeKind::Person, p.id, format_person_name_global(p), p.no_descendants});
    // Persons take the first node numbers, so a position in this list is also the person's node
    // number; the places step relies on that.
    node_person.push_back(&p);
  }
  if (options.family_nodes)
    for (std::uint32_t key : walk.nodes) {
      if (vault.is_person(key)) continue;
      const Family& f = vault.family(key);
      node_of_key[key] = static_cast<std::uint32_t>(g.nodes.size());
      g.nodes.push_back({NetworkNodeKind::Family, f.id, f.id, false});
    }
  // The pointer stays valid because the table is never resized after this; null means the key has
  // no node, as for families when they are hidden.
  auto index = [&](std::uint32_t key) -> const std::uint32_t* {
    return node_of_key[key] == kNoNode ? nullptr : &node_of_key[key];
  };

  NetworkEdgeSink sink(g.edges);
  if (options.family_nodes) {
    for (const auto& e : walk.edges) {
      const std::uint32_t* s = index(e.from);
      const std::uint32_t* t = index(e.to);
      if (!s || !t) continue;
      if (e.kind == RelationshipEdgeKind::SpouseIn) sink.add(*s, *t, NetworkEdgeKind::SpouseIn);
      else if (e.kind == RelationshipEdgeKind::HasChild) sink.add(*s, *t, NetworkEdgeKind::HasChild);
    }
  } else {
    // Each walked family's partners and children, as the walk met them.
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> partners, children;
    // The maps have no dependable order, so families are listed as first met to keep the edge
    // order that of the walk.
    std::vector<std::uint32_t> family_order;
    for (const auto& e : walk.edges) {
      if (e.kind == RelationshipEdgeKind::SpouseIn) {
        if (const std::uint32_t* p = index(e.from)) {
          auto& list = partners[e.to];
          // A list is filled as soon as it is created, so an empty one with no entry in the other
          // map marks the first sight of this family.
          if (list.empty() && !children.contains(e.to)) family_order.push_back(e.to);
          list.push_back(*p);
        }
      } else if (e.kind == RelationshipEdgeKind::HasChild) {
        if (const std::uint32_t* c = index(e.to)) {
          auto& list = children[e.from];
          if (list.empty() && !partners.contains(e.from)) family_order.push_back(e.from);
          list.push_back(*c);
        }
      }
    }
    for (std::uint32_t fam : family_order) {
      const auto pit = partners.find(fam);
      // With no partner shown there is nobody to draw from, so the children of such a family get
      // no edges through it.
      if (pit == partners.end()) continue;
      // The hidden family is replaced by direct lines: two partners and three children give six
      // HasChild edges.
      if (const auto cit = children.find(fam); cit != children.end())
        for (std::uint32_t parent : pit->second)
          for (std::uint32_t child : cit->second)
            if (parent != child) sink.add(parent, child, NetworkEdgeKind::HasChild);
      // Each unordered pair is taken once, so three partners give three edges; a person listed
      // twice is not joined to themselves.
      if (options.marriages)
        for (std::size_t a = 0; a < pit->second.size(); ++a)
          for (std::size_t b = a + 1; b < pit->second.size(); ++b)
            if (pit->second[a] != pit->second[b]) sink.add(pit->second[a], pit->second[b], NetworkEdgeKind::SpouseIn);
    }
  }
  if (options.relations)
    for (const auto& e : walk.edges) {
      if (e.kind != RelationshipEdgeKind::RelatedTo) continue;
      const std::uint32_t* s = index(e.from);
      const std::uint32_t* t = index(e.to);
      if (s && t && *s != *t) sink.add(*s, *t, NetworkEdgeKind::RelatedTo);
    }
  if (options.places) {
    std::unordered_map<std::string, std::uint32_t> place_nodes;
    auto at_place = [&](std::uint32_t person, const OptionalEvent& event) {
      if (!event || !event->place) return;
      const std::string_view text = text::trim(event->place->text);
      if (text.empty()) return;
      // The size is read before the node is appended, so it equals the new node's number. Texts
      // must match exactly after trimming, and a person born and died in one place gets a single
      // edge.
      auto [it, fresh] = place_nodes.try_emplace(std::string(text), static_cast<std::uint32_t>(g.nodes.size()));
      if (fresh) g.nodes.push_back({NetworkNodeKind::Place, it->first, it->first, false});
      sink.add(person, it->second, NetworkEdgeKind::AtPlace);
    };
    for (std::uint32_t i = 0; i < node_person.size(); ++i) {
      at_place(i, node_person[i]->birth);
      at_place(i, node_person[i]->death);
    }
  }
  return g;
}

// The kind is compared too, because a place's id is free text and could equal a person's id.
std::optional<std::uint32_t> find_network_node(const NetworkGraph& graph, std::string_view person_id) {
  for (std::uint32_t i = 0; i < graph.nodes.size(); ++i)
    if (graph.nodes[i].kind == NetworkNodeKind::Person && graph.nodes[i].id == person_id) return i;
  return std::nullopt;
}

// Follows only relations that start at the node; those pointing at it are left out. Sorting comes
// first because unique removes only adjacent repeats.
std::vector<std::uint32_t> network_focus_highlight(const std::vector<NetworkEdge>& edges, std::uint32_t node) {
  std::vector<std::uint32_t> out;
  for (const auto& e : edges)
    if (e.source == node && e.kind == NetworkEdgeKind::RelatedTo) out.push_back(e.target);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The node itself is part of the result, and a number outside the graph gives an empty one. The
// canvas looks nodes up by binary search, so the ascending order must be kept.
std::vector<std::uint32_t> network_highlight_set(const NetworkGraph& graph, std::uint32_t node,
                                                 const HighlightMode& mode) {
  const std::size_t n = graph.nodes.size();
  if (node >= n) return {};
  // Adjacency in edge order, both ways.
  std::vector<std::vector<std::uint32_t>> out_edges(n), in_edges(n);
  for (std::uint32_t i = 0; i < graph.edges.size(); ++i) {
    const NetworkEdge& e = graph.edges[i];
    if (e.source >= n || e.target >= n) continue;
    out_edges[e.source].push_back(i);
    in_edges[e.target].push_back(i);
  }
  auto is_family = [&](std::uint32_t v) { return graph.nodes[v].kind == NetworkNodeKind::Family; };
  std::vector<char> seen(n, 0);
  seen[node] = 1;

  // One directed walk to its end; loops end at nodes already met.
  auto walk = [&](bool up) {
    // Kept apart from `seen`, which gathers the result of both walks: in Lineage the downward walk
    // must not stop at nodes the upward one has marked.
    std::vector<char> met(n, 0);
    met[node] = 1;
    std::vector<std::uint32_t> stack{node};
    while (!stack.empty()) {
      const std::uint32_t v = stack.back();
      stack.pop_back();
      auto visit = [&](std::uint32_t w) {
        if (met[w]) return;
        met[w] = 1;
        seen[w] = 1;
        stack.push_back(w);
      };
      if (up) {
        for (std::uint32_t ei : in_edges[v]) {
          const NetworkEdge& e = graph.edges[ei];
          // A SpouseIn edge is climbed only from a family node to its partners. Between two
          // persons, as drawn when families are hidden, it would pull in a spouse who is no
          // ancestor.
          if (e.kind == NetworkEdgeKind::HasChild || (e.kind == NetworkEdgeKind::SpouseIn && is_family(v)))
            visit(e.source);
        }
      } else {
        for (std::uint32_t ei : out_edges[v]) {
          const NetworkEdge& e = graph.edges[ei];
          // The mirror case: a person leads down into their family node and on to its children,
          // while the other partner is not reached.
          if (e.kind == NetworkEdgeKind::HasChild || (e.kind == NetworkEdgeKind::SpouseIn && is_family(e.target)))
            visit(e.target);
        }
      }
    }
  };

  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, highlight::Ancestors>) {
          walk(true);
        } else if constexpr (std::is_same_v<M, highlight::Descendants>) {
          walk(false);
        } else if constexpr (std::is_same_v<M, highlight::Lineage>) {
          walk(true);
          walk(false);
        } else {
          // Hops count drawn nodes, so parent to child is one hop when families are hidden and two
          // when they are shown.
          const std::uint32_t hops = m.v0;
          std::vector<std::uint32_t> frontier{node};
          for (std::uint32_t h = 0; h < hops && !frontier.empty(); ++h) {
            std::vector<std::uint32_t> next;
            for (std::uint32_t v : frontier) {
              // A place is lit but not passed through, otherwise everyone sharing a town would be
              // two hops apart. If the walk starts at a place, its persons are still reached.
              if (v != node && graph.nodes[v].kind == NetworkNodeKind::Place) continue;
              auto reach = [&](std::uint32_t w) {
                if (!seen[w]) {
                  seen[w] = 1;
                  next.push_back(w);
                }
              };
              for (std::uint32_t ei : out_edges[v]) reach(graph.edges[ei].target);
              for (std::uint32_t ei : in_edges[v]) reach(graph.edges[ei].source);
            }
            frontier = std::move(next);
          }
        }
      },
      mode);

  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 0; i < n; ++i)
    if (seen[i]) out.push_back(i);
  return out;
}

}  // namespace corvane::ui
