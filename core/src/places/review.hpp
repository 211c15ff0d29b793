#pragma once
// The place review: which places the offline data settles without asking,
// one card for every other place that still lacks a trustworthy position,
// places found to lie in one populated place, same-named places that may be
// one place, and how many facts already sit on the map. Pure computation
// over the family graph, a gazetteer and a place source; the result shares
// nothing with them.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/records.hpp"
#include "places/gazetteer.hpp"
#include "places/pack.hpp"
#include "places/settle.hpp"

namespace corvane {

struct PlaceSource;

// A place as the review shows it.
struct Unplaced {
  std::string id;
  std::string name;
  std::string qualifier;  // the entry's hierarchy label, "" when none
  std::uint64_t uses = 0;
  bool operator==(const Unplaced&) const = default;
};

struct SameRecord {
  Unplaced place;
  bool placed = false;
  bool operator==(const SameRecord&) const = default;
};

// Namesakes that may be one place; `chain` when they look like one place
// written with more and less detail.
struct SameGroup {
  std::string name;
  std::vector<SameRecord> records;
  bool chain = false;
  bool operator==(const SameGroup&) const = default;
};

struct Tally {
  std::uint64_t facts = 0;   // facts with a place
  std::uint64_t on_map = 0;  // of them, those whose place can be located
  bool operator==(const Tally&) const = default;
};

// Place-note id -> number of facts that use it.
using PlaceUsesById = TextMap<std::uint64_t>;

// One place of the offline data.
struct Candidate {
  std::string name;
  std::string cc;
  std::string admin1;
  std::string fcode;
  std::uint64_t population = 0;
  double lat = 0;
  double lon = 0;
  bool operator==(const Candidate&) const = default;
};

// Why the offline data does not place a card's place.
using CardReason = std::variant<UnsureReason, MissingReason>;

struct Card {
  Unplaced place;
  CardReason why = MissingReason::NoSuchName;
  std::vector<Candidate> candidates;  // at most 9, best first
  std::optional<std::pair<double, double>> stored;  // the entry's own (guessed) latitude and longitude
  std::optional<Candidate> within;
  bool operator==(const Card&) const = default;
};

struct WithinGroup {
  Candidate parent;
  std::vector<Unplaced> records;
  bool operator==(const WithinGroup&) const = default;
};

struct Review {
  std::vector<std::pair<std::string, PlaceCoord>> sure;
  std::vector<SameGroup> same;
  std::vector<WithinGroup> within;
  std::vector<Card> cards;
  Tally tally;
  bool operator==(const Review&) const = default;
};

inline constexpr std::size_t kMaxCardCandidates = 9;

// --- Same-place groups and tally.

// One group per namesake group (none left out), its ids ordered larger
// admin set first, then place_id_order; groups by total uses, most first,
// then name in byte order.
std::vector<SameGroup> build_same_groups(const Gazetteer& gazetteer, const PlaceUsesById& uses,
                                         const std::vector<NamesakeGroup>& groups);

Unplaced make_unplaced(const Gazetteer& gazetteer, const PlaceUsesById& uses, std::string_view key,
                       std::string_view name);

// Facts of persons without the research flag and of families; the visiting
// order does not matter.
Tally count_review_tally(const FamilyTree& tree, const Gazetteer& gazetteer);
// One fact: on the map exactly when Gazetteer::locate_ref finds it.
void count_fact_place(const Gazetteer& gazetteer, Tally& tally, const PlaceRef& ref);

// --- The analysis.

// Never fails; a source that finds nothing gives cards with NoSuchName.
Review analyze_place_review(const FamilyTree& tree, const Gazetteer& gazetteer, const PlaceSource& source);

Candidate candidate_from_pack_place(const PackPlace& place);

// The populated place (feature PPL... or STLMT) that the text settles to.
std::optional<Candidate> find_populated_place(const PlaceSource& source, const AdminNameTable& table,
                                              std::string_view text);

// Country codes in ASCII upper case.
using CommonCountries = std::set<std::string, std::less<>>;

// Population, ×50 in a common country, ×4 for a populated place; each
// product saturates.
std::uint64_t candidate_score(const PackPlace& place, const CommonCountries& common);

}  // namespace corvane
