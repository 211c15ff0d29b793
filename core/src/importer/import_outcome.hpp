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
  // How many structures of the file the tree has no place for, and which,
  // by tag and count ("FAMC.NOTE 2, REPO.PHON 1"); a warning says the same.
  std::uint64_t not_kept = 0;
  std::string not_kept_tags = {};
  // The rows of a table that gave no person (each has its warning).
  std::uint64_t rows_not_read = 0;
};

// The persons a replacing import would set aside against those it brings
// (import_file.hpp: replace_import_loss).
struct ReplaceLoss {
  std::uint64_t vault_persons = 0;  // as vault_person_count gives them
  std::uint64_t file_persons = 0;
  bool operator==(const ReplaceLoss&) const = default;
};

}  // namespace corvane
