/*
 * Reads and adjusts the state of an open place review. The current card is not stored but found
 * anew as the first one whose place is not in `skipped`, so skipping, unskipping or forgetting a
 * place changes the current card by itself. Offers and same-as targets are derived from that card,
 * which makes them empty or false while a build runs.
 */
#include "gui/app/place_review.hpp"

#include <algorithm>

#include "gui/app/message.hpp"
#include "i18n/folding.hpp"
#include "i18n/text_args.hpp"
#include "places/gazetteer.hpp"

namespace corvane::ui {

Message place_review_message(PlaceReviewMsg action) {
  return m::PlaceReview{std::make_shared<const PlaceReviewMsg>(std::move(action))};
}

const Card* current_card(const PlaceReviewState& state) {
  if (state.building) return nullptr;
  return first_unskipped_card(state);
}

// The result points into state.review.cards, so erasing cards, as forget_place does, invalidates
// it.
const Card* first_unskipped_card(const PlaceReviewState& state) {
  for (const Card& card : state.review.cards)
    if (std::find(state.skipped.begin(), state.skipped.end(), card.place.id) == state.skipped.end()) return &card;
  return nullptr;
}

std::vector<ReviewOffer> review_offers(const PlaceReviewState& state) {
  const Card* card = current_card(state);
  if (!card) return {};
  return card_offers(*card, state.online_hits);
}

std::vector<ReviewOffer> card_offers(const Card& card, const std::vector<PlaceCandidate>& online_hits) {
  std::vector<ReviewOffer> offers;
  // The order fixes each offer's index. With a within place, a stored position and two online
  // hits, the first pack candidate has index 4; without the stored position it has 3, so new hits
  // shift the pack candidates.
  if (card.within) offers.emplace_back(review_offer::Within{*card.within});
  if (card.stored) offers.emplace_back(review_offer::Stored{card.stored->first, card.stored->second});
  for (const PlaceCandidate& hit : online_hits) offers.emplace_back(review_offer::Online{hit});
  for (const Candidate& candidate : card.candidates) offers.emplace_back(review_offer::Pack{candidate});
  return offers;
}

std::pair<double, double> review_offer_position(const ReviewOffer& offer) {
  return std::visit(
      [](const auto& o) -> std::pair<double, double> {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, review_offer::Stored>) {
          return {o.lat, o.lon};
        } else if constexpr (std::is_same_v<O, review_offer::Online>) {
          return {o.hit.lat, o.hit.lon};
        } else {
          // Within and Pack both land here because each holds a `place`; a new kind of offer
          // without one would not compile.
          return {o.place.lat, o.place.lon};
        }
      },
      offer);
}

bool is_same_as_target(const PlaceReviewState& state, const std::string& id) {
  const Card* card = current_card(state);
  // An id that has no note in place_notes is refused as well, by the lookup below.
  if (!card || id == card->place.id) return false;
  auto note = state.place_notes.find(id);
  return note != state.place_notes.end() && !place_note_off_map(note->second);
}

std::uint64_t count_review_decisions(const PlaceReviewState& state) {
  // Skips write nothing and do not count: three Changed and two Skipped entries with four earlier
  // decisions give seven.
  const auto written = std::count_if(state.history.begin(), state.history.end(), [](const ReviewHistoryEntry& e) {
    return std::holds_alternative<review_history::Changed>(e);
  });
  return static_cast<std::uint64_t>(written) + state.earlier_decisions;
}

// Both lists have to change together, or `history` would still hold a skip that is no longer in
// force. Changed entries are left alone.
void unskip_place(PlaceReviewState& state, const std::string& id) {
  std::erase(state.skipped, id);
  auto entry = std::find_if(state.history.begin(), state.history.end(), [&](const ReviewHistoryEntry& e) {
    const auto* skipped = std::get_if<review_history::Skipped>(&e);
    return skipped && skipped->id == id;
  });
  if (entry != state.history.end()) state.history.erase(entry);
}

void forget_place(PlaceReviewState& state, const std::string& id) {
  std::erase_if(state.review.cards, [&](const Card& card) { return card.place.id == id; });
  for (WithinGroup& group : state.review.within)
    std::erase_if(group.records, [&](const Unplaced& record) { return record.id == id; });
  // Runs after the records are removed, since only then is it known which groups are empty.
  std::erase_if(state.review.within, [](const WithinGroup& group) { return group.records.empty(); });
}

// Sorts pointers rather than notes to avoid copying them; they stay valid because `notes` is not
// modified here.
std::vector<SameAsEntry> build_same_as_index(const std::map<std::string, PlaceNote>& notes) {
  std::vector<const PlaceNote*> order;
  order.reserve(notes.size());
  for (const auto& [id, note] : notes) order.push_back(&note);
  std::stable_sort(order.begin(), order.end(), [](const PlaceNote* a, const PlaceNote* b) {
    // Compares the names as stored, marks included, not the unmarked form put in the entry; the id
    // settles equal names.
    if (a->name != b->name) return a->name < b->name;
    return a->id < b->id;
  });
  std::vector<SameAsEntry> index;
  index.reserve(order.size());
  for (const PlaceNote* note : order) {
    SameAsEntry entry;
    strip_combining_marks(note->name, entry.unmarked);
    entry.id = note->id;
    entry.off_map = place_note_off_map(*note);
    index.push_back(std::move(entry));
  }
  return index;
}

std::string review_snapshot_label(std::uint64_t decisions) {
  return lookup_plural_text("places_review.snapshot", decisions, {});
}

}  // namespace corvane::ui
