#pragma once
// Raising a vault's identifier counters to the numbers its notes use.
#include "model/records.hpp"
#include "vault/counters.hpp"

namespace corvane {

// Raises each counter to the highest number of its kind used anywhere in
// the tree (keys and references alike); true when any counter rose.
bool seed_counters_from_tree(Counters& counters, const FamilyTree& tree);

}  // namespace corvane
