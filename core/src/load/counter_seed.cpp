#include "load/counter_seed.hpp"

#include "load/id_maxima.hpp"

namespace corvane {

bool seed_counters_from_tree(Counters& counters, const FamilyTree& tree) {
  const IdNumberMaxima m = id_number_maxima(tree);
  bool rose = false;
  auto apply = [&](std::uint64_t& counter, std::uint64_t highest) {
    if (highest > counter) {
      counter = highest;
      rose = true;
    }
  };
  apply(counters.person, m.person);
  apply(counters.source, m.source);
  apply(counters.research, m.research);
  apply(counters.place, m.place);
  apply(counters.union_, m.union_);
  return rose;
}

}  // namespace corvane
