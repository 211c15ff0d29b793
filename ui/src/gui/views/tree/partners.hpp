#pragma once
// A person's unions grouped by partner in marriage order, and the lanes of
// couple lines that would pass behind another card of their row.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/views/tree/records.hpp"

namespace corvane::ui {

struct PartnerGroup {
  std::vector<const Family*> families;  // into the graph, in marriage order
  std::optional<std::string> partner;
};

// Empty when the person is not in the graph. Families are ordered by the
// year of their first marriage event (undated ones last, stable); each
// partner's group opens at that partner's first union; a family without
// another partner is a group of its own.
std::vector<PartnerGroup> partner_groups_of(const FamilyTree& tree, const std::string& person_id);
// The same for the graph's person under that id.
std::vector<PartnerGroup> partner_groups_of(const FamilyTree& tree, const std::string& person_id, const Person& person);
// The same, reading marriage years through a layout's memo.
std::vector<PartnerGroup> partner_groups_of(const FamilyTree& tree, const std::string& person_id, const Person& person,
                                            MarriageDateMemo& dates);
// The same over the person's families as spouse already resolved (in the
// note's order, those the graph lacks left out).
std::vector<PartnerGroup> partner_groups_of(std::span<const Family* const> families, const std::string& person_id,
                                            MarriageDateMemo& dates);

// family_other_partner's rule without the copy: the family's partner
// other than `id`, none when `id` is neither or both.
inline const std::string* other_partner_in(const Family& family, const std::string& id) {
  const std::string* first = family.partner1 ? &*family.partner1 : nullptr;
  const std::string* second = family.partner2 ? &*family.partner2 : nullptr;
  const bool first_is = first && *first == id, second_is = second && *second == id;  // each compared once
  if (!first_is && !second_is) return nullptr;
  if (first && !first_is) return first;
  if (second && !second_is) return second;
  return nullptr;
}

// partner_groups_of(...).size() without ordering or copying: one group per
// other partner, one per family without another partner.
std::size_t partner_group_count(const FamilyTree& tree, const std::string& person_id);
// The same for the graph's person under that id.
std::size_t partner_group_count(const FamilyTree& tree, const std::string& person_id, const Person& person);
// The same over the person's resolved families as spouse.
std::size_t partner_group_count(std::span<const Family* const> families, const std::string& person_id);

struct CoupleLane {
  std::uint32_t lane = 1;  // from 1 within its group
  std::uint32_t lane_count = 1;
  bool operator==(const CoupleLane&) const = default;
};

// Couple index -> lane, for the couples whose line crosses a card of their
// row; grouped by (generation, slot_a x 100 truncated), narrowest span first.
std::unordered_map<std::size_t, CoupleLane> assign_couple_lanes(
    const std::vector<CoupleRecord>& couples, const std::unordered_map<std::string, SlotPosition>& positions);
// The same over the placed persons' positions, whoever they are.
std::unordered_map<std::size_t, CoupleLane> assign_couple_lanes(const std::vector<CoupleRecord>& couples,
                                                                std::span<const SlotPosition> positions);

// f32 -> i64 truncating toward zero, saturating: NaN 0, out of range the
// nearest limit (a plain cast is undefined there).
std::int64_t saturating_i64(float value);

}  // namespace corvane::ui
