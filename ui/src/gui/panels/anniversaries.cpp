#include "gui/panels/anniversaries.hpp"

#include <algorithm>
#include <limits>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "dates/display.hpp"
#include "dates/stored_form.hpp"

namespace corvane::ui {

namespace {

// The day and year of a stored date text, when it has a month and a day.
struct DatedDay {
  DateMonthDay day;
  std::optional<std::int32_t> year;
};

std::optional<DatedDay> dated_day(const std::optional<std::string>& date) {
  if (!date) return std::nullopt;
  const std::optional<DateMonthDay> day = date_month_day(*date);
  if (!day) return std::nullopt;
  return DatedDay{*day, date_year(*date)};
}

void insert_dated(AnniversaryCalendar& calendar, const std::optional<DatedDay>& dated, AnniversaryEntry entry) {
  if (!dated) return;
  entry.year = dated->year;
  insert_anniversary(calendar, dated->day.month, dated->day.day, std::move(entry));
}

// The first marriage event of a family, dated or not: only that one counts.
const Event* first_marriage(const Family& family) {
  auto marriage = std::find_if(family.events.begin(), family.events.end(),
                               [](const Event& e) { return e.kind == EventKind::Marriage; });
  return marriage == family.events.end() ? nullptr : &*marriage;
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
  return anniversary_calendar_of(tree, tree_id_order(tree));
}

AnniversaryCalendar anniversary_calendar_of(const FamilyTree& tree, const TreeIdOrder& order) {
  // Reading the dates is the costly part and each is independent: they are
  // read on the pool into slots, then inserted in id order, so that entries
  // equal in day, year and person keep one order whatever the hash maps'.
  const auto& persons = order.persons;
  const auto& families = order.families;
  std::vector<std::optional<DatedDay>> births(persons.size()), deaths(persons.size()), weddings(families.size());
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, persons.size(), 512),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                const Person& person = persons[i]->second;
                                if (person.research) continue;
                                if (person.birth) births[i] = dated_day(person.birth->date);
                                if (person.death) deaths[i] = dated_day(person.death->date);
                              }
                            });
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, families.size(), 512),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i)
                                if (const Event* marriage = first_marriage(families[i]->second))
                                  weddings[i] = dated_day(marriage->date);
                            });

  AnniversaryCalendar calendar;
  for (std::size_t i = 0; i < persons.size(); ++i) {
    const std::string& id = persons[i]->second.id;
    insert_dated(calendar, births[i], {id, std::nullopt, {}, AnniversaryKind::Birth});
    insert_dated(calendar, deaths[i], {id, std::nullopt, {}, AnniversaryKind::Death});
  }
  auto certain = [&](const std::string& id) {
    auto it = tree.persons.find(id);
    return it != tree.persons.end() && !it->second.research;
  };
  for (std::size_t i = 0; i < families.size(); ++i) {
    if (!weddings[i]) continue;  // no marriage event, or its date has no day
    const Family& family = families[i]->second;
    const std::optional<std::string>& first = family.partner1;
    const std::optional<std::string>& second = family.partner2;
    if (first && certain(*first)) {
      insert_dated(calendar, weddings[i], {*first, second, {}, AnniversaryKind::Marriage});
    } else if (second && tree.persons.contains(*second)) {
      // An uncertain second partner ends the search: the wedding is not shown.
      if (certain(*second)) insert_dated(calendar, weddings[i], {*second, first, {}, AnniversaryKind::Marriage});
    }
  }
  for (auto& [day, entries] : calendar.by_day)
    if (entries.size() > 1) std::stable_sort(entries.begin(), entries.end(), anniversary_entry_before);
  return calendar;
}

}  // namespace corvane::ui
