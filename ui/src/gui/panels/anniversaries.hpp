#pragma once
// The anniversary calendar: births, deaths and weddings of a vault by day of
// the year, as the home screen and the anniversaries panel read it.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gui/state/derived_order.hpp"
#include "model/records.hpp"

namespace corvane::ui {

enum class AnniversaryKind : std::uint8_t { Birth = 0, Death = 1, Marriage = 2 };

struct AnniversaryEntry {
  std::string person_id;                  // the person shown: the partner chosen for a wedding
  std::optional<std::string> partner_id;  // a wedding's other partner, as the family writes it
  std::optional<std::int32_t> year;
  AnniversaryKind kind = AnniversaryKind::Birth;
  bool operator==(const AnniversaryEntry&) const = default;
};

struct AnniversaryDay {
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  auto operator<=>(const AnniversaryDay&) const = default;
};

struct AnniversaryCalendar {
  // [month][day]; row 0 and column 0 are never set.
  std::array<std::array<bool, 32>, 13> marked_days{};
  // Only days with entries; each list in anniversary_entry_before order.
  // Ordered by day, so whoever walks it walks the year.
  std::map<AnniversaryDay, std::vector<AnniversaryEntry>> by_day;

  // The entries of one day; empty for a day without any.
  const std::vector<AnniversaryEntry>& on(std::uint8_t month, std::uint8_t day) const;
};

// Marks the day and appends the entry to its list. A month outside 1-12 or
// a day outside 1-31 is ignored: the grid has no cell for it.
void insert_anniversary(AnniversaryCalendar& calendar, std::uint8_t month, std::uint8_t day,
                        AnniversaryEntry entry);

// By year (no year counts as 2147483647, so those come last), then by
// person id bytes.
bool anniversary_entry_before(const AnniversaryEntry& a, const AnniversaryEntry& b);

// The calendar of a tree: the dated births and deaths of the persons that are
// not research persons, and each family's first marriage event when it is
// dated, shown for its first partner that is a known, certain person.
AnniversaryCalendar anniversary_calendar_of(const FamilyTree& tree);
// The same on an id order already taken from `tree`.
AnniversaryCalendar anniversary_calendar_of(const FamilyTree& tree, const TreeIdOrder& order);

}  // namespace corvane::ui
