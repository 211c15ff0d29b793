#pragma once
// Couple merging: the records of one couple that describe one union are fused
// into one kept record, and every further union of a couple gets a number.
// (Family::set_child_kind, Family::absorb and Family::absorb_attachments are
// defined in couple.cpp.)
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "model/ids.hpp"
#include "model/records.hpp"

namespace corvane {

using FamilyMap = std::unordered_map<std::string, Family>;
// Absorbed record id -> id of the record that absorbed it.
using MergedIdMap = std::unordered_map<std::string, std::string>;
using UnionNumberSource = std::function<std::uint64_t()>;

// Fuses the records of each couple that may describe one union. Numbers it
// issues are always above every number present in the map.
MergedIdMap merge_duplicate_couples(FamilyMap& families, const UnionNumberSource& next_number);

// The tree-level pass: merges the tree's couples (numbers from
// next_union_number over the tree), rewrites every person's family lists
// through the result and returns the number of absorbed records.
std::size_t remap_merged_ids_in_families(FamilyTree& tree, const IdCounterBump& bump);

// Whether two records of one couple may describe the same union: their
// marriage, divorce and annulment dates can agree, and neither ended before
// the other began.
bool families_may_be_same_union(const Family& a, const Family& b);

// (smallest marriage year, id); INT32_MAX when no marriage gives a year,
// INT32_MIN for a marriage dated "before" a year.
std::pair<std::int32_t, std::string> marriage_order_key(const FamilyMap& families, const std::string& id);

// True when `a` goes before `b` as the home of a merge.
bool home_preference(const Family& a, const Family& b);

}  // namespace corvane
