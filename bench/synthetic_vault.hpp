#pragma once
// A deterministic synthetic family vault for benchmarks: persons in
// families over generations, with events, citations, sources and places.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "notes/note_parsers.hpp"

namespace corvane::bench {

// The persons of the benches' vault: the size the speed goals are stated at.
inline constexpr std::size_t kBenchPersons = 50'000;

struct SyntheticVaultShape {
  std::size_t persons = 1000;
  std::uint64_t seed = 1;
  std::size_t sources = 50;
  std::size_t places = 200;
};

// The tree the generator writes (families keyed "@F<n>@").
FamilyTree synthetic_family_tree(const SyntheticVaultShape& shape);

// The name of synthetic place i ("Kraków", ..., "Kraków 2", ...).
std::string synthetic_place_name(std::size_t i);

// Rewrites every place reference of the tree into one of the forms a vault
// holds: linked, a bare name, a name with its county and country, odd case
// and spacing, a name that several places share, and names no place has.
// With `unlink_all`, no reference keeps its place id.
void vary_place_texts(FamilyTree& tree, std::size_t places, std::uint64_t seed, bool unlink_all);

// `count` place notes under <folder>/Places (every tenth a namesake of the
// one before it, in another county; every seventh with an alias) and a
// places.json of `file_entries` entries keyed by their name keys. Returns
// an error text or "".
std::string write_synthetic_places(const std::filesystem::path& folder, std::size_t count, std::size_t file_entries);

// `count` place notes without coordinates, ids L1 to L<count>, in the forms
// a place review meets: towns with a county, region or country (some of
// them namesakes elsewhere), bare town names, buildings and places "near" a
// town, country names, and names no place data knows.
std::vector<PlaceNote> synthetic_unplaced_places(std::size_t count, std::uint64_t seed);

// Writes the tree's notes through the note writer, plus one place note per
// place, into `folder` (created when missing). Returns an error text or "".
std::string write_synthetic_vault(const std::filesystem::path& folder, const SyntheticVaultShape& shape);

// The benches' vault of `persons` persons (seed 42) under the temporary
// folder, shared between bench programs and runs; generated when missing.
std::filesystem::path bench_vault(std::size_t persons);
// That vault, loaded once per program; a load that fails ends the program.
const FamilyTree& bench_tree(std::size_t persons);

struct TimedLoad {
  std::shared_ptr<const FamilyTree> tree;  // the last run's
  double median_ms = 0;
};
// Loads `vault` `runs` times (at least once) and gives the median load time;
// the previous tree is freed before each run, as freeing is not part of a
// load. A load that fails ends the program.
TimedLoad timed_vault_loads(const std::filesystem::path& vault, std::size_t runs);

}  // namespace corvane::bench
