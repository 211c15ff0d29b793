#pragma once
// What converting an imported file gives: the new family graph and the
// warnings for the user, in the order they arose.
#include <cstdint>
#include <string>
#include <vector>

#include "model/records.hpp"

namespace corvane {

struct ImportOutcome {
  FamilyTree tree;
  std::vector<std::string> warnings;
};

// The persons a replacing import would set aside against those it brings
// (import_file.hpp: replace_import_loss).
struct ReplaceLoss {
  std::uint64_t vault_persons = 0;  // as vault_person_count gives them
  std::uint64_t file_persons = 0;
  bool operator==(const ReplaceLoss&) const = default;
};

}  // namespace corvane
