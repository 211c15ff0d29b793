#pragma once
// Candidate duplicate persons of a loaded vault: pairs with the same folded
// surname whose given names and birth years are alike, each already saying
// which record would be kept.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace corvane {

struct DuplicatePair {
  std::string keep;          // the record that stays
  std::string drop;          // the record that would be merged into `keep`
  std::uint8_t score = 0;    // 55 to 100
  std::string reason;        // "jan kowalski · birth ~1850"
  bool operator==(const DuplicatePair&) const = default;
};

// One person as the scan and the import merge index it.
struct NameKeyEntry {
  std::string id;
  std::string given_key;  // empty when the person has none
  std::optional<std::int32_t> birth_year;
  bool operator==(const NameKeyEntry&) const = default;
};

// A pair is listed from this score up.
inline constexpr std::uint8_t kDuplicateListingScore = 55;
// The scan stops at this many pairs; it also bounds what goes to the window.
inline constexpr std::size_t kMaxDuplicatePairs = 5000;

struct DuplicateScore {
  std::uint8_t score = 0;
  std::string reason;
  bool operator==(const DuplicateScore&) const = default;
};

// Likeness of two records with the same surname key; A is the record that
// would be kept, and its given key and birth year are the ones the reason
// quotes. None when the two are no candidates at all (different first given
// words, or births four or more years apart).
std::optional<DuplicateScore> score_duplicate_candidate(std::string_view given_a, std::string_view given_b,
                                                        std::optional<std::int32_t> birth_year_a,
                                                        std::optional<std::int32_t> birth_year_b,
                                                        std::string_view surname_key);

// How much a person record holds (events, attributes, citations, tags,
// family links, birth, death, notes); 0 for an id that is no person's.
std::size_t person_detail_count(const FamilyTree& tree, std::string_view id);

// The number of an id ("@I12@" -> 12); the largest value when it has none,
// so that such a record loses ties.
std::uint64_t person_id_number(std::string_view id);

// Every candidate pair of the tree (at most kMaxDuplicatePairs), by score
// descending, then keep and drop ascending. Only reads the tree.
std::vector<DuplicatePair> scan_duplicate_persons(const FamilyTree& tree);

}  // namespace corvane
