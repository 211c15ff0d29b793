#pragma once
// Raising a vault's identifier counters to the numbers its notes use.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "load/id_maxima.hpp"
#include "model/records.hpp"
#include "vault/counters.hpp"

namespace corvane {

// Raises each counter to the highest number of its kind used anywhere in
// the tree (keys and references alike); true when any counter rose.
bool seed_counters_from_tree(Counters& counters, const FamilyTree& tree);

// The highest place number among the file names of <vault>/Places.
std::uint64_t highest_place_note_number(const std::filesystem::path& vault);

// Raises counters.toml to the numbers the vault's notes use: those of the
// tree, the place note names (`place_note_number`, see above) and the file
// names of the tree's unreadable notes. One locked update like every bump,
// so a number that another process hands out meanwhile is never written
// back over. A counters.toml that is a link or no regular file (a FIFO, a
// device) is left alone with a log line: the counters are then taken from
// the notes whenever a number is given. A failed write is logged.
void seed_vault_counters(const std::filesystem::path& vault, const FamilyTree& tree, std::uint64_t place_note_number);
// The same with the numbers of the tree's persons and families already
// counted (`records`, as resolve_all_citation_targets_counting gives them).
void seed_vault_counters(const std::filesystem::path& vault, const FamilyTree& tree, std::uint64_t place_note_number,
                         const IdNumberMaxima& records);

// What a pass that makes a new vault (the demo) writes into counters.toml
// before its commit: the counters seeded from the tree written and the
// format stamp, as the vault's first open would set them, so that the
// commit holds them and the open finds nothing to change.
std::function<void(const FamilyTree&)> new_vault_counters_before_commit(const std::filesystem::path& vault);

}  // namespace corvane
