#pragma once
// The place review's views: the page of the open review (its four steps,
// the tabs, progress and footer) and the card of one place with its offers,
// the same-as search and the answer bar, with the small list kit they share.
// Pure functions of the review state; every control sends a PlaceReview
// message or CloseModal.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/message.hpp"
#include "gui/app/place_review.hpp"
#include "gui/shell/overlays/page_frame.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"
#include "tk/theme.hpp"

namespace corvane::ui {

struct PlaceReviewPage {
  std::string close_label;
  Message close;
  std::string title;
  std::vector<RailEntry> tabs;  // in step order; the count is the secondary text
  std::vector<std::string> hint_lines;
  std::optional<std::string> waiting;
  tk::Element body;
  std::optional<tk::Element> progress;
  std::optional<tk::Element> extra;
  std::optional<tk::Element> footer;
};

// The modal card of the review: the header with the waiting line, the
// progress, the tabs and hints beside the scrolling body with the extra
// block under it, and the footer.
tk::Element overlay_body_view(PlaceReviewPage page);

PlaceReviewPage same_place_review_view(const PlaceReviewState& state, const FamilyTree& tree);

// The card body and, when a card is shown, its answer bar.
std::pair<tk::Element, std::optional<tk::Element>> review_card_view(const PlaceReviewState& state,
                                                                    const FamilyTree& tree);

// --- The list kit.
// "Region, Country" from the name tables, or the country alone.
std::string candidate_where_label(const Candidate& candidate);
// The cards of the skipped ids, in skip order.
std::vector<const Card*> skipped_review_cards(const PlaceReviewState& state);
// The notes kept off the map, by name then id.
std::vector<const PlaceNote*> off_map_place_notes(const std::map<std::string, PlaceNote>& notes);
void sort_place_notes_by_name(std::vector<const PlaceNote*>& notes);
// The present ones of county, region, country joined with " · ".
std::string place_note_hierarchy_line(const PlaceNote& note);
tk::Element parked_place_row(bool busy, std::string name, std::string detail, std::string_view label_key,
                             PlaceReviewMsg action);
tk::Element answer_button(bool enabled, std::string_view label_key, PlaceReviewMsg action);
tk::ContainerStyle placed_dot_style(const tk::Theme& theme, bool placed);

}  // namespace corvane::ui
