/*
 * Builds pick lists by pairing a constant array of values with a function that maps a value to its
 * text key. A shared template turns the array into labels and finds the selected position. The
 * finished list reports a choice as a bare index, which the callback maps back through the same
 * array into an edit message. The array order is therefore both what the user sees and how a
 * choice is decoded.
 */
#include "gui/edit/pick_lists.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/items.hpp"
#include "gui/edit/field_messages.hpp"
#include "gui/kit/form_styles.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

constexpr std::array<Sex, 3> kSexOrder = {Sex::Male, Sex::Female, Sex::Unknown};
constexpr std::array<std::optional<Certainty>, 5> kCertaintyOrder = {
    std::nullopt, Certainty::Primary, Certainty::Secondary, Certainty::Questionable, Certainty::Unreliable};
constexpr std::array<std::optional<SearchOutcome>, 4> kGapOrder = {
    std::nullopt, SearchOutcome::NotKept, SearchOutcome::Destroyed, SearchOutcome::SearchedNothing};

std::string_view certainty_key(std::optional<Certainty> c) {
  if (!c) return "certainty.none";
  switch (*c) {
    case Certainty::Primary: return "certainty.primary";
    case Certainty::Secondary: return "certainty.secondary";
    case Certainty::Questionable: return "certainty.questionable";
    // Leaves the switch for the return below it, so the function still yields a key if the value
    // matches no case.
    case Certainty::Unreliable: break;
  }
  return "certainty.unreliable";
}

std::string_view gap_key(std::optional<SearchOutcome> o) {
  if (!o) return "evidence_gap.unexplained";
  switch (*o) {
    case SearchOutcome::NotKept: return "evidence_gap.not_kept";
    case SearchOutcome::Destroyed: return "evidence_gap.destroyed";
    case SearchOutcome::SearchedNothing: break;
  }
  return "evidence_gap.searched_nothing";
}

// The options' labels and the selected one's position.
template <class T, std::size_t N, class KeyFn>
tk::PickList form_pick_list(const std::array<T, N>& order, const T& selected, KeyFn key, tk::OnIndex on_select) {
  std::vector<std::string> labels;
  // Stays empty when `selected` is not in `order`. In the optional-valued arrays an unset value
  // equals the leading nullopt, so it selects position 0 rather than nothing.
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < N; ++i) {
    labels.push_back(lookup_text(key(order[i])));
    if (order[i] == selected) at = i;
  }
  return tk::pick_list(std::move(labels), at, std::move(on_select))
      .padding(tk::Padding(5, 10))
      .style(form_pick_list_style)
      .menu_style(form_menu_style);
}

}  // namespace

tk::Element sex_pick_list(Sex selected) {
  return tk::element(form_pick_list(kSexOrder, selected, sex_key, [](std::size_t i) {
    // An index past the end falls back to position 2, Sex::Unknown, so reordering the array would
    // also change the fallback.
    return msg(m::EditSex{kSexOrder[i < kSexOrder.size() ? i : 2]});
  }));
}

tk::Element certainty_pick_list(const FactRef& fact, Index citation, std::optional<Certainty> selected) {
  return tk::element(form_pick_list(kCertaintyOrder, selected, certainty_key, [fact, citation](std::size_t i) {
    // `fact` is captured by copy because the callback runs after this call has returned. Index 2
    // sends Certainty::Secondary; index 0 and an index past the end both send nullopt.
    return msg(m::EditCitationCertainty{fact, fact_row(fact), citation,
                                        i < kCertaintyOrder.size() ? kCertaintyOrder[i] : std::nullopt});
  }));
}

tk::Element gap_pick_list(const FactRef& fact, std::optional<SearchOutcome> selected) {
  return tk::element(form_pick_list(kGapOrder, selected, gap_key, [fact](std::size_t i) {
    return msg(m::EditFactGap{fact, fact_row(fact), i < kGapOrder.size() ? kGapOrder[i] : std::nullopt});
  }));
}

}  // namespace corvane::ui
