#pragma once
// The working set of one person save: working copies of families beside the
// read-only family graph, new family ids, couple identities, the helpers that
// move children and partners, the parent-couple planner and the placing of
// the person's children in unions.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "notes/relations.hpp"
#include "model/ids.hpp"
#include "model/records.hpp"

namespace corvane {

struct FamilyMerge {
  std::string merged_id;
  std::string kept_id;
  bool operator==(const FamilyMerge&) const = default;
};

struct ReconcileContext {
  explicit ReconcileContext(const FamilyTree& graph);

  std::vector<FamilyMerge> merges;
  const FamilyTree& tree;
  std::unordered_map<std::string, Family> working_families;
  // Family ids taken beside the graph's own (those this context made).
  std::unordered_set<std::string> ids_in_use;
};

struct ReconcileOutcome {
  std::vector<FamilyMerge> merges;
  std::unordered_map<std::string, Family> families;
};

ReconcileOutcome finish_reconcile_context(ReconcileContext&& context);

// Which union of a couple is meant: not chosen, a union without number, or a number.
struct UnionUnset {
  bool operator==(const UnionUnset&) const = default;
};
struct UnionNoNumber {
  bool operator==(const UnionNoNumber&) const = default;
};
using UnionRef = std::variant<UnionUnset, UnionNoNumber, std::uint64_t>;

struct CoupleIdentity {
  CoupleKey key;
  std::optional<std::uint64_t> union_id;
  auto operator<=>(const CoupleIdentity&) const = default;
  bool operator==(const CoupleIdentity&) const = default;
};

struct ParentCoupleRecord {
  UnionRef union_ref = UnionUnset{};
  std::vector<std::string> parents;
  ChildKind kind = ChildKind::Birth;
  bool operator==(const ParentCoupleRecord&) const = default;
};

using ChildKindChanges = std::map<std::string, ChildKind>;

// "@F<n>@" one above the highest family number in use; never one in use.
std::string next_family_id(ReconcileContext& context);

const Family* find_family(const ReconcileContext& context, const std::string& id);
Family take_family(ReconcileContext& context, const std::string& id);
void store_family(ReconcileContext& context, Family family);
std::string new_family(ReconcileContext& context, std::optional<std::uint64_t> union_id);
// Every current family: working copies, then graph families without one.
std::vector<const Family*> current_families(const ReconcileContext& context);

// The family's couple key (Family::couple_key) with its union number.
std::optional<CoupleIdentity> couple_identity_of_family(const Family& family);
CoupleIdentity resolve_couple_identity(const ReconcileContext& context, const CoupleKey& key, const UnionRef& ref);
std::optional<std::string> find_couple_family(const ReconcileContext& context, const CoupleIdentity& identity,
                                              const std::set<std::string>& excluded);
// True when `a` is the preferred family of a couple over `b`.
bool family_preferred(const Family& a, const Family& b);

void attach_child_to_couple(Family& family, const std::vector<std::string>& parents, const std::string& child,
                            ChildKind kind);
void move_children(Family& source, Family& target);
void remove_partner(Family& family, const std::string& person);
ChildKind family_child_kind(const std::map<std::string, ChildKind>& kinds, const std::string& child);
bool is_union_event_kind(EventKind kind);

struct CoupleFamilyOfChild {
  std::string family_id;
  std::set<std::string> partners;
  ChildKind kind = ChildKind::Birth;
};
std::vector<CoupleFamilyOfChild> couple_families_with_child(const ReconcileContext& context, const std::string& child,
                                                            const std::string& parent, const std::string& kind_child);
std::vector<std::string> single_parent_families_of_child(const ReconcileContext& context, const std::string& family_id,
                                                         const std::set<std::string>& partners,
                                                         const std::string& child, ChildKind kind);

void plan_parent_couples(ReconcileContext& context, const Person& person, const std::vector<ParentCoupleRecord>& couples);

void reconcile_person_children(ReconcileContext& context, const Person& person,
                               const std::vector<std::string>& union_families, bool new_spouse,
                               const std::vector<std::string>& children, const ChildKindChanges& wanted_kinds);

// A new union number. Trees of a vault folder draw from the vault's counter;
// other trees from a process-wide counter, so no number repeats.
std::uint64_t issue_union_number(const FamilyTree& tree);

}  // namespace corvane
