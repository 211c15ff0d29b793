/*
 * Turns a family tree into nodes and edges for a network view, and offers helpers for filtering
 * nodes and collecting edges and texts without repeats. Both builders index the tree, let the
 * index walk it from a focus or in full, and convert the walk in one shared function.
 */
#include "model/graph.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>

#include "note_stem.hpp"
#include "model/labels.hpp"
#include "model/relationship_index.hpp"
#include "text.hpp"

namespace corvane {
namespace {

constexpr const char* kSpouseIn = "SPOUSE_IN";
constexpr const char* kChildOf = "CHILD_OF";
constexpr const char* kHasChild = "HAS_CHILD";
constexpr const char* kRelatedTo = "RELATED_TO";

// The label stays absent when the formatted name is empty, so a nameless person can be told from
// one with a label.
NetworkNode person_node(const Person& p, std::uint64_t key) {
  NetworkNode n{note_stem_from_id(p.id), "Person", std::nullopt, key};
  std::string label = format_person_name_global(p);
  if (!label.empty()) n.label = std::move(label);
  return n;
}

NetworkNode family_node(const Family& f, std::uint64_t key) {
  return NetworkNode{note_stem_from_id(f.id), "Family", std::nullopt, key};
}

const char* relationship_edge_name(RelationshipEdgeKind kind) {
  switch (kind) {
    case RelationshipEdgeKind::SpouseIn: return kSpouseIn;
    case RelationshipEdgeKind::ChildOf: return kChildOf;
    case RelationshipEdgeKind::HasChild: return kHasChild;
    case RelationshipEdgeKind::RelatedTo: return kRelatedTo;
  }
  // Reached only by a value outside the enumerators.
  return kRelatedTo;
}

// Each node's key is its number in the index, and the edges carry over the ends the walk gave
// them, so nodes and edges must come from the same walk and index.
NetworkGraph relationship_graph_of(const RelationshipIndex& index, const RelationshipWalk& walk) {
  NetworkGraph g;
  g.nodes.reserve(walk.nodes.size());
  for (std::uint32_t k : walk.nodes)
    g.nodes.push_back(index.is_person(k) ? person_node(index.person(k), k) : family_node(index.family(k), k));
  g.edges.reserve(walk.edges.size());
  for (const RelationshipWalkEdge& e : walk.edges) g.edges.push_back({relationship_edge_name(e.kind), e.from, e.to});
  return g;
}

}  // namespace

NetworkGraph build_relationship_graph(const FamilyTree& tree, std::string_view focus_id, std::uint32_t steps) {
  const RelationshipIndex index = RelationshipIndex::build(tree);
  return relationship_graph_of(index, index.walk_from(focus_id, steps));
}

NetworkGraph build_full_relationship_graph(const FamilyTree& tree) {
  const RelationshipIndex index = RelationshipIndex::build(tree);
  return relationship_graph_of(index, index.walk_all());
}

std::set<std::uint64_t> family_node_keys(const std::vector<NetworkNode>& nodes) {
  std::set<std::uint64_t> keys;
  for (const auto& n : nodes)
    if (n.kind == "Family") keys.insert(n.key);
  return keys;
}

std::vector<NetworkNode> non_family_nodes(const std::vector<NetworkNode>& nodes) {
  std::vector<NetworkNode> out;
  for (const auto& n : nodes)
    if (n.kind != "Family") out.push_back(n);
  return out;
}

// Each step mixes in the hash so far, so the order of the ends counts: the edges 1 to 2 and 2 to 1
// normally hash differently.
std::size_t EdgeTripleHash::operator()(const EdgeTriple& t) const {
  std::size_t h = std::hash<std::uint64_t>{}(std::get<0>(t));
  h ^= std::hash<std::uint64_t>{}(std::get<1>(t)) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h ^= std::hash<std::string>{}(std::get<2>(t)) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

// Direction and kind are part of the identity, so two nodes may be joined by several edges as long
// as one of these differs. The same set has to be passed for every call on one edge list.
void add_edge_once(std::vector<NetworkEdge>& edges, std::unordered_set<EdgeTriple, EdgeTripleHash>& seen,
                   std::uint64_t from, std::uint64_t to, std::string_view kind) {
  if (!seen.emplace(from, to, std::string(kind)).second) return;
  edges.push_back(NetworkEdge{std::string(kind), from, to});
}

// Keeps the trimmed form in order of first appearance. " Ann " after "Ann" adds nothing, while
// "ann" is a new entry because case counts.
void add_trimmed_text_once(std::unordered_set<std::string>& seen, std::vector<std::string>& list,
                           const std::optional<std::string>& text) {
  if (!text) return;
  std::string_view t = text::trim(*text);
  if (t.empty()) return;
  if (seen.emplace(t).second) list.emplace_back(t);
}

}  // namespace corvane
