#pragma once
// The network screen's graph: persons (and, by its switches, families and
// places) around a focus person or for the whole vault, and the walks that
// light up a person's kin on it.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gui/app/graph_options.hpp"
#include "gui/views/network/records.hpp"
#include "gui/views/network/vault_index.hpp"
#include "model/records.hpp"

namespace corvane::ui {

// The relationship graph (2 × depth steps around `focus`, the whole vault
// without one) recast by the switches: family nodes on keep the families
// with their partner and child edges; off, each parent links to each child
// and, with marriages on, partner to partner. Relations add RelatedTo
// edges; places one node per distinct trimmed birth or death place text.
// Each edge once. Cannot fail; an unknown focus gives an empty graph.
NetworkGraph build_network_graph(const FamilyTree& tree, std::optional<std::string_view> focus,
                                 const NetworkOptions& options);
// The same over a kept index of the graph.
NetworkGraph build_network_graph(const RelationshipIndex& vault, std::optional<std::string_view> focus,
                                 const NetworkOptions& options);

// The node of a person, or none.
std::optional<std::uint32_t> find_network_node(const NetworkGraph& graph, std::string_view person_id);

// The sorted targets, without repeats, of the node's RelatedTo edges.
std::vector<std::uint32_t> network_focus_highlight(const std::vector<NetworkEdge>& edges, std::uint32_t node);

// The nodes a highlight of `node` reaches, sorted, the node itself
// included: Ancestors walk child edges backwards (and partner edges back
// out of family nodes), Descendants forwards (and partner edges into
// family nodes), Lineage both; Hops(n) any edge n times, never on from a
// place node. Counts of the first two are not read. Empty for a bad node.
std::vector<std::uint32_t> network_highlight_set(const NetworkGraph& graph, std::uint32_t node,
                                                 const HighlightMode& mode);

}  // namespace corvane::ui
