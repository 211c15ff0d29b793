#pragma once
// The anniversary calendar: births, deaths and weddings of a vault by day of
// the year, as the home screen and the anniversaries panel read it.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/state/derived_order.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"

namespace corvane {
struct CustomCalendar;
}  // namespace corvane

namespace corvane::ui {

// Marks the day and appends the entry to its list. A month outside 1-12 or
// a day outside 1-31 is ignored: the grid has no cell for it.
void insert_anniversary(AnniversaryCalendar& calendar, std::uint8_t month, std::uint8_t day,
                        AnniversaryEntry entry);

// The month, day and year of a date in the plain full form "YYYY-MM-DD" (a
// year from 1000, a day every month has), as the built-in date reader gives
// them with no calendar of the vault's own: the calendar reads such dates
// so then, without the reader. None for any other text.
struct QuickAnniversaryDate {
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::int32_t year = 0;
};
std::optional<QuickAnniversaryDate> quick_anniversary_date(std::string_view text);

// By year (no year counts as 2147483647, so those come last), then by
// person id bytes.
bool anniversary_entry_before(const AnniversaryEntry& a, const AnniversaryEntry& b);

// The calendar of a tree: the dated births and deaths of the persons that are
// not research persons, and each family's first marriage event when it is
// dated, shown for its first partner that is a known, certain person.
AnniversaryCalendar anniversary_calendar_of(const FamilyTree& tree);
// The same on an id order already taken from `tree`.
AnniversaryCalendar anniversary_calendar_of(const FamilyTree& tree, const TreeIdOrder& order);

// The same, reading through `memo` and leaving in it what it read (a memo
// made under another language or custom calendar is started afresh).
AnniversaryCalendar anniversary_calendar_of(const FamilyTree& tree, const TreeIdOrder& order,
                                            std::shared_ptr<AnniversaryDateMemo>& memo);

// --- How one day is shown (the home screen's card and the panel alike) ---

// The feast lines of a day: with a custom calendar installed, the names of
// its named days on that date in calendar order (the flags do not matter);
// without one, nothing in an invented world or with church feasts off, else
// the translated names of the fixed church feasts on that date. Movable
// feasts depend on the year and never appear here.
std::vector<std::string> feasts_on_day(std::uint8_t month, std::uint8_t day, bool invented_world,
                                       bool church_feasts);

// One kind's entries of a day, in input order; never empty.
struct AnniversaryGroup {
  AnniversaryKind kind = AnniversaryKind::Birth;
  std::vector<const AnniversaryEntry*> entries;  // into the list grouped
};
// Births, then deaths, then weddings; kinds without entries are left out.
std::vector<AnniversaryGroup> group_anniversaries_by_kind(std::span<const AnniversaryEntry> entries);

// The row's text: "1782 · Name and Spouse — anniversary 244". The year part
// only with a year; the count only when asked for and `current_year` is
// after the year. A person not in the tree (or without a name) shows as
// its id.
std::string anniversary_row_text(const FamilyTree& tree, const AnniversaryEntry& entry, bool with_count,
                                 std::int32_t current_year);
// That text (12) in a card button sending GoToDetail with the entry's person:
// a wedding leads to the partner it was recorded under.
tk::Element anniversary_row(const FamilyTree& tree, const AnniversaryEntry& entry, bool with_count,
                            std::int32_t current_year);

// Months in the year (the custom calendar's, 1 to 12) and the length of a
// month (its days, 1 to 31; without a calendar February has 29, so that a
// 29 February is usable in every year).
std::uint8_t anniversary_months_in_year(const CustomCalendar* calendar);
std::uint8_t anniversary_month_length(const CustomCalendar* calendar, std::uint8_t month);

}  // namespace corvane::ui
