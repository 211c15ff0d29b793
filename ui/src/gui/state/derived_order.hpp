#pragma once
// The persons and families of a tree in byte order of their ids, taken once
// for everything derived from that tree: the builders that walk it in id
// order (so that their lists never depend on the hash maps' order) share
// one sort instead of each sorting the maps again.
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model/records.hpp"

namespace corvane::ui {

struct TreeIdOrder {
  using PersonEntry = decltype(FamilyTree::persons)::value_type;
  using FamilyEntry = decltype(FamilyTree::families)::value_type;
  // The map entries, as records_in_id_order gives them.
  std::vector<const PersonEntry*> persons;
  std::vector<const FamilyEntry*> families;
};

// Pointers into `tree`, valid while it is unchanged.
TreeIdOrder tree_id_order(const FamilyTree& tree);
// The same, the persons taken from `persons_in_id_order` (as a read gives
// them) when it holds each of the tree's persons in order.
TreeIdOrder tree_id_order(const FamilyTree& tree, std::span<const TreeIdOrder::PersonEntry* const> persons_in_id_order);

// The last order taken through it and the records it was taken from.
class TreeIdOrderMemo;
// The same, reusing the memo's order when `tree` holds the very same records
// (an edit changed what they hold, but added, removed and moved none) and
// sorting afresh otherwise. `memo` is created when null.
TreeIdOrder tree_id_order(const FamilyTree& tree, std::shared_ptr<TreeIdOrderMemo>& memo);
// The memo's last order as it is, without looking at a tree: for a caller
// that knows the tree holds the very records it was taken from, each where
// it was. None when the memo holds no order.
std::optional<TreeIdOrder> kept_tree_id_order(const std::shared_ptr<TreeIdOrderMemo>& memo);

}  // namespace corvane::ui
