/*
 * Finds the anniversary entries of one calendar day.
 */
#include "gui/app/derived_records.hpp"

namespace corvane::ui {

const std::vector<AnniversaryEntry>& AnniversaryCalendar::on(std::uint8_t month, std::uint8_t day) const {
  // Static, because the returned reference must outlive the call.
  static const std::vector<AnniversaryEntry> none;
  auto it = by_day.find(AnniversaryDay{month, day});
  return it == by_day.end() ? none : it->second;
}

}  // namespace corvane::ui
