#pragma once
// Re-filing a person's stored parent link texts against its current parent
// couples, so that every stored text follows its couple.
#include <array>
#include <string>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// Each couple is one or two person ids.
using ParentCouple = std::vector<std::string>;

// The person's current parent couples by kind, in the order parents,
// adoptive_parents, step_parents, foster_parents (ChildKind order).
struct CurrentParentCouples {
  std::array<std::vector<ParentCouple>, 4> by_kind;
};

// A new UnresolvedLinks: the four parent lists rebuilt, `marriages` copied,
// `parent_unions` empty. The inputs are not changed.
UnresolvedLinks reconcile_unresolved_parent_links(const UnresolvedLinks& stored,
                                                  const CurrentParentCouples& current);

}  // namespace corvane
