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

// The same in pieces, for a pass that visits every person and family
// anyway: one person's numbers (under its key `id`), one family's, the
// numbers of the tree's source and research notes; joined by the highest.
void raise_id_maxima(IdNumberMaxima& into, const std::string& id, const Person& person);
void raise_id_maxima(IdNumberMaxima& into, const Family& family);
void join_id_maxima(IdNumberMaxima& into, const IdNumberMaxima& other);
IdNumberMaxima id_number_maxima_of_notes(const FamilyTree& tree);

// (relation key, link text) of every unresolved parent link, kinds in the
// order parents, adoptive, step, foster. The texts point into `links`.
std::vector<std::pair<std::string_view, const std::string*>> unresolved_parent_link_texts(
    const UnresolvedLinks& links);

}  // namespace corvane
