#pragma once
// Could two date texts denote the same time, and what is the earliest or
// latest year a date text allows. Unreadable dates never make two dates
// incompatible.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "text.hpp"

namespace corvane {

bool imprecise_dates_may_overlap(std::string_view a, std::string_view b);
// Low end of the year span; INT32_MIN for a Before/To date with a year.
std::optional<std::int32_t> date_earliest_year(std::string_view text);
// High end of the year span; INT32_MAX for an After/From date with a year.
std::optional<std::int32_t> date_latest_year(std::string_view text);

// The event helpers work on any event record with `kind` and an optional
// text `date`, and any family record with `events`, so that this module does
// not depend on the family graph's headers.

// Copies (untrimmed) of the dates of the events of one kind whose date is
// present and not blank, in list order.
template <class Events, class Kind>
std::vector<std::string> dated_event_texts(const Events& events, Kind kind) {
  std::vector<std::string> out;
  for (const auto& e : events) {
    if (e.kind == kind && e.date && !text::is_blank(*e.date)) out.push_back(*e.date);
  }
  return out;
}

// The smallest earliest year over the dated marriage events.
template <class Events>
std::optional<std::int32_t> earliest_marriage_year(const Events& events) {
  using Kind = std::remove_cvref_t<decltype(events.begin()->kind)>;
  std::optional<std::int32_t> best;
  for (const auto& t : dated_event_texts(events, Kind::Marriage)) {
    if (auto y = date_earliest_year(t)) best = best ? std::min(*best, *y) : *y;
  }
  return best;
}

// The largest latest year over the dated divorce, then annulment events of a
// family: the latest year in which the union can have ended.
template <class Family>
std::optional<std::int32_t> latest_union_end_year(const Family& family) {
  using Kind = std::remove_cvref_t<decltype(family.events.begin()->kind)>;
  std::optional<std::int32_t> best;
  for (Kind k : {Kind::Divorce, Kind::Annulment}) {
    for (const auto& t : dated_event_texts(family.events, k)) {
      if (auto y = date_latest_year(t)) best = best ? std::max(*best, *y) : *y;
    }
  }
  return best;
}

}  // namespace corvane
