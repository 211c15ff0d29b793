#include "gui/state/derived_order.hpp"

#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/parallel_sort.h>

namespace corvane::ui {

namespace {

template <class Map, class Entry>
void sort_by_id(const Map& map, std::vector<const Entry*>& out) {
  out.reserve(map.size());
  for (const auto& entry : map) out.push_back(&entry);
  // Ids are unique map keys, so any sort gives the one order.
  oneapi::tbb::parallel_sort(out.begin(), out.end(),
                             [](const Entry* a, const Entry* b) { return a->first < b->first; });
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

TreeIdOrder tree_id_order(const FamilyTree& tree) {
  TreeIdOrder order;
  oneapi::tbb::parallel_invoke([&] { sort_by_id(tree.persons, order.persons); },
                               [&] { sort_by_id(tree.families, order.families); });
  return order;
}

}  // namespace corvane::ui
