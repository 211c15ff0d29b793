#include "gui/state/derived_order.hpp"

#include <oneapi/tbb/parallel_invoke.h>

#include "load/text_order.hpp"

namespace corvane::ui {

namespace {

template <class Map, class Entry>
void sort_by_id(const Map& map, std::vector<const Entry*>& out) {
  // Ids are unique map keys, so any sort gives the one order. The sort by
  // the ids' leading bytes fetches no record while it sorts.
  std::vector<const Entry*> walked;
  walked.reserve(map.size());
  std::vector<const std::string*> ids;
  ids.reserve(map.size());
  for (const auto& entry : map) {
    walked.push_back(&entry);
    ids.push_back(&entry.first);
  }
  const std::vector<std::uint32_t> order = text_order(ids);
  out.clear();
  out.reserve(order.size());
  for (const std::uint32_t at : order) out.push_back(walked[at]);
}

// The records of `map` in the order the memo last saw them. The map walks
// its records in the same order while none is added or removed and it is
// not rehashed; a record erased and another made at the same address is
// caught by the keys, which must still rise along the kept order: then the
// order holds exactly the map's records, sorted, which is the one id order.
template <class Map, class Entry>
void reuse_or_sort(const Map& map, std::vector<const Entry*>& walked, std::vector<const Entry*>& ordered) {
  bool same = walked.size() == map.size() && ordered.size() == map.size();
  if (same) {
    auto at = walked.begin();
    for (const auto& entry : map)
      if (*at++ != &entry) {
        same = false;
        break;
      }
  }
  if (same)
    for (std::size_t i = 1; i < ordered.size() && same; ++i) same = ordered[i - 1]->first < ordered[i]->first;
  if (same) return;
  walked.clear();
  walked.reserve(map.size());
  for (const auto& entry : map) walked.push_back(&entry);
  ordered.clear();
  sort_by_id(map, ordered);
}

}  // namespace

class TreeIdOrderMemo {
 public:
  TreeIdOrder order;
  std::vector<const TreeIdOrder::PersonEntry*> persons_walked;
  std::vector<const TreeIdOrder::FamilyEntry*> families_walked;
};

TreeIdOrder tree_id_order(const FamilyTree& tree, std::shared_ptr<TreeIdOrderMemo>& memo) {
  if (!memo) memo = std::make_shared<TreeIdOrderMemo>();
  TreeIdOrderMemo& m = *memo;
  oneapi::tbb::parallel_invoke([&] { reuse_or_sort(tree.persons, m.persons_walked, m.order.persons); },
                               [&] { reuse_or_sort(tree.families, m.families_walked, m.order.families); });
  return m.order;
}

std::optional<TreeIdOrder> kept_tree_id_order(const std::shared_ptr<TreeIdOrderMemo>& memo) {
  if (!memo || (memo->persons_walked.empty() && memo->order.persons.empty() && memo->families_walked.empty()))
    return std::nullopt;
  return memo->order;
}

TreeIdOrder tree_id_order(const FamilyTree& tree, std::span<const TreeIdOrder::PersonEntry* const> persons_in_id_order) {
  // Taken as given only when it is the tree's persons in rising id order:
  // as many, each after the one before (ids are unique, so that is them).
  auto given = [&] {
    if (persons_in_id_order.size() != tree.persons.size()) return false;
    for (std::size_t i = 1; i < persons_in_id_order.size(); ++i)
      if (!(persons_in_id_order[i - 1]->first < persons_in_id_order[i]->first)) return false;
    return true;
  };
  TreeIdOrder order;
  oneapi::tbb::parallel_invoke(
      [&] {
        if (given())
          order.persons.assign(persons_in_id_order.begin(), persons_in_id_order.end());
        else
          sort_by_id(tree.persons, order.persons);
      },
      [&] { sort_by_id(tree.families, order.families); });
  return order;
}

TreeIdOrder tree_id_order(const FamilyTree& tree) { return tree_id_order(tree, {}); }

}  // namespace corvane::ui
