// What one day of the year shows: the feast lines, the grouping by kind, the
// rows, the choice of the day on a fixed "today", and the card built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dates/custom.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/state/anniversaries.hpp"
#include "gui/shell/home/anniversaries_card.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "support/simulated_messages.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

using testing::app_messages;
using testing::has;
using testing::texts_of;

// Builds a three-person tree, hand-made entries and custom calendars, then checks what is shown
// for one day of the year. Plain functions for feasts, grouping, row text and day choice are
// compared with tables of expected results; the row and the card run in a simulator, where texts
// are read and clicks must give the right messages. The "today" is passed in each time, so no
// result depends on the clock. The locale and the custom calendar are shared global state, so the
// fixture and a scope object put them back after use.
Person named(std::string id, std::string given, std::string surname) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  return p;
}

// The third person has empty names on purpose, so that a row has to fall back to the id. "@I99@"
// is left out of the tree, which lets the row tests use it as an unknown person.
FamilyTree small_tree() {
  FamilyTree tree;
  for (Person p : {named("@I1@", "Jan", "Kowalski"), named("@I2@", "Anna", "Nowak"), named("@I3@", "", "")})
    tree.persons.emplace(p.id, p);
  return tree;
}

// Takes the kind first, while the record is filled by position with the kind last. A change in the
// order of the record's fields has to be followed here.
AnniversaryEntry entry(AnniversaryKind kind, std::string person, std::optional<std::int32_t> year,
                       std::optional<std::string> partner = std::nullopt) {
  return AnniversaryEntry{std::move(person), std::move(partner), year, kind};
}

// Installs a custom calendar for the scope of a test.
struct CalendarScope {
  // An empty optional means that no custom calendar is installed. The destructor always goes back
  // to that state, not to the calendar set before, so scopes must not be nested.
  explicit CalendarScope(std::optional<CustomCalendar> calendar) { set_custom_calendar(std::move(calendar)); }
  ~CalendarScope() { set_custom_calendar(std::nullopt); }
};

// Gives months "M1" to "Mn" of 30 days each; zero gives an empty month list, which is not the same
// as having no calendar.
CustomCalendar months_of(std::size_t n) {
  CustomCalendar calendar;
  for (std::size_t i = 0; i < n; ++i) calendar.month.push_back({"M" + std::to_string(i + 1), 30});
  return calendar;
}

// The expected texts are English, and one test switches to Polish. Setting the language back in
// TearDown works even when an ASSERT leaves the test early.
struct AnniversaryDayTest : ::testing::Test {
  void SetUp() override { set_locale("en"); }
  void TearDown() override { set_locale("en"); }
};

TEST_F(AnniversaryDayTest, FeastLinesOfADay) {
  CustomCalendar two_named;
  // Two feasts share 4 March with another date between them, so a match has to go by both month
  // and day and keep the list order.
  two_named.day = {{"Founding Day", 3, 4}, {"Harvest", 5, 5}, {"Lantern Night", 3, 4}};
  struct Case {
    const char* name;
    std::optional<CustomCalendar> calendar;
    std::uint8_t month, day;
    bool invented, church;
    std::vector<std::string> lines;
  };
  // An installed calendar replaces the church feasts even when it names no days: CustomCalendar{}
  // on 25 December gives nothing, while nullopt gives Christmas Day. The church switch affects
  // only the built-in feasts, so the named days stay with it off.
  const std::vector<Case> cases = {
      {"named days in calendar order, church on", two_named, 3, 4, false, true, {"Founding Day", "Lantern Night"}},
      {"named days with church off", two_named, 3, 4, false, false, {"Founding Day", "Lantern Night"}},
      {"a calendar without named days hides the church feasts", CustomCalendar{}, 12, 25, false, true, {}},
      {"Christmas", std::nullopt, 12, 25, false, true, {"Christmas Day"}},
      {"church feasts off", std::nullopt, 12, 25, false, false, {}},
      {"an invented world", std::nullopt, 12, 25, true, true, {}},
      {"a day without a fixed feast", std::nullopt, 3, 15, false, true, {}},
      {"movable feasts never show", std::nullopt, 4, 5, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stands inside the loop so that each case's calendar is gone before the next case, and none
    // is left for the Polish check below.
    CalendarScope scope(c.calendar);
    EXPECT_EQ(feasts_on_day(c.month, c.day, c.invented, c.church), c.lines);
  }
  set_locale("pl");
  EXPECT_EQ(feasts_on_day(12, 25, false, true), std::vector<std::string>{lookup_text("feast.christmas")});
  // Shows that Polish really has its own text; if the lookup fell back to English, the line above
  // would pass without proving anything.
  EXPECT_NE(lookup_text("feast.christmas"), "Christmas Day");
}

TEST_F(AnniversaryDayTest, GroupsByKindInFixedOrder) {
  // The marriage comes first in the input, yet births must lead in the result. Inside a group the
  // input order stays, here 1800 before 1820.
  const std::vector<AnniversaryEntry> day = {entry(AnniversaryKind::Marriage, "@I1@", 1800, "@I2@"),
                                             entry(AnniversaryKind::Birth, "@I2@", 1780),
                                             entry(AnniversaryKind::Marriage, "@I3@", 1820)};
  const std::vector<AnniversaryGroup> groups = group_anniversaries_by_kind(day);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].kind, AnniversaryKind::Birth);
  // Groups hold pointers into the list they were given, so this compares addresses, not values.
  // The list must outlive its groups.
  EXPECT_EQ(groups[0].entries, (std::vector<const AnniversaryEntry*>{&day[1]}));
  EXPECT_EQ(groups[1].kind, AnniversaryKind::Marriage);
  EXPECT_EQ(groups[1].entries, (std::vector<const AnniversaryEntry*>{&day[0], &day[2]}));
  EXPECT_TRUE(group_anniversaries_by_kind({}).empty());
}

TEST_F(AnniversaryDayTest, RowTexts) {
  const FamilyTree tree = small_tree();
  struct Case {
    const char* name;
    AnniversaryEntry entry;
    bool count;
    std::int32_t year;
    std::string text;
  };
  // The count is the given year less the entry's year, 2026 - 1782 = 244, and appears only when
  // asked for and above zero: 2026 gives 0 and 2030 gives -4, so neither row has one. Without a
  // year the leading "year ·" goes as well.
  const std::vector<Case> cases = {
      {"wedding with both names and the count", entry(AnniversaryKind::Marriage, "@I1@", 1782, "@I2@"), true, 2026,
       "1782 · Jan Kowalski and Anna Nowak — anniversary 244"},
      {"a century", entry(AnniversaryKind::Birth, "@I2@", 1926), true, 2026, "1926 · Anna Nowak — anniversary 100"},
      {"unknown person shows the id", entry(AnniversaryKind::Death, "@I99@", 1900), false, 2026, "1900 · @I99@"},
      {"nameless person shows the id", entry(AnniversaryKind::Birth, "@I3@", 1900), false, 2026, "1900 · @I3@"},
      {"no year: name alone, never a count", entry(AnniversaryKind::Birth, "@I1@", std::nullopt), true, 2026,
       "Jan Kowalski"},
      {"a year after the current one has no count", entry(AnniversaryKind::Birth, "@I1@", 2030), true, 2026,
       "2030 · Jan Kowalski"},
      {"the current year itself has no count", entry(AnniversaryKind::Birth, "@I1@", 2026), true, 2026,
       "2026 · Jan Kowalski"},
      {"count not asked for", entry(AnniversaryKind::Birth, "@I1@", 1926), false, 2026, "1926 · Jan Kowalski"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(anniversary_row_text(tree, c.entry, c.count, c.year), c.text);
  }
}

TEST_F(AnniversaryDayTest, WeddingRowLeadsToThePartnerItWasRecordedUnder) {
  const FamilyTree tree = small_tree();
  const AnniversaryEntry wedding = entry(AnniversaryKind::Marriage, "@I1@", 1782, "@I2@");
  // The count is off, so the row's text ends at the names and the year 0 plays no part. The view
  // function captures the tree and the entry by reference, and both outlive the simulator.
  tk::testing::Simulator sim([&] { return anniversary_row(tree, wedding, false, 0); }, {600, 100});
  ASSERT_TRUE(sim.click("1782 · Jan Kowalski and Anna Nowak"));
  EXPECT_EQ(app_messages(sim), std::vector<Message>{m::GoToDetail{"@I1@"}});
}

// Puts one birth of 1900 on each day given; a day listed twice would get two entries.
AnniversaryIndex index_of(std::initializer_list<AnniversaryDay> days) {
  AnniversaryIndex index;
  for (const AnniversaryDay& d : days) index[d].push_back(entry(AnniversaryKind::Birth, "@I1@", 1900));
  return index;
}

TEST_F(AnniversaryDayTest, PicksTheDayToShow) {
  struct Case {
    const char* name;
    AnniversaryIndex index;
    CivilDate today;
    std::optional<std::size_t> calendar_months;
    AnniversaryDay shown;
  };
  // The search starts at today, goes forward only and wraps at the year's end. From 15 March, 20
  // March wins over 10 March though both are five days off; 10 March is taken only when nothing
  // else is left. February counts 29 days in every year, so 29 February can be reached from 28
  // February 2026 and 30 February cannot. With ten months, 20 October runs on into month 1 and
  // finds 1 February.
  const std::vector<Case> cases = {
      {"empty index: today", {}, {2026, 6, 2}, {}, {6, 2}},
      {"an entry today", index_of({{1, 1}, {6, 2}, {7, 1}}), {2026, 6, 2}, {}, {6, 2}},
      {"31 December, only 1 January: next year's", index_of({{1, 1}}), {2026, 12, 31}, {}, {1, 1}},
      {"15 March between 10 and 20 March", index_of({{3, 10}, {3, 20}}), {2026, 3, 15}, {}, {3, 20}},
      {"15 March, only 10 March", index_of({{3, 10}}), {2026, 3, 15}, {}, {3, 10}},
      {"29 February in a common year", index_of({{2, 29}, {4, 1}}), {2026, 2, 28}, {}, {2, 29}},
      {"30 February never", index_of({{2, 30}, {4, 1}}), {2026, 2, 28}, {}, {4, 1}},
      {"30 February alone: today", index_of({{2, 30}}), {2026, 2, 28}, {}, {2, 28}},
      {"a 10-month calendar skips months 11 and 12", index_of({{2, 1}, {11, 5}, {12, 1}}), {2026, 10, 20}, 10,
       {2, 1}},
      {"a 10-month calendar, only month 11", index_of({{11, 5}}), {2026, 10, 20}, 10, {10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<CustomCalendar> calendar;
    if (c.calendar_months) calendar = months_of(*c.calendar_months);
    // A null pointer stands for the built-in calendar; the local optional keeps a custom one alive
    // during the call.
    EXPECT_EQ(pick_anniversary_day(c.index, c.today, calendar ? &*calendar : nullptr), c.shown);
  }
}

TEST_F(AnniversaryDayTest, MonthLengthsOfACalendar) {
  // Lengths are held between 1 and 31, so 0 becomes 1, 40 becomes 31 and 30 stays. The number of
  // months is held between 1 and 12 in the same way: none gives 1, fifteen give 12.
  CustomCalendar calendar = months_of(3);
  calendar.month[0].days = 0;
  calendar.month[1].days = 40;
  EXPECT_EQ(anniversary_months_in_year(nullptr), 12);
  EXPECT_EQ(anniversary_months_in_year(&calendar), 3);
  const CustomCalendar none;
  EXPECT_EQ(anniversary_months_in_year(&none), 1) << "an empty month list counts as one month";
  const CustomCalendar many = months_of(15);
  EXPECT_EQ(anniversary_months_in_year(&many), 12);
  EXPECT_EQ(anniversary_month_length(&calendar, 1), 1);
  EXPECT_EQ(anniversary_month_length(&calendar, 2), 31);
  EXPECT_EQ(anniversary_month_length(&calendar, 3), 30);
  // The leap length whatever the year, which keeps entries of 29 February within reach of the day
  // search.
  EXPECT_EQ(anniversary_month_length(nullptr, 2), 29);
}

TEST_F(AnniversaryDayTest, CardOnAFixedDay) {
  FamilyTree tree = small_tree();
  struct Case {
    const char* name;
    AnniversaryIndex index;
    CivilDate today;
    bool reduced;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  AnniversaryIndex six, seven, new_year;
  // Births of 1900 to 1905 fill the six rows a group may show; the last of them reads 2026 - 1905
  // = 121.
  for (int i = 0; i < 6; ++i) six[{5, 5}].push_back(entry(AnniversaryKind::Birth, "@I1@", 1900 + i));
  seven = six;
  // The seventh birth, of 1950, is cut and counted in "…and 1 more". The death still gets its row,
  // because the limit applies to each group and not to the whole card.
  seven[{5, 5}].push_back(entry(AnniversaryKind::Birth, "@I2@", 1950));
  seven[{5, 5}].push_back(entry(AnniversaryKind::Death, "@I2@", 1990));
  // Seen from 31 December 2026, this day falls in 2027, so the count is 2027 - 1926 = 101 and not
  // 100.
  new_year[{1, 1}].push_back(entry(AnniversaryKind::Birth, "@I2@", 1926));
  const std::vector<Case> cases = {
      {"nothing recorded: today, with its feast",
       {},
       {2026, 12, 25},
       false,
       {"On this day — 25 December", "★ Christmas Day", "No anniversaries in the coming days.", "Browse other days →"},
       {}},
      {"six entries: six rows, no more",
       six,
       {2026, 5, 5},
       false,
       {"On this day — 5 May", "Births", "1905 · Jan Kowalski — anniversary 121"},
       {"…and 1 more"}},
      {"seven births: six rows and one more; the death in its own group",
       seven,
       {2026, 5, 5},
       false,
       {"…and 1 more", "Deaths", "1990 · Anna Nowak — anniversary 36"},
       {"1950 · Anna Nowak — anniversary 76"}},
      {"31 December: next year's 1 January counts to next year",
       new_year,
       {2026, 12, 31},
       false,
       {"Coming up — 1 January", "1926 · Anna Nowak — anniversary 101", "★ New Year's Day"},
       {}},
      {"reduced: no count and no church feasts",
       new_year,
       {2026, 12, 31},
       true,
       {"1926 · Anna Nowak"},
       {"★ New Year's Day", "1926 · Anna Nowak — anniversary 101"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds pointers to the index and the tree, which therefore have to live as long as the
    // simulator that draws from them.
    AnniversaryCardInputs inputs{&c.index, &tree, c.today, c.reduced, true};
    tk::testing::Simulator sim([&] { return home_anniversaries_card(inputs); }, {400, 900});
    const std::vector<std::string> texts = texts_of(sim);
    for (const std::string& t : c.present) EXPECT_TRUE(has(texts, t)) << t;
    for (const std::string& t : c.absent) EXPECT_FALSE(has(texts, t)) << t;
  }
}

TEST_F(AnniversaryDayTest, BrowseStartsFromTheShownDay) {
  FamilyTree tree = small_tree();
  const AnniversaryIndex index = index_of({{3, 10}, {3, 20}});
  // Nothing is recorded on 15 March, so the card moves on to 20 March. The browse message must
  // carry that shown day, not today.
  AnniversaryCardInputs inputs{&index, &tree, {2026, 3, 15}, false, true};
  tk::testing::Simulator sim([&] { return home_anniversaries_card(inputs); }, {400, 900});
  ASSERT_TRUE(sim.click("Browse other days →"));
  EXPECT_EQ(app_messages(sim), (std::vector<Message>{m::ShowAnniversariesOn{3, 20}}));
  ASSERT_TRUE(sim.click("1900 · Jan Kowalski — anniversary 126"));
  // Expects the new message alone, so the test relies on the earlier browse message having been
  // handed over already.
  EXPECT_EQ(app_messages(sim), std::vector<Message>{m::GoToDetail{"@I1@"}});
}

}  // namespace
}  // namespace corvane::ui
