#pragma once
// The dashboard's last card: what happened on one day of the year, today's
// or the next day on which something did.
#include <cstdint>
#include <map>
#include <vector>

#include "gui/app/today.hpp"
#include "gui/state/anniversaries.hpp"
#include "tk/element.hpp"

namespace corvane {
struct CustomCalendar;
struct FamilyTree;
}  // namespace corvane

namespace corvane::ui {

using AnniversaryIndex = std::map<AnniversaryDay, std::vector<AnniversaryEntry>>;

// The day the card shows: the first usable day of the index on or after
// today's (month, day); else the first usable day of all (next year's);
// else today. A day is usable when its month is in the year and its day
// within the month.
AnniversaryDay pick_anniversary_day(const AnniversaryIndex& index, CivilDate today, const CustomCalendar* calendar);

struct AnniversaryCardInputs {
  const AnniversaryIndex* index = nullptr;  // none: an empty index
  const FamilyTree* tree = nullptr;
  CivilDate today;
  bool reduced = false;
  bool church_feasts = true;
};

// A 360-wide titled card: "On this day" or "Coming up" with the day, its
// feasts, the entries grouped by kind (six per kind, then "…and n more")
// and a button that browses the days from the one shown.
tk::Element home_anniversaries_card(const AnniversaryCardInputs& inputs);
// The card's lines that only a vault's people bring, in their fonts, with
// words of no person: a feast's star, a group's title, a row, "and N
// more". Laid out ahead, never shown.
tk::Element home_anniversaries_sample();

}  // namespace corvane::ui
