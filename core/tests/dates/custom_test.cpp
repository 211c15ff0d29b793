// The vault calendar: reading calendar.toml, its checks and warnings, the
// process-wide calendar, and dates written in it.
#include <filesystem>
#include <fstream>
#include <atomic>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dates/custom.hpp"
#include "dates/imprecise_date.hpp"
#include "dates/stored_form.hpp"
#include "dates_test_support.hpp"
#include "logging.hpp"

namespace corvane::custom_test {
namespace {

namespace fs = std::filesystem;

// A vault folder of its own for one test, removed again at the end of the scope. A vault that
// never calls write stands for one without a calendar file.
class TempVault {
 public:
  TempVault() {
    // Together with the process id, the counter keeps folders apart when one test makes several
    // vaults or test processes run side by side.
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("corvane-calendar-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~TempVault() {
    // The error code overload does not throw on a failed removal, which matters in a destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void write(std::string_view text) const {
    // Binary mode writes the bytes unchanged.
    std::ofstream out(dir_ / "calendar.toml", std::ios::binary);
    out << text;
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// A parse failure is recorded, and an empty calendar is returned so that the caller can go on
// without reading a missing value.
CustomCalendar fixture_calendar() {
  auto cal = parse_calendar_toml(testing_support::read_fixture(testing_support::calendar_fixture_dir() / "calendar.toml"));
  EXPECT_TRUE(cal.has_value());
  return cal.value_or(CustomCalendar{});
}

// The calendar is shared by the whole process, so each test ends by removing it; otherwise a later
// test would read its dates with months left over from this one.
class CustomCalendarTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::install_fixture_date_words(); }
  void TearDown() override { set_custom_calendar(std::nullopt); }
};

TEST_F(CustomCalendarTest, ReadsTheFixtureWithDefaultsAndIgnoresUnknownKeys) {
  const CustomCalendar cal = fixture_calendar();
  ASSERT_EQ(cal.month.size(), 2u);
  EXPECT_EQ(cal.month[0], (CustomCalendar::Month{"Thaw", 30}));
  // The default of 30 days applies when the key is absent.
  EXPECT_EQ(cal.month[1], (CustomCalendar::Month{"Frost", 30}));  // no days key
  ASSERT_EQ(cal.era.size(), 1u);
  EXPECT_EQ(cal.era[0], (CustomCalendar::Era{"AE", 1000}));
  ASSERT_EQ(cal.day.size(), 2u);
  EXPECT_EQ(cal.day[1], (CustomCalendar::NamedDay{"Feast of Lights", 1, 3}));
  EXPECT_EQ(validate_custom_calendar(cal), std::nullopt);
}

// Tables may be written as plain arrays, with the elements taken in field order: ["Thaw", 10] is a
// name and its days, and ["Frost"] leaves the days at 30.
TEST_F(CustomCalendarTest, InlineArraysAndPositionalElements) {
  auto cal = parse_calendar_toml(R"(month = [["Thaw", 10], ["Frost"]]
era = [{ name = "AE", start = -5 }]
day = [["Lights", 1, 10]]
)");
  ASSERT_TRUE(cal.has_value()) << cal.error().message;
  ASSERT_EQ(cal->month.size(), 2u);
  ASSERT_EQ(cal->era.size(), 1u);
  ASSERT_EQ(cal->day.size(), 1u);
  EXPECT_EQ(cal->month[0], (CustomCalendar::Month{"Thaw", 10}));
  EXPECT_EQ(cal->month[1], (CustomCalendar::Month{"Frost", 30}));
  EXPECT_EQ(cal->era[0].start, -5);
  EXPECT_EQ(cal->day[0], (CustomCalendar::NamedDay{"Lights", 1, 10}));
  EXPECT_TRUE(parse_calendar_toml("").has_value());
  const auto eras_only = parse_calendar_toml("[[era]]\nname = \"AE\"\nstart = 1000\n");
  ASSERT_TRUE(eras_only.has_value());
  // A calendar with eras only is valid; it is named days that need months.
  EXPECT_EQ(validate_custom_calendar(*eras_only), std::nullopt);
}

TEST_F(CustomCalendarTest, WrongTypesRangesAndShapesAreErrors) {
  // Numbers outside the range of their field, such as 70000 days or day 300, already fail while
  // reading. Day 31 of a 30-day month reads well and is stopped later by validate_custom_calendar.
  const char* bad[] = {
      "[month]\nname = \"Thaw\"\n",                              // a table, not an array
      "[[month]]\nname = \"Thaw\"\ndays = \"30\"\n",             // a string of digits
      "[[month]]\nname = \"Thaw\"\ndays = 30.5\n",               // a float
      "[[month]]\nname = \"Thaw\"\ndays = 70000\n",              // out of range
      "[[month]]\ndays = 30\n",                                  // name missing
      "[[month]]\nname = \"A\"\n[[day]]\nname = \"x\"\nmonth = 1\nday = 300\n",
      "[[era]]\nname = \"AE\"\n",                                // start missing
      "[[era]]\nname = \"AE\"\nstart = 3000000000\n",
      "[[day]]\nname = \"x\"\nmonth = true\nday = 1\n",
      "month = 5\n",
      "month = [5]\n",
      "month = [\n",                                             // not TOML
  };
  for (const char* text : bad) {
    const auto cal = parse_calendar_toml(text);
    EXPECT_FALSE(cal.has_value()) << text;
    if (!cal) {
      EXPECT_FALSE(cal.error().message.empty());
    }
  }
}

TEST_F(CustomCalendarTest, ChecksReportTheFirstProblem) {
  using C = CustomCalendar;
  struct Case {
    C calendar;
    const char* message;
  };
  // The first case has two faults, a month of 0 days and a blank day name. The name is reported,
  // so names are checked before lengths. Names made of spaces or a tab count as empty, yet "
  // Lights" is quoted with its space kept.
  const Case cases[] = {
      {C{{{"Thaw", 0}}, {}, {{"   ", 1, 1}}}, "calendar.toml: empty month/era/day name"},
      {C{{}, {{"\t", 5}}, {}}, "calendar.toml: empty month/era/day name"},
      {C{{}, {}, {{"Lights", 1, 1}}}, "calendar.toml: named days need months"},
      {C{{{"Thaw", 30}, {"Frost", 0}}, {}, {}}, "calendar.toml: month \"Frost\" has 0 days"},
      {C{{{"Thaw", 30}, {"Frost", 30}}, {}, {{"Lights", 0, 1}}}, "calendar.toml: \"Lights\" names month 0 of 2"},
      {C{{{"Thaw", 30}, {"Frost", 30}}, {}, {{"Lights", 3, 1}}}, "calendar.toml: \"Lights\" names month 3 of 2"},
      {C{{{"Thaw", 30}}, {}, {{" Lights", 1, 31}}},
       "calendar.toml: \" Lights\" falls on day 31 but Thaw has 30 days"},
      {C{{{"Thaw", 30}}, {}, {{"Lights", 1, 0}}}, "calendar.toml: \"Lights\" falls on day 0 but Thaw has 30 days"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validate_custom_calendar(c.calendar), std::optional<std::string>(c.message));
  }
}

TEST_F(CustomCalendarTest, LoadingWarnsAndDropsTheCalendarBefore) {
  struct Case {
    const char* file;
    // For files that fail while being read, only the name of the key is expected, because the rest
    // of that message comes from the parser.
    const char* warning;  // the part after "calendar.toml ignored: "
  };
  const Case cases[] = {
      {"[[month]]\nname = \"Thaw\"\ndays = 0\n", "calendar.toml: month \"Thaw\" has 0 days"},
      {"[[day]]\nname = \"Lights\"\nmonth = 1\nday = 1\n", "calendar.toml: named days need months"},
      {"[[month]]\nname = \"Thaw\"\n[[day]]\nname = \"Lights\"\nmonth = 1\nday = 31\n",
       "calendar.toml: \"Lights\" falls on day 31 but Thaw has 30 days"},
      {"[[month]]\nname = \"  \"\n", "calendar.toml: empty month/era/day name"},
      {"[month]\nname = \"Thaw\"\n", "month"},
      {"[[month]]\nname = \"Thaw\"\ndays = 30.5\n", "days"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempVault vault;
    vault.write(c.file);
    // A calendar is installed first, so the null check below proves that a refused file removes
    // the earlier one and does not just fail to add its own.
    set_custom_calendar(fixture_calendar());
    log::Capture capture;
    load_custom_calendar(vault.dir());
    EXPECT_EQ(current_custom_calendar(), nullptr);
    const auto records = capture.records();
    // Stops here if the count is wrong, because the lines below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, log::Level::Warn);
    EXPECT_EQ(records[0].target, "corvane_core::calendar::custom");
    EXPECT_TRUE(records[0].message.starts_with("calendar.toml ignored: ")) << records[0].message;
    EXPECT_NE(records[0].message.find(c.warning), std::string::npos) << records[0].message;
    // Messages of the calendar's own checks are compared in full; parser messages were only
    // searched above.
    if (std::string_view(c.warning).starts_with("calendar.toml: ")) {
      EXPECT_EQ(records[0].message, std::string("calendar.toml ignored: ") + c.warning);
    }
  }
}

TEST_F(CustomCalendarTest, TheRefusedFixtureLogsItsWarningText) {
  set_custom_calendar(fixture_calendar());
  log::Capture capture;
  load_custom_calendar(testing_support::calendar_fixture_dir() / "day_past_month_end");
  EXPECT_EQ(current_custom_calendar(), nullptr);
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message,
            "calendar.toml ignored: calendar.toml: \"Long Night\" falls on day 31 but Frost has 28 days");
}

TEST_F(CustomCalendarTest, LoadingAValidFileInstallsItAndAMissingOneRemovesIt) {
  TempVault vault;
  vault.write(testing_support::read_fixture(testing_support::calendar_fixture_dir() / "calendar.toml"));
  {
    log::Capture capture;
    load_custom_calendar(vault.dir());
    EXPECT_EQ(capture.records().size(), 0u);
  }
  // Held across the next load on purpose, to be read after the calendar has been replaced.
  auto cal = current_custom_calendar();
  ASSERT_NE(cal, nullptr);
  EXPECT_EQ(*cal, fixture_calendar());
  EXPECT_TRUE(is_special_calendar_date("12 Thaw AE 3"));

  TempVault empty;
  log::Capture capture;
  load_custom_calendar(empty.dir());
  EXPECT_EQ(current_custom_calendar(), nullptr);
  // A vault without a calendar file is normal and must not log a warning.
  EXPECT_EQ(capture.records().size(), 0u);
  EXPECT_FALSE(is_special_calendar_date("12 Thaw AE 3"));
  // A reader that kept its handle still has a usable calendar.
  ASSERT_FALSE(cal->month.empty());
  EXPECT_EQ(cal->month[0].name, "Thaw");
}

TEST_F(CustomCalendarTest, AFileThatIsNotUtf8IsIgnoredSilently) {
  TempVault vault;
  // The byte ff cannot occur in UTF-8. Unlike a file with wrong contents, this one gives no
  // warning, yet the calendar installed before is dropped all the same.
  vault.write("[[month]]\nname = \"Th\xff\"\n");
  set_custom_calendar(fixture_calendar());
  log::Capture capture;
  load_custom_calendar(vault.dir());
  EXPECT_EQ(current_custom_calendar(), nullptr);
  EXPECT_EQ(capture.records().size(), 0u);
}

// Readers must see a whole calendar or none while the writer swaps it. The test is most telling
// under a thread checker, since a race need not show as a wrong month count.
TEST_F(CustomCalendarTest, ReadersAndAWriterOnSeveralThreads) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        // The handle is taken once and tested, then used; a second call could return null after
        // the writer has cleared the calendar.
        if (auto cal = current_custom_calendar()) {
          ASSERT_EQ(cal->month.size(), 2u);
        }
        (void)is_special_calendar_date("Lights 1203");
      }
    });
  }
  // Odd rounds install the fixture and even rounds clear it, so readers meet both changes.
  for (int i = 0; i < 200; ++i) set_custom_calendar(i % 2 ? std::optional<CustomCalendar>(fixture_calendar()) : std::nullopt);
  stop = true;
  // The threads refer to the local stop flag, so they must be joined before it goes out of scope.
  for (auto& t : readers) t.join();
}

TEST_F(CustomCalendarTest, DatesWrittenInTheCalendar) {
  const CustomCalendar cal = fixture_calendar();
  struct Case {
    const char* text;
    std::optional<CustomDate> expected;
  };
  // A number right after the era counts from its start: "AE 3" gives 1000 + 3 = 1003. In "3 AE
  // Thaw" or "AE 5," no bare number follows, so the first number is taken as it stands. A day must
  // fit the month, so in "31 Thaw 1203" the 31 becomes the year, as does the "12." with its full
  // stop.
  const Case cases[] = {
      {"12 Thaw AE 3", CustomDate{1003, 1, 12}},
      {"Thaw 1203", CustomDate{1203, 0, 0}},
      {"Thaw", std::nullopt},
      {"1203", std::nullopt},
      {"3 AE Thaw", CustomDate{3, 0, 0}},
      {"AE -5", CustomDate{995, 0, 0}},
      {"AE +5", CustomDate{1005, 0, 0}},
      {"AE 5,", CustomDate{5, 0, 0}},
      {"31 Thaw 1203", CustomDate{31, 0, 0}},
      {"Feast of Lights 1203", CustomDate{1203, 1, 3}},
      {"THAW, 5 Frost 7", CustomDate{7, 2, 5}},
      {"12. Thaw 1203", CustomDate{12, 0, 0}},
      {"AE 12", CustomDate{1012, 0, 0}},
      {"15 thaw", std::nullopt},
      {"15 thaw -40", CustomDate{-40, 1, 15}},
      {"15 thaw x-40", CustomDate{40, 1, 15}},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_custom_date(cal, c.text), c.expected) << c.text;
  // Recognising a text asks for less than resolving it: "Thaw" has no year and resolves to nothing
  // above, but it still belongs to the calendar.
  EXPECT_TRUE(is_custom_calendar_date(cal, "Thaw"));
  EXPECT_TRUE(is_custom_calendar_date(cal, "in the year AE"));
  EXPECT_FALSE(is_custom_calendar_date(cal, "1203"));
  EXPECT_FALSE(is_custom_calendar_date(cal, ""));
  EXPECT_FALSE(is_custom_calendar_date(cal, "Thaw!"));  // other punctuation does not fold away
}

TEST_F(CustomCalendarTest, EraYearsSaturateInsteadOfOverflowing) {
  CustomCalendar cal;
  cal.era = {{"Far", 2147483000}, {"Past", -2147483000}};
  // 2147483000 + 1000 passes the largest 32-bit value, so the year stops at 2147483647; the second
  // line does the same at the lower end.
  EXPECT_EQ(resolve_custom_date(cal, "Far 1000"), (CustomDate{2147483647, 0, 0}));
  // Written as a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(resolve_custom_date(cal, "Past -1000"), (CustomDate{-2147483647 - 1, 0, 0}));
}

TEST_F(CustomCalendarTest, NamedDayMatching) {
  const CustomCalendar cal = fixture_calendar();
  const std::vector<std::string_view> words{"Lights", "of", "Lights"};
  const auto m = match_named_day(cal.day, words);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->first_word, 0u);
  EXPECT_EQ(m->word_count, 1u);
  EXPECT_EQ(m->named_day->name, "Lights");
  // "Lights" alone also fits at word 3, but the three-word name starting at word 1 is the expected
  // match.
  const std::vector<std::string_view> feast{"the", "FEAST", "of", "lights"};
  const auto f = match_named_day(cal.day, feast);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->first_word, 1u);
  EXPECT_EQ(f->word_count, 3u);
  EXPECT_EQ(custom_month_number(cal.month, "FROST."), 2);
  EXPECT_EQ(custom_era_start(cal.era, "ae,"), 1000);
  // Full stops and commas are dropped before comparing, inside a name as well as at its end.
  EXPECT_EQ(custom_era_start(cal.era, "a.e"), 1000);
}

TEST_F(CustomCalendarTest, FirstSignedNumber) {
  EXPECT_EQ(first_signed_number("c. -40"), -40);
  // A minus directly after a letter is a hyphen, not a sign.
  EXPECT_EQ(first_signed_number("x-5"), 5);
  EXPECT_EQ(first_signed_number("-7"), -7);
  // A first number that is too large ends the search; the 12 after it is not used instead.
  EXPECT_EQ(first_signed_number("99999999999 12"), std::nullopt);
  EXPECT_EQ(first_signed_number("2147483647"), 2147483647);
  EXPECT_EQ(first_signed_number("none"), std::nullopt);
}

TEST_F(CustomCalendarTest, CalendarDatesAreStoredAsTyped) {
  set_custom_calendar(fixture_calendar());
  EXPECT_EQ(normalize_date_text("  12 Thaw AE 3 "), "12 Thaw AE 3");
  // With the calendar installed even "about" stays as typed. Once it is removed, the last line
  // shows the same word turned into ABT.
  EXPECT_EQ(normalize_date_text("about 12 Thaw AE 3"), "about 12 Thaw AE 3");
  set_custom_calendar(std::nullopt);
  EXPECT_EQ(normalize_date_text("Thaw 1203"), "Thaw 1203");
  EXPECT_EQ(normalize_date_text("about Thaw 1203"), "ABT Thaw 1203");
}

}  // namespace
}  // namespace corvane::custom_test
