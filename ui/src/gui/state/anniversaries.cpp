#include "gui/state/anniversaries.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include <fmt/format.h>

#include "dates/calendar_generation.hpp"
#include "dates/custom.hpp"
#include "dates/display.hpp"
#include "dates/feasts.hpp"
#include "dates/stored_form.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/locale_generation.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

// The day and year of a stored date text, when it has a month and a day.
// Outside the anonymous namespace: the memo below, a named class, holds it.
struct AnniversaryDatedDay {
  DateMonthDay day;
  std::optional<std::int32_t> year;
};

namespace {

// A date in the plain full form (is_plain_full_date), read here as the date
// reader reads it: most of a vault's dates are, and they cost the reader
// far more. Anything else is not read here.
std::optional<AnniversaryDatedDay> plain_full_date(std::string_view text) {
  if (!is_plain_full_date(text)) return std::nullopt;
  auto number = [&](std::size_t at, std::size_t digits) {
    int n = 0;
    for (std::size_t i = at; i < at + digits; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  return AnniversaryDatedDay{
      DateMonthDay{static_cast<std::uint8_t>(number(5, 2)), static_cast<std::uint8_t>(number(8, 2))},
      std::int32_t{number(0, 4)}};
}

}  // namespace

std::optional<QuickAnniversaryDate> quick_anniversary_date(std::string_view text) {
  const auto day = plain_full_date(text);
  if (!day) return std::nullopt;
  return QuickAnniversaryDate{day->day.month, day->day.day, *day->year};
}

namespace {

std::optional<AnniversaryDatedDay> dated_day(const std::optional<std::string>& date) {
  if (!date) return std::nullopt;
  const std::optional<DateMonthDay> day = date_month_day(*date);
  if (!day) return std::nullopt;
  return AnniversaryDatedDay{*day, date_year(*date)};
}

// The first marriage event of a family, dated or not: only that one counts.
const Event* first_marriage(const Family& family) {
  auto marriage = std::find_if(family.events.begin(), family.events.end(),
                               [](const Event& e) { return e.kind == EventKind::Marriage; });
  return marriage == family.events.end() ? nullptr : &*marriage;
}

}  // namespace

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

class AnniversaryDateMemo {
 public:
  // The language, custom calendar and year reader the texts were read under.
  std::uint64_t locale = 0;
  std::uint64_t calendar = 0;
  DateYearFn year_reader = nullptr;
  std::unordered_map<std::string, std::optional<AnniversaryDatedDay>> days;

  static std::shared_ptr<AnniversaryDateMemo> for_now() {
    auto memo = std::make_shared<AnniversaryDateMemo>();
    memo->locale = locale_generation();
    memo->calendar = custom_calendar_generation();
    memo->year_reader = date_year_hook();
    return memo;
  }
  bool current() const {
    return locale == locale_generation() && calendar == custom_calendar_generation() &&
           year_reader == date_year_hook();
  }
};

namespace {

// A date's day as read now: from the memo when it read that text before.
// `fresh` tells the caller to keep the result.
struct ReadDay {
  std::optional<AnniversaryDatedDay> day;
  bool fresh = false;
};

ReadDay read_day(const AnniversaryDateMemo* memo, const std::optional<std::string>& date, bool plain) {
  if (!date) return {};
  if (plain) {
    if (auto quick = plain_full_date(*date)) return {quick, false};
    if (is_plain_year(*date) || is_plain_qualified_year(*date)) return {};  // a year alone has no day
  }
  if (memo)
    if (auto found = memo->days.find(*date); found != memo->days.end()) return {found->second, false};
  return {dated_day(date), true};
}

// Whether dates are read by the built-in reader with no calendar of the
// vault's own, as plain_full_date assumes.
bool plain_dates_read_plainly() { return date_year_hook() == &date_text_year && !current_custom_calendar(); }

AnniversaryCalendar calendar_through(const FamilyTree& tree, const TreeIdOrder& order, AnniversaryDateMemo* memo) {
  // Reading the dates is the costly part and each is independent: they are
  // read on the pool into slots, then inserted in id order, so that entries
  // equal in day, year and person keep one order whatever the hash maps'.
  // The memo is only read there; what was read anew joins it afterwards.
  const auto& persons = order.persons;
  const auto& families = order.families;
  const bool plain = plain_dates_read_plainly();
  std::vector<ReadDay> births(persons.size()), deaths(persons.size()), weddings(families.size());
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, persons.size(), 512),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                const Person& person = persons[i]->second;
                                if (person.research) continue;
                                if (person.birth) births[i] = read_day(memo, person.birth->date, plain);
                                if (person.death) deaths[i] = read_day(memo, person.death->date, plain);
                              }
                            });
  std::vector<const Event*> marriages(families.size(), nullptr);
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, families.size(), 512),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i)
                                if ((marriages[i] = first_marriage(families[i]->second)))
                                  weddings[i] = read_day(memo, marriages[i]->date, plain);
                            });
  if (memo) {
    for (std::size_t i = 0; i < persons.size(); ++i) {
      const Person& person = persons[i]->second;
      if (births[i].fresh) memo->days.emplace(*person.birth->date, births[i].day);
      if (deaths[i].fresh) memo->days.emplace(*person.death->date, deaths[i].day);
    }
    for (std::size_t i = 0; i < families.size(); ++i)
      if (weddings[i].fresh) memo->days.emplace(*marriages[i]->date, weddings[i].day);
  }

  // The entries are gathered as small keys in the order they are met (each
  // person's birth, then death, in id order; then the weddings), and one sort
  // by day, year, person id and that sequence gives every day's list in
  // anniversary_entry_before order, ties kept as met: what inserting them
  // one by one and sorting each day's list stably gives.
  struct Placed {
    std::uint16_t day = 0;  // month * 32 + day
    std::int32_t year = 0;  // no year last
    std::uint32_t seq = 0;
    AnniversaryKind kind = AnniversaryKind::Birth;
    const std::string* person = nullptr;
    const std::optional<std::string>* partner = nullptr;
    std::optional<std::int32_t> shown_year;
  };
  std::vector<Placed> placed;
  placed.reserve(persons.size() + families.size());
  auto place = [&](const std::optional<AnniversaryDatedDay>& dated, AnniversaryKind kind, const std::string& person,
                   const std::optional<std::string>* partner) {
    if (!dated) return;
    const std::uint8_t month = dated->day.month, day = dated->day.day;
    if (month < 1 || month > 12 || day < 1 || day > 31) return;  // no cell in the grid
    constexpr std::int32_t no_year = std::numeric_limits<std::int32_t>::max();
    placed.push_back(Placed{static_cast<std::uint16_t>(month * 32 + day), dated->year.value_or(no_year),
                            static_cast<std::uint32_t>(placed.size()), kind, &person, partner, dated->year});
  };
  for (std::size_t i = 0; i < persons.size(); ++i) {
    const std::string& id = persons[i]->second.id;
    place(births[i].day, AnniversaryKind::Birth, id, nullptr);
    place(deaths[i].day, AnniversaryKind::Death, id, nullptr);
  }
  auto certain = [&](const std::string& id) {
    auto it = tree.persons.find(id);
    return it != tree.persons.end() && !it->second.research;
  };
  for (std::size_t i = 0; i < families.size(); ++i) {
    if (!weddings[i].day) continue;  // no marriage event, or its date has no day
    const Family& family = families[i]->second;
    const std::optional<std::string>& first = family.partner1;
    const std::optional<std::string>& second = family.partner2;
    if (first && certain(*first)) {
      place(weddings[i].day, AnniversaryKind::Marriage, *first, &second);
    } else if (second && tree.persons.contains(*second)) {
      // An uncertain second partner ends the search: the wedding is not shown.
      if (certain(*second)) place(weddings[i].day, AnniversaryKind::Marriage, *second, &first);
    }
  }
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    if (a.day != b.day) return a.day < b.day;
    if (a.year != b.year) return a.year < b.year;
    if (a.person != b.person)
      if (const int c = a.person->compare(*b.person); c != 0) return c < 0;
    return a.seq < b.seq;
  });

  AnniversaryCalendar calendar;
  for (std::size_t k = 0; k < placed.size();) {
    const std::uint16_t key = placed[k].day;
    std::size_t end = k;
    while (end < placed.size() && placed[end].day == key) ++end;
    const auto month = static_cast<std::uint8_t>(key / 32), day = static_cast<std::uint8_t>(key % 32);
    calendar.marked_days[month][day] = true;
    std::vector<AnniversaryEntry>& list =
        calendar.by_day.emplace_hint(calendar.by_day.end(), AnniversaryDay{month, day}, std::vector<AnniversaryEntry>{})
            ->second;
    list.reserve(end - k);
    for (; k < end; ++k) {
      const Placed& p = placed[k];
      list.push_back(AnniversaryEntry{*p.person, p.partner ? *p.partner : std::nullopt, p.shown_year, p.kind});
    }
  }
  return calendar;
}

}  // namespace

AnniversaryCalendar anniversary_calendar_of(const FamilyTree& tree) {
  return anniversary_calendar_of(tree, tree_id_order(tree));
}

AnniversaryCalendar anniversary_calendar_of(const FamilyTree& tree, const TreeIdOrder& order) {
  return calendar_through(tree, order, nullptr);
}

AnniversaryCalendar anniversary_calendar_of(const FamilyTree& tree, const TreeIdOrder& order,
                                            std::shared_ptr<AnniversaryDateMemo>& memo) {
  // Texts that left the vault stay in the memo; once they outnumber the
  // vault's own the memo starts afresh, so it never grows without bound.
  const std::size_t dated = order.persons.size() * 2 + order.families.size();
  if (!memo || !memo->current() || memo->days.size() > 2 * dated + 1024) memo = AnniversaryDateMemo::for_now();
  return calendar_through(tree, order, memo.get());
}

namespace {

std::string name_or_id(const FamilyTree& tree, const std::string& id) {
  const auto found = tree.persons.find(id);
  if (found == tree.persons.end()) return id;
  std::string name = format_person_name_global(found->second);
  if (text::is_blank(name)) return id;
  return name;
}

}  // namespace

std::vector<std::string> feasts_on_day(std::uint8_t month, std::uint8_t day, bool invented_world,
                                       bool church_feasts) {
  std::vector<std::string> lines;
  if (const std::shared_ptr<const CustomCalendar> calendar = current_custom_calendar()) {
    for (const CustomCalendar::NamedDay& named : calendar->day)
      if (named.month == month && named.day == day) lines.push_back(named.name);
    return lines;
  }
  if (invented_world || !church_feasts) return lines;
  for (const Feast& feast : feast_table()) {
    if (feast.rule.movable || feast.rule.month != month || feast.rule.day != day) continue;
    lines.push_back(lookup_text(std::string("feast.") + std::string(feast.key)));
  }
  return lines;
}

std::vector<AnniversaryGroup> group_anniversaries_by_kind(std::span<const AnniversaryEntry> entries) {
  std::vector<AnniversaryGroup> groups;
  for (const AnniversaryKind kind : {AnniversaryKind::Birth, AnniversaryKind::Death, AnniversaryKind::Marriage}) {
    AnniversaryGroup group{kind, {}};
    for (const AnniversaryEntry& entry : entries)
      if (entry.kind == kind) group.entries.push_back(&entry);
    if (!group.entries.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

std::string anniversary_row_text(const FamilyTree& tree, const AnniversaryEntry& entry, bool with_count,
                                 std::int32_t current_year) {
  std::string text = name_or_id(tree, entry.person_id);
  if (entry.partner_id)
    text += " " + lookup_text("anniv.spouse_join") + " " + name_or_id(tree, *entry.partner_id);
  if (entry.year) {
    text = fmt::format("{} · {}", *entry.year, text);
    if (with_count && current_year > *entry.year) {
      const std::int64_t years = std::int64_t(current_year) - *entry.year;
      text += " — " + lookup_text_with_args("anniv.nth", {{"n", fmt::format("{}", years)}});
    }
  }
  return text;
}

tk::Element anniversary_row(const FamilyTree& tree, const AnniversaryEntry& entry, bool with_count,
                            std::int32_t current_year) {
  return tk::element(
      tk::button(tk::text(anniversary_row_text(tree, entry, with_count, current_year))
                     .size(12)
                     .line_height(tk::LineHeight::factor(1.3f)))
          .padding(tk::Padding(2, 4))
          .style(card_button_style)
          .on_press(msg(m::GoToDetail{entry.person_id})));
}

namespace {
constexpr std::array<std::uint8_t, 12> kAnniversaryMonthLengths = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}  // namespace

std::uint8_t anniversary_months_in_year(const CustomCalendar* calendar) {
  if (!calendar) return 12;
  return static_cast<std::uint8_t>(std::clamp<std::size_t>(calendar->month.size(), 1, 12));
}

std::uint8_t anniversary_month_length(const CustomCalendar* calendar, std::uint8_t month) {
  if (calendar && month >= 1 && month <= calendar->month.size()) {
    const std::uint16_t days = calendar->month[month - 1].days;
    return static_cast<std::uint8_t>(std::clamp<std::uint16_t>(days, 1, 31));
  }
  if (month >= 1 && month <= 12) return kAnniversaryMonthLengths[month - 1];
  return 0;
}

}  // namespace corvane::ui
