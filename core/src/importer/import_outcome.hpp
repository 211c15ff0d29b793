#pragma once
// What converting an imported file gives: the new family graph and the
// warnings for the user, in the order they arose.
#include <string>
#include <vector>

#include "model/records.hpp"

namespace corvane {

struct ImportOutcome {
  FamilyTree tree;
  std::vector<std::string> warnings;
};

}  // namespace corvane
