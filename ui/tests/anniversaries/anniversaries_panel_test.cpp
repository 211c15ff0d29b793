// The "On this day" panel, drawn and clicked through the toolkit's
// Simulator: the month grid with and without a custom calendar, the day's
// feasts and anniversaries, and the movable feasts of a typed year.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <filesystem>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "gui/app/app.hpp"
#include "gui/app/today.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/panels/anniversaries/anniversaries_panel.hpp"
#include "support/driver.hpp"
#include "support/simulated_messages.hpp"
#include "tk/testing.hpp"

namespace corvane::ui::anniversaries_panel_test {

using testing::app_messages;
using testing::has;
using testing::texts_of;

// Installs a custom calendar for one test and removes it after.
struct ScopedAnnivCalendar {
  // The calendar is shared state outside the fixture, so what is installed here is seen by all
  // code that reads the custom calendar until the scope ends.
  explicit ScopedAnnivCalendar(CustomCalendar calendar) { set_custom_calendar(std::move(calendar)); }
  // Clears the calendar instead of putting back an earlier one, so these scopes are used one after
  // another in blocks of their own and not nested.
  ~ScopedAnnivCalendar() { set_custom_calendar(std::nullopt); }
};

// Months are named from 1, so anniv_months(10) ends with "Moon10", and all get the same length; a
// test that needs an odd month changes it afterwards.
CustomCalendar anniv_months(int count, std::uint16_t days = 30) {
  CustomCalendar c;
  for (int i = 1; i <= count; ++i) c.month.push_back({"Moon" + std::to_string(i), days});
  return c;
}

// The inputs point at the fixture's own tree and index, both empty unless a test fills them.
// Messages are only collected, never applied: a click on a day or an arrow leaves `in` as it was,
// and the test sets the next month or day itself.
struct AnniversariesPanelView : ::testing::Test {
  FamilyTree tree;
  AnniversaryCalendar index;
  AnniversariesPanelInputs in;
  AnniversariesPanelView() {
    in.tree = &tree;
    in.index = &index;
    in.month = 1;
    in.day = 6;
    in.current_year = 2026;
  }
  // The lambda reads `in` when the view is built, so a change to `in` needs a rebuild before it
  // can be seen or clicked.
  tk::testing::Simulator sim{[this] { return anniversaries_panel(in); }, {360, 3000}};
  std::vector<std::string> texts() {
    sim.rebuild();
    return texts_of(sim);
  }
  // The day buttons: the texts that are whole numbers 1 to 31.
  int day_buttons() {
    // Counts texts of one or two digits without checking their range, so the result is the number
    // of days only while the panel draws no other number that short.
    int n = 0;
    for (const std::string& t : texts())
      if (!t.empty() && t.size() <= 2 && std::ranges::all_of(t, [](char c) { return c >= '0' && c <= '9'; })) ++n;
    return n;
  }
  // Gives the month asked for by a click on an arrow. No value means that the glyph could not be
  // clicked, or that the click sent anything other than exactly one month message.
  std::optional<std::uint8_t> month_sent(const char* glyph) {
    sim.rebuild();
    if (!sim.click(glyph)) return std::nullopt;
    auto sent = app_messages(sim);
    if (sent.size() != 1 || !sent[0].get_if<m::AnnivSetMonth>()) return std::nullopt;
    return sent[0].get_if<m::AnnivSetMonth>()->v0;
  }
};

// Blanks around the number and a single sign are accepted, but the whole text must be the number.
// The largest 32-bit value, 2147483647, still reads, while 99999999999 is refused and not clamped.
TEST(FeastYear, ReadsSignedDecimalYearsOnly) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"1782", 1782}, {" 1782 ", 1782}, {"+1782", 1782}, {"-44", -44},         {"1782a", std::nullopt},
      {"", std::nullopt}, {"-", std::nullopt}, {"12.5", std::nullopt}, {"+-1", std::nullopt},
      {"99999999999", std::nullopt}, {"2147483647", 2147483647}};
  for (const auto& [text, year] : cases) EXPECT_EQ(feast_year_of(text), year) << text;
}

TEST_F(AnniversariesPanelView, TheGridWrapsAndCountsTheMonthsDays) {
  in.month = 12;
  // The right arrow steps forward, here from 12 to 1, and the left arrow below steps back from 1
  // to 12.
  EXPECT_EQ(month_sent("\u203a"), std::optional<std::uint8_t>(1));
  in.month = 1;
  EXPECT_EQ(month_sent("\u2039"), std::optional<std::uint8_t>(12));
  in.month = 2;
  // The grid belongs to no particular year: February has 29 buttons although current_year is 2026,
  // which is not a leap year.
  EXPECT_EQ(day_buttons(), 29);
  in.month = 4;
  EXPECT_EQ(day_buttons(), 30);
  {
    ScopedAnnivCalendar ten(anniv_months(10));
    in.month = 10;
    // The wrap follows the calendar's own month count: with ten months, the step after 10 is 1.
    EXPECT_EQ(month_sent("\u203a"), std::optional<std::uint8_t>(1));
    EXPECT_TRUE(has(texts(), "Moon10"));
  }
  {
    ScopedAnnivCalendar fifteen(anniv_months(15));
    in.month = 12;
    // Only the first twelve months can be reached, so the step after 12 is 1 even though the
    // calendar has fifteen.
    EXPECT_EQ(month_sent("\u203a"), std::optional<std::uint8_t>(1));
    in.month = 14;  // past the reachable months: month 12 is shown
    EXPECT_TRUE(has(texts(), "Moon12"));
  }
  {
    CustomCalendar odd = anniv_months(2, 40);
    // Index 1 is the second month. The grid holds lengths between 1 and 31: the 40 days of month 1
    // give 31 buttons, and the 0 days of month 2 give one.
    odd.month[1].days = 0;
    ScopedAnnivCalendar lengths(odd);
    in.month = 1;
    EXPECT_EQ(day_buttons(), 31);
    in.month = 2;
    EXPECT_EQ(day_buttons(), 1);
  }
}

TEST_F(AnniversariesPanelView, AFeastDayIsEnabledAndAnEmptyDayIsNot) {
  in.month = 1, in.day = 6;
  auto shown = texts();
  EXPECT_TRUE(has(shown, "\u2605 Epiphany"));
  EXPECT_FALSE(has(shown, "Nothing recorded on this day."));
  // Another day is selected first, so that the click on 6 asks for a change of day.
  in.day = 1;
  sim.rebuild();
  ASSERT_TRUE(sim.click("6"));
  auto sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get_if<m::AnnivSetDay>()->v0, 6);
  // With the feasts off and the index empty, nothing is left on 6 January, so the same day that
  // was clickable above must now be disabled.
  in.church_feasts = false;
  in.day = 6;
  EXPECT_TRUE(has(texts(), "Nothing recorded on this day."));
  in.day = 1;
  sim.rebuild();
  ASSERT_TRUE(sim.click("6"));
  // The click still finds the drawn number, so a disabled day shows itself only by sending no
  // message.
  EXPECT_TRUE(app_messages(sim).empty());
}

TEST_F(AnniversariesPanelView, TheDaysEntriesComeByKindAndLeap29FebruaryIsReachable) {
  // Both tables are indexed from 1 by month and day. They are separate, so the test fills the mark
  // for the day as well as its entries.
  index.marked_days[2][29] = true;
  // Entered as marriage, death, birth, the reverse of the order expected below, so a panel that
  // kept the order of entry would fail.
  index.by_day[AnniversaryDay{2, 29}] = {AnniversaryEntry{"@I2@", "@I3@", 1800, AnniversaryKind::Marriage},
                                         AnniversaryEntry{"@I1@", std::nullopt, 1790, AnniversaryKind::Death},
                                         AnniversaryEntry{"@I4@", std::nullopt, 1770, AnniversaryKind::Birth}};
  in.month = 2, in.day = 1;
  sim.rebuild();
  ASSERT_TRUE(sim.click("29"));
  auto sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get_if<m::AnnivSetDay>()->v0, 29);
  in.day = 29;
  std::vector<std::string> groups;
  for (const std::string& t : texts())
    if (t == "Births" || t == "Deaths" || t == "Weddings") groups.push_back(t);
  // Comparing the whole list also catches a heading that is missing or drawn twice.
  EXPECT_EQ(groups, (std::vector<std::string>{"Births", "Deaths", "Weddings"}));
}

TEST_F(AnniversariesPanelView, MovableFeastsFollowTheTypedYearsCalendar) {
  struct Case {
    const char* year;
    const char* easter;  // none: no list
  };
  // 1582 and 1583 lie on either side of the change of calendar: Easter of 1582 is given by the
  // Julian reckoning and that of 1583 by the Gregorian. The last two years cannot be read and give
  // no list.
  const Case cases[] = {{"1582", "Easter Sunday \u2014 15 April"}, {"1583", "Easter Sunday \u2014 10 April"},
                        {" 1782 ", "Easter Sunday \u2014 31 March"}, {"+1782", "Easter Sunday \u2014 31 March"},
                        {"1782a", nullptr}, {"", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    in.feast_year_text = c.year;
    const auto shown = texts();
    // The heading stays even for a year that cannot be read; only the list under it goes away.
    EXPECT_TRUE(has(shown, "Movable feasts of the year"));
    bool any = false;
    for (const std::string& t : shown) any = any || t.starts_with("Easter Sunday \u2014");
    if (c.easter) {
      EXPECT_TRUE(has(shown, c.easter));
    } else {
      EXPECT_FALSE(any);
    }
  }
  // The year text is still the empty one of the last case, for which the heading was shown, so its
  // absence here comes from the invented world alone.
  in.invented_world = true;
  EXPECT_FALSE(has(texts(), "Movable feasts of the year"));
}

}  // namespace corvane::ui::anniversaries_panel_test

namespace corvane::ui::anniversaries_open_test {

// Opening a vault puts the panel on today's local day and this year's feasts.
TEST(AnniversariesOnOpen, StartAtTodayAndThisYear) {
  // The callback prepares the scratch home, with a copy of the example vault and settings that
  // name it, before start() opens it.
  testing::Driver d{[](testing::ScratchHome& home) {
    const std::filesystem::path vault = home.root() / "Example";
    std::filesystem::copy(corvane::testing::source_dir() / "examples" / "vault", vault,
                          std::filesystem::copy_options::recursive);
    home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
                                    vault.string()));
  }};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  // Today is read from the app's own clock, so the expected date and the panel's come from the
  // same source.
  const CivilDate today = local_today(*d.app().clock);
  const AnniversariesState& state = d.app().workspace()->anniversaries;
  EXPECT_EQ(state.month, today.month);
  EXPECT_EQ(state.day, today.day);
  EXPECT_EQ(state.feast_year_text, std::to_string(today.year));
}

}  // namespace corvane::ui::anniversaries_open_test
