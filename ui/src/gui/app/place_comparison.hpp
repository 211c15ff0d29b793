#pragma once
// The place comparison the overlay slot holds: two or more place notes side
// by side, which one a merge keeps and which it absorbs, the online hits
// fetched and chosen for them, and where the comparison came from (the
// place review hands over its decision count and gets it back).
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "notes/note_parsers.hpp"
#include "places/place_references.hpp"
#include "places/web_geocode.hpp"

namespace corvane::ui {

struct ChosenHit {
  std::optional<std::string> display_name;
  std::optional<std::string> region;
  std::optional<std::string> country;
  double lat = 0;
  double lon = 0;
  bool operator==(const ChosenHit&) const = default;
};

struct PlaceComparison {
  std::string name;
  std::vector<PlaceNote> records;  // as read at opening, in the opener's order
  std::string kept;
  std::optional<std::string> fetching;  // the record whose search runs
  std::set<std::string> absorbed;
  std::map<std::string, ChosenHit> chosen;
  std::map<std::string, std::vector<PlaceCandidate>> candidates;
  std::map<std::string, std::vector<PlaceReference>> references;
  std::set<std::string> shared_surnames;  // lower-cased
  std::map<std::string, std::uint64_t> facts;
  bool kept_by_user = false;
};

// The slot's comparison entry with its origin.
struct PlaceGroupReviewState {
  PlaceComparison comparison;
  bool from_review = false;
  std::uint64_t review_decisions = 0;  // from the review: its count at the hand-over
};

// A copy of `record` placed at the hit (online), without `within` and
// `on_map`; the hit's present texts replace the record's.
PlaceNote apply_chosen_hit(const ChosenHit& hit, const PlaceNote& record);
std::vector<PlaceNote> records_with_chosen_hits(const std::vector<PlaceNote>& records,
                                                const std::map<std::string, ChosenHit>& chosen);

}  // namespace corvane::ui
