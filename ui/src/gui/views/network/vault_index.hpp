#pragma once
// The relationship index the network's walks run on, kept per graph
// revision so that a rebuild (a switch, a depth, a focus) numbers the vault
// only once.
#include <memory>

#include "gui/app/revision.hpp"
#include "model/records.hpp"
#include "model/relationship_index.hpp"

namespace corvane::ui {

// The index of the last graph asked for, kept while its revision holds (a
// revision of 0 keeps nothing). GUI thread; kept behind a lock.
std::shared_ptr<const RelationshipIndex> network_vault_index_of(const FamilyTree& tree, Revision revision);

}  // namespace corvane::ui
