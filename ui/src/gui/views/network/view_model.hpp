#pragma once
// The network tab's model made from a graph: laid out, fitted into view,
// rebuilt after a change of the vault or of its switches, and the adoption
// of a step that ran off the GUI thread.
#include "gui/app/revision.hpp"
#include "gui/app/screens/graph.hpp"
#include "gui/views/network/records.hpp"
#include "model/records.hpp"

namespace corvane::ui {

// A new simulation of the graph (hot, on its circle), the focus person's
// relation highlight, and the view fitted to the nodes (880 × 576).
GraphScreen fit_network_layout(NetworkGraph graph, const NetworkOptions& options, const GraphForcesConfig& forces);

// The tab's graph built again around its focus with its options; a new
// simulation replaces the old one (a step still running is dropped). The
// graph's index is kept while `revision` holds (0 keeps none).
void rebuild_network_screen(GraphScreen& screen, const FamilyTree& tree, const GraphForcesConfig& forces,
                            Revision revision = 0);

// Takes the finished step over: drags and pins made while it ran are kept
// (those nodes keep the window's position), the forces are the window's
// and a reheat made meanwhile heats the result again.
void adopt_network_step(GraphScreen& screen, NetworkSim stepped);

// The highlight of the focus person's node: its relation targets; empty
// when the focus has no node.
std::vector<std::uint32_t> network_focus_highlight_of(const GraphScreen& screen);

}  // namespace corvane::ui
