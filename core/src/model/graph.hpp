#pragma once
// The family graph recast as a plain network of person and family nodes with
// typed edges, around one focus person or for the whole vault.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "model/records.hpp"

namespace corvane {

struct NetworkNode {
  std::string id;    // note stem of the record id
  std::string kind;  // "Person" or "Family"
  std::optional<std::string> label;
  std::uint64_t key = 0;  // position in the vault-wide node order
  bool operator==(const NetworkNode&) const = default;
};

struct NetworkEdge {
  std::string kind;  // "SPOUSE_IN", "CHILD_OF", "HAS_CHILD", "RELATED_TO"
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  bool operator==(const NetworkEdge&) const = default;
};

struct NetworkGraph {
  std::vector<NetworkNode> nodes;
  std::vector<NetworkEdge> edges;
  bool operator==(const NetworkGraph&) const = default;
};

// Persons and families reached from `focus` within `steps` steps (person to
// family or family to person is one step); UINT32_MAX walks to the end.
NetworkGraph build_relationship_graph(const FamilyTree& tree, std::string_view focus, std::uint32_t steps);
NetworkGraph build_full_relationship_graph(const FamilyTree& tree);

// Helpers of the network view.
std::set<std::uint64_t> family_node_keys(const std::vector<NetworkNode>& nodes);
std::vector<NetworkNode> non_family_nodes(const std::vector<NetworkNode>& nodes);

using EdgeTriple = std::tuple<std::uint64_t, std::uint64_t, std::string>;
struct EdgeTripleHash {
  std::size_t operator()(const EdgeTriple& t) const;
};
void add_edge_once(std::vector<NetworkEdge>& edges, std::unordered_set<EdgeTriple, EdgeTripleHash>& seen,
                   std::uint64_t from, std::uint64_t to, std::string_view kind);
void add_trimmed_text_once(std::unordered_set<std::string>& seen, std::vector<std::string>& list,
                           const std::optional<std::string>& text);

}  // namespace corvane
