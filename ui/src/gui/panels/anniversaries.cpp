#include "gui/panels/anniversaries.hpp"

#include <algorithm>
#include <limits>

#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "places/place_walk.hpp"

namespace corvane::ui {

namespace {

// Adds the entry on the day of `date` when that date has a month and a day.
void insert_dated(AnniversaryCalendar& calendar, const std::optional<std::string>& date, AnniversaryEntry entry) {
  if (!date) return;
  const std::optional<DateMonthDay> day = date_month_day(*date);
  if (!day) return;
  entry.year = date_year(*date);
  insert_anniversary(calendar, day->month, day->day, std::move(entry));
}

}  // namespace

const std::vector<AnniversaryEntry>& AnniversaryCalendar::on(std::uint8_t month, std::uint8_t day) const {
  static const std::vector<AnniversaryEntry> none;
  auto it = by_day.find(AnniversaryDay{month, day});
  return it == by_day.end() ? none : it->second;
}

void insert_anniversary(AnniversaryCalendar& calendar, std::uint8_t month, std::uint8_t day,
                        AnniversaryEntry entry) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return;
  calendar.marked_days[month][day] = true;
  calendar.by_day[AnniversaryDay{month, day}].push_back(std::move(entry));
}

bool anniversary_entry_before(const AnniversaryEntry& a, const AnniversaryEntry& b) {
  constexpr std::int32_t no_year = std::numeric_limits<std::int32_t>::max();
  const std::int32_t ya = a.year.value_or(no_year), yb = b.year.value_or(no_year);
  if (ya != yb) return ya < yb;
  return a.person_id < b.person_id;
}

AnniversaryCalendar anniversary_calendar_of(const FamilyTree& tree) {
  AnniversaryCalendar calendar;
  // In id order, so that entries equal in day, year and person keep one
  // order whatever the hash maps' order.
  for (const auto* item : records_in_id_order(tree.persons)) {
    const Person* person = &item->second;
    if (person->research) continue;
    if (person->birth) insert_dated(calendar, person->birth->date, {person->id, std::nullopt, {}, AnniversaryKind::Birth});
    if (person->death) insert_dated(calendar, person->death->date, {person->id, std::nullopt, {}, AnniversaryKind::Death});
  }
  auto certain = [&](const std::string& id) {
    auto it = tree.persons.find(id);
    return it != tree.persons.end() && !it->second.research;
  };
  for (const auto* item : records_in_id_order(tree.families)) {
    const Family* family = &item->second;
    auto marriage = std::find_if(family->events.begin(), family->events.end(),
                                 [](const Event& e) { return e.kind == EventKind::Marriage; });
    // Only the first marriage event counts, dated or not.
    if (marriage == family->events.end()) continue;
    const std::optional<std::string>& first = family->partner1;
    const std::optional<std::string>& second = family->partner2;
    if (first && certain(*first)) {
      insert_dated(calendar, marriage->date, {*first, second, {}, AnniversaryKind::Marriage});
    } else if (second && tree.persons.contains(*second)) {
      // An uncertain second partner ends the search: the wedding is not shown.
      if (certain(*second)) insert_dated(calendar, marriage->date, {*second, first, {}, AnniversaryKind::Marriage});
    }
  }
  for (auto& [day, entries] : calendar.by_day)
    if (entries.size() > 1) std::stable_sort(entries.begin(), entries.end(), anniversary_entry_before);
  return calendar;
}

}  // namespace corvane::ui
