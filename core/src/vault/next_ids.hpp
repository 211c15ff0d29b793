#pragma once
// The next identifiers of a tree, drawn from its vault's counters.toml when
// the tree belongs to a vault folder (and from the tree alone otherwise).
// The model computes identifiers with a counter it is given; this is where
// the one on disk is given to it.
#include <cstdint>
#include <string>

#include "model/ids.hpp"
#include "model/records.hpp"

namespace corvane {

// bump_id_counter on the vault's counters.toml. When the counter cannot
// grow it logs the refusal as an error and gives 0.
const IdCounterBump& vault_counter_bump();

// "@I<n>@" not used by any person (nor issued by the vault's counter before).
std::string next_person_xref(const FamilyTree& tree);
// "@S<n>@", the same for sources.
std::string next_source_xref(const FamilyTree& tree);
// "@Q<n>@", the same for research notes.
std::string next_research_xref(const FamilyTree& tree);
// The next free union number.
std::uint64_t next_union_number(const FamilyTree& tree);
// remap_merged_ids_in_families with the vault's counter.
std::size_t remap_merged_ids_in_families(FamilyTree& tree);

}  // namespace corvane
