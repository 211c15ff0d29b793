/*
 * Ties the model's identifier functions to the counter on disk: each one-argument function here
 * calls its two-argument overload with one shared callback, which turns a failed bump into a
 * logged error and a 0.
 */
#include "vault/next_ids.hpp"

#include "logging.hpp"
#include "model/couple.hpp"
#include "vault/counters.hpp"

namespace corvane {

const IdCounterBump& vault_counter_bump() {
  // Static because a reference to it is returned: it is built once, on the first call, and must
  // outlive that call.
  static const IdCounterBump bump = [](const std::filesystem::path& vault, IdKind kind,
                                       std::uint64_t floor) -> std::uint64_t {
    auto number = bump_id_counter(vault, kind, floor);
    if (number) return *number;
    // The model's issuers cannot fail; 0 is a number no counter gives.
    LOG_ERROR("corvane_core::vault::counters", "{}", number.error().message);
    return 0;
  };
  return bump;
}

// The second argument selects the model's overload; without it this would call itself without end.
std::string next_person_xref(const FamilyTree& tree) { return next_person_xref(tree, vault_counter_bump()); }
std::string next_source_xref(const FamilyTree& tree) { return next_source_xref(tree, vault_counter_bump()); }
std::string next_research_xref(const FamilyTree& tree) { return next_research_xref(tree, vault_counter_bump()); }
std::uint64_t next_union_number(const FamilyTree& tree) { return next_union_number(tree, vault_counter_bump()); }
std::size_t remap_merged_ids_in_families(FamilyTree& tree) {
  return remap_merged_ids_in_families(tree, vault_counter_bump());
}

}  // namespace corvane
