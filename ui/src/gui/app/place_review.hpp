#pragma once
// The place review's sub-message and its state: the open review that the
// overlay slot holds, its history of decisions, and the reading of its
// current card and offers that the handler, the keyboard and the view share.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "edit/note_writes.hpp"
#include "gui/app/messages/define.hpp"
#include "notes/note_parsers.hpp"
#include "places/person_place_refs.hpp"
#include "places/place_references.hpp"
#include "places/review.hpp"
#include "places/web_geocode.hpp"

namespace corvane::ui {

class Message;

CV_ENUM(ReviewStep, Same, Within, Cards, Parked)

namespace place_review {
CV_REC_U(Open)
// A finished build: its request number and the analysis.
CV_REC_P(Built, std::uint64_t, std::shared_ptr<const Review>)
CV_REC_P(BuildFailed, std::uint64_t)
CV_REC_P(Step, ReviewStep)
CV_REC_P(Pick, std::size_t)
CV_REC_U(Accept)
CV_REC_U(Skip)
CV_REC_P(Unskip, std::string)
CV_REC_U(OffMap)
CV_REC_P(OnMap, std::string)
CV_REC_U(FetchOnline)
// The hits of an online search for the place of this id.
CV_REC_P(Online, std::string, std::shared_ptr<const std::vector<PlaceCandidate>>)
CV_REC_U(SameAsToggle)
CV_REC_P(SameAsFilter, std::string)
CV_REC_P(SameAs, std::string)
CV_REC_U(Undo)
CV_REC_U(RestoreAsk)
CV_REC_U(RestoreAll)
CV_REC_U(Cancel)
// A key's answer: the code (0 accept, 1 pick, 2 online, 3 same-as, 4 skip,
// 5 off the map, 6 undo) and, for a pick, the number pressed.
CV_REC_P(Key, std::uint8_t, std::uint8_t)
// The group rows name their group by its first record's place id.
CV_REC_P(MergeGroup, std::string)
CV_REC_U(MergeChainsAsk)
CV_REC_U(MergeChains)
CV_REC_P(Compare, std::string)
CV_REC_P(WithinGroup, std::string)

// The key codes of Key.
enum class ReviewAnswer : std::uint8_t { Accept, Pick, Online, SameAs, Skip, OffMap, Undo };
}  // namespace place_review

struct PlaceReviewMsg {
  std::variant<place_review::Open, place_review::Built, place_review::BuildFailed, place_review::Step,
               place_review::Pick, place_review::Accept, place_review::Skip, place_review::Unskip,
               place_review::OffMap, place_review::OnMap, place_review::FetchOnline, place_review::Online,
               place_review::SameAsToggle, place_review::SameAsFilter, place_review::SameAs, place_review::Undo,
               place_review::RestoreAsk, place_review::RestoreAll, place_review::Cancel, place_review::Key,
               place_review::MergeGroup, place_review::MergeChainsAsk, place_review::MergeChains,
               place_review::Compare, place_review::WithinGroup>
      action;
  bool operator==(const PlaceReviewMsg&) const = default;
};

// The PlaceReview message carrying `action`.
Message place_review_message(PlaceReviewMsg action);
template <class Action>
Message place_review_message(Action action) {
  return place_review_message(PlaceReviewMsg{std::move(action)});
}

// One decision of the review, what Undo takes back.
namespace review_history {
// A place set aside; nothing was written.
struct Skipped {
  std::string id;
  bool operator==(const Skipped&) const = default;
};
// A written decision: the place notes as they were (records and bytes)
// and the references with the place ids they had.
struct Changed {
  std::vector<PlaceNote> notes;
  std::vector<PlaceRefLink> links;
  std::vector<NoteWriteJournal::Kept> exact;
  bool operator==(const Changed&) const = default;
};
}  // namespace review_history
using ReviewHistoryEntry = std::variant<review_history::Skipped, review_history::Changed>;

// One offer of the current card, in the order the view numbers them.
namespace review_offer {
struct Within {
  Candidate place;
};
struct Stored {
  double lat = 0;
  double lon = 0;
};
struct Online {
  PlaceCandidate hit;
};
struct Pack {
  Candidate place;
};
}  // namespace review_offer
using ReviewOffer = std::variant<review_offer::Within, review_offer::Stored, review_offer::Online, review_offer::Pack>;

// One place note as the same-as search reads it: its name without
// combining marks, its id, whether it is kept off the map. The index is in
// the order the results show (name, then id).
struct SameAsEntry {
  std::string unmarked;
  std::string id;
  bool off_map = false;
};
std::vector<SameAsEntry> build_same_as_index(const std::map<std::string, PlaceNote>& notes);

struct PlaceReviewState {
  Review review;
  std::vector<std::string> skipped;  // in skip order
  std::vector<ReviewHistoryEntry> history;  // oldest first
  std::vector<PlaceReference> people;  // who cites the current card's place
  std::vector<PlaceCandidate> online_hits;
  std::optional<std::string> notice;
  std::optional<std::string> same_as_filter;  // none: the same-as search is closed
  std::map<std::string, PlaceNote> place_notes;  // by place id
  // Made when the same-as search opens (place_notes do not change while it
  // is open): the search walks it instead of folding every name per frame.
  std::shared_ptr<const std::vector<SameAsEntry>> same_as_index;
  std::uint64_t request = 0;
  std::size_t picked = 0;
  std::uint64_t earlier_decisions = 0;  // taken before a comparison, now final
  bool building = false;
  bool first_build = false;
  bool fetching = false;
  bool restore_asking = false;
  bool merge_all_asking = false;
  ReviewStep step = ReviewStep::Cards;
};

// The first card whose place is not skipped; none while building.
const Card* current_card(const PlaceReviewState& state);
// The same, also while building (the view keeps showing it).
const Card* first_unskipped_card(const PlaceReviewState& state);
// The offers of `card` with the online hits, in review_offers' order.
std::vector<ReviewOffer> card_offers(const Card& card, const std::vector<PlaceCandidate>& online_hits);
// Within, Stored, the online hits, the pack candidates; empty without a card.
std::vector<ReviewOffer> review_offers(const PlaceReviewState& state);
// The latitude and longitude an offer places at.
std::pair<double, double> review_offer_position(const ReviewOffer& offer);
// A place the current one may be declared the same as: another note of the
// review that is not kept off the map.
bool is_same_as_target(const PlaceReviewState& state, const std::string& id);
// Written decisions of this review and those carried over.
std::uint64_t count_review_decisions(const PlaceReviewState& state);
// `id` leaves `skipped`, and its first Skipped entry leaves `history`.
void unskip_place(PlaceReviewState& state, const std::string& id);
// The cards of `id` go, and its records leave the within groups (emptied
// groups go too).
void forget_place(PlaceReviewState& state, const std::string& id);
// The history label of a closing review: "Place review: {n} decisions".
std::string review_snapshot_label(std::uint64_t decisions);

}  // namespace corvane::ui
