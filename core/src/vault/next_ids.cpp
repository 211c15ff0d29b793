#include "vault/next_ids.hpp"

#include "model/couple.hpp"
#include "vault/counters.hpp"

namespace corvane {

const IdCounterBump& vault_counter_bump() {
  static const IdCounterBump bump = [](const std::filesystem::path& vault, IdKind kind, std::uint64_t floor) {
    return bump_id_counter(vault, kind, floor);
  };
  return bump;
}

std::string next_person_xref(const FamilyTree& tree) { return next_person_xref(tree, vault_counter_bump()); }
std::string next_source_xref(const FamilyTree& tree) { return next_source_xref(tree, vault_counter_bump()); }
std::uint64_t next_union_number(const FamilyTree& tree) { return next_union_number(tree, vault_counter_bump()); }
std::size_t remap_merged_ids_in_families(FamilyTree& tree) {
  return remap_merged_ids_in_families(tree, vault_counter_bump());
}

}  // namespace corvane
