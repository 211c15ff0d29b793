#pragma once
// A deterministic synthetic family vault for benchmarks: persons in
// families over generations, with events, citations, sources and places.
#include <cstdint>
#include <filesystem>
#include <string>

#include "model/records.hpp"

namespace corvane::bench {

struct SyntheticVaultShape {
  std::size_t persons = 1000;
  std::uint64_t seed = 1;
  std::size_t sources = 50;
  std::size_t places = 200;
};

// The tree the generator writes (families keyed "@F<n>@").
FamilyTree synthetic_family_tree(const SyntheticVaultShape& shape);

// Writes the tree's notes through the note writer, plus one place note per
// place, into `folder` (created when missing). Returns an error text or "".
std::string write_synthetic_vault(const std::filesystem::path& folder, const SyntheticVaultShape& shape);

}  // namespace corvane::bench
