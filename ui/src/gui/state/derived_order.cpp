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

}  // namespace

TreeIdOrder tree_id_order(const FamilyTree& tree) {
  TreeIdOrder order;
  oneapi::tbb::parallel_invoke([&] { sort_by_id(tree.persons, order.persons); },
                               [&] { sort_by_id(tree.families, order.families); });
  return order;
}

}  // namespace corvane::ui
