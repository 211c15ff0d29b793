#pragma once
// The highest id number of each kind that a loaded tree uses anywhere: in
// record keys and in references to records that are not there.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace corvane {

struct IdNumberMaxima {
  std::uint64_t person = 0, source = 0, research = 0, place = 0, union_ = 0;
  bool operator==(const IdNumberMaxima&) const = default;
};

IdNumberMaxima id_number_maxima(const FamilyTree& tree);

// (relation key, link text) of every unresolved parent link, kinds in the
// order parents, adoptive, step, foster. The texts point into `links`.
std::vector<std::pair<std::string_view, const std::string*>> unresolved_parent_link_texts(
    const UnresolvedLinks& links);

}  // namespace corvane
