// The custom-calendar editor's handler on a copy of the example vault: the
// rows as typed, the checks of a save in their order, calendar.toml as
// written, a file on disk that is not the calendar in force kept aside, and
// a write that fails, which keeps everything as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "gui/handlers/calendar.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Sends calendar edits through the driver and compares three places a save can reach: the editor's
// rows and message, the calendar in force and calendar.toml in the vault copy. An edit is wrapped
// by cal_msg and sent by the fixture, and save_months runs a whole save from a fresh editor. The
// calendar in force is set through free functions and outlives a fixture, so it is cleared before
// and after each test. Within one test the state carries over from save to save, and several
// checks build on that.
template <class Edit>
Message cal_msg(Edit edit) {
  // The edit sits behind a shared pointer to const, so copies of the message share one edit that
  // nobody can change.
  return m::CalendarEdit{std::make_shared<const CalendarEditMsg>(CalendarEditMsg{std::move(edit)})};
}

struct CalendarEditor : ::testing::Test {
  fs::path vault;
  // The callback assigns vault, so vault has to be declared before d: members are constructed in
  // the order of their declaration.
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Example";
    // The saves write into this copy and leave the example in the source tree as it is.
    fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
        vault.string()));
  }};

  void SetUp() override {
    set_custom_calendar(std::nullopt);
    d.start();
    // A fatal failure here keeps the test body from running, so ws() does not dereference a
    // missing workspace.
    ASSERT_TRUE(d.app().vault_open());
  }
  void TearDown() override { set_custom_calendar(std::nullopt); }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  CalendarEditorState& editor() { return ws().calendar_editor; }
  template <class Edit>
  void send(Edit edit) {
    d.send(cal_msg(std::move(edit)));
  }
  // A fresh editor holding `months` (name, days), then Save.
  std::optional<std::string> save_months(std::vector<MonthRow> months) {
    // Replacing the whole state also clears the eras, named days and message of the case before.
    editor() = CalendarEditorState{};
    editor().months = std::move(months);
    send(cal_edit::Save{});
    return editor().message;
  }
};

TEST_F(CalendarEditor, NumbersAreReadAsTypedOrRefused) {
  const std::string invalid = lookup_text("cal.invalid");
  struct Case {
    const char* days;
    bool ok;
  };
  // Surrounding blanks, a plus sign and leading zeros are read; a sign alone, a minus or a
  // separator is not. The upper bound is that of 16 unsigned bits: 65535 passes and 65536 is
  // refused.
  const Case cases[] = {{"30", true},   {" 30 ", true},  {"+30", true},   {"030", true},   {"65535", true},
                        {"", false},    {"3 0", false},  {"30.0", false}, {"1,000", false}, {"-30", false},
                        {"65536", false}, {"+", false},  {"30a", false}};
  for (const Case& c : cases) {
    const auto message = save_months({{"Frost", c.days}});
    EXPECT_EQ(message.has_value(), !c.ok) << '"' << c.days << '"';
    if (!c.ok) {
      EXPECT_EQ(message, invalid) << '"' << c.days << '"';
    }
  }
  struct EraCase {
    const char* start;
    std::optional<std::int32_t> read;
  };
  // An era may start below zero, unlike a month's length. The bound is that of a signed 32-bit
  // number, so 2147483647 passes and one more is refused.
  for (const EraCase& c : {EraCase{"-44", -44}, EraCase{"2147483647", 2147483647}, EraCase{"2147483648", std::nullopt},
                           EraCase{" +7 ", 7}}) {
    editor() = CalendarEditorState{};
    editor().eras = {{"Age", c.start}};
    send(cal_edit::Save{});
    if (c.read) {
      EXPECT_FALSE(editor().message) << c.start;
      ASSERT_TRUE(current_custom_calendar());
      EXPECT_EQ(current_custom_calendar()->era.at(0).start, *c.read);
    } else {
      EXPECT_EQ(editor().message, invalid) << c.start;
    }
  }
  editor() = CalendarEditorState{};
  // The month is valid, so the refusal can only come from the named day.
  editor().months = {{"Frost", "30"}};
  editor().named_days = {{"Feast", 1, "256"}};
  send(cal_edit::Save{});
  EXPECT_EQ(editor().message, invalid) << "a day past 255";
}

TEST_F(CalendarEditor, ChecksRunNumbersThenNamesThenLengthsThenTheValidator) {
  // The blank name stands in the months and the bad number in the eras, yet the number is
  // reported: all rows are read as numbers first.
  editor().months = {{"  ", "30"}};
  editor().eras = {{"Age", "x"}};
  send(cal_edit::Save{});
  EXPECT_EQ(editor().message, lookup_text("cal.invalid")) << "every number before any name";

  editor() = CalendarEditorState{};
  // Zero is a readable number, so this passes the first check; the blank era name is then reported
  // ahead of the month's zero length.
  editor().months = {{"Frost", "0"}};
  editor().eras = {{" ", "1"}};
  send(cal_edit::Save{});
  EXPECT_EQ(editor().message, lookup_text("cal.blank_name"));

  EXPECT_EQ(save_months({{"Frost", "0"}}), lookup_text("cal.zero_days"));

  editor() = CalendarEditorState{};
  editor().months = {{"Frost", "30"}};
  editor().named_days = {{"Feast", 1, "0"}};
  // The rows were assigned directly, not through edit messages, so the flag is set by hand to see
  // that the failed save keeps it.
  editor().dirty = true;
  send(cal_edit::Save{});
  ASSERT_TRUE(editor().message);
  // Just the first ten bytes are compared, since the rest holds the validator's own detail.
  EXPECT_TRUE(editor().message->starts_with(calendar_invalid_detail("").substr(0, 10))) << *editor().message;
  EXPECT_TRUE(editor().dirty) << "a failed save leaves it dirty";
  EXPECT_FALSE(fs::exists(vault / "calendar.toml")) << "nothing written";

  editor() = CalendarEditorState{};
  send(cal_edit::AddDay{});
  send(cal_edit::Save{});
  ASSERT_TRUE(editor().message) << "named days need months";
  EXPECT_FALSE(current_custom_calendar());
}

TEST_F(CalendarEditor, RemovingAMonthTakesItsDaysAndRenumbersLaterOnes) {
  editor().months = {{"A", "30"}, {"B", "30"}, {"C", "30"}};
  editor().named_days = {{"on A", 1, "1"}, {"on B", 2, "1"}, {"on C", 3, "1"}};
  // The message counts from 0 and a day's month from 1, so index 1 is month 2. Its day goes, the
  // day in month 3 moves to month 2 and the one in month 1 stays.
  send(cal_edit::RemoveMonth{1});
  EXPECT_EQ(editor().months, (std::vector<MonthRow>{{"A", "30"}, {"C", "30"}}));
  EXPECT_EQ(editor().named_days, (std::vector<NamedDayRow>{{"on A", 1, "1"}, {"on C", 2, "1"}}));
  EXPECT_TRUE(editor().dirty);

  // Cleared so that a change by the next three messages would show. Two months are left, so index
  // 2 is the first past the end.
  editor().dirty = false;
  send(cal_edit::MonthName{5, "nowhere"});
  send(cal_edit::RemoveMonth{2});
  send(cal_edit::DayDay{9, "3"});
  EXPECT_FALSE(editor().dirty) << "rows past the end change nothing";
  EXPECT_EQ(editor().months.size(), 2u);
}

TEST_F(CalendarEditor, AnEmptyEditorSavesThreeEmptyListsAndCreateThenSaveTwelveMonths) {
  send(cal_edit::Save{});
  EXPECT_EQ(slurp(vault / "calendar.toml"), "month = []\nera = []\nday = []\n");
  ASSERT_TRUE(current_custom_calendar()) << "an empty calendar, not none";
  EXPECT_TRUE(current_custom_calendar()->month.empty());
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("cal.saved"));

  send(cal_edit::Create{});
  EXPECT_TRUE(editor().dirty);
  ASSERT_EQ(editor().months.size(), 12u);
  send(cal_edit::Save{});
  EXPECT_FALSE(editor().dirty);
  // The empty lists come first here: in TOML a plain key after a [[month]] header would belong to
  // that month.
  std::string expected = "era = []\nday = []\n";
  for (int n = 1; n <= 12; ++n)
    expected += fmt::format("\n[[month]]\nname = \"{}\"\ndays = 30\n", lookup_text(fmt::format("cal.m{}", n)));
  EXPECT_EQ(slurp(vault / "calendar.toml"), expected);
  ASSERT_TRUE(current_custom_calendar());
  EXPECT_EQ(current_custom_calendar()->month.size(), 12u);
}

TEST_F(CalendarEditor, AnyNameReadsBackExactly) {
  // Quotes, backslashes, tabs and line breaks need escaping in TOML, and the outer blanks show
  // that a name is stored untrimmed.
  const std::string names[] = {" spaced ", "quote \" here", "back\\slash", "tab\there", "line\nbreak", "star \U0001F31F",
                               "Żniwień"};
  editor().months.clear();
  for (const std::string& name : names) editor().months.push_back({name, "10"});
  editor().named_days = {{"nul-free \u00e9", 1, "2"}};
  send(cal_edit::Save{});
  // The message is dereferenced only when the assertion fails, and then it is set.
  ASSERT_FALSE(editor().message) << *editor().message;
  auto back = parse_calendar_toml(slurp(vault / "calendar.toml"));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->month.size(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(back->month[i].name, names[i]);
  EXPECT_EQ(back->day.at(0).name, "nul-free \u00e9");
}

TEST_F(CalendarEditor, AFileThatIsNotTheCalendarInForceIsKeptAsBadBeforeTheSave) {
  // The closing quote after Frost is missing, so the text does not parse as TOML.
  const std::string typo = "[[month]]\nname = \"Frost\ndays = 30\n";
  spit(vault / "calendar.toml", typo);
  // Occupies the first name for a kept copy, so the next one has to take the suffix .1.
  spit(vault / "calendar.toml.bad", "an older copy");
  send(cal_edit::Create{});
  send(cal_edit::Save{});
  EXPECT_EQ(slurp(vault / "calendar.toml.bad"), "an older copy") << "never replaced";
  EXPECT_EQ(slurp(vault / "calendar.toml.bad.1"), typo) << "the hand-written file is kept";
  EXPECT_NE(testing::status_text(d.app()).find("calendar.toml.bad.1"), std::string::npos) << testing::status_text(d.app());

  // The file the calendar in force came from is simply replaced.
  send(cal_edit::MonthName{0, "First"});
  send(cal_edit::Save{});
  EXPECT_FALSE(fs::exists(vault / "calendar.toml.bad.2"));
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("cal.saved"));
}

TEST_F(CalendarEditor, AWriteThatFailsKeepsTheOldFileTheOldCalendarAndTheEdits) {
  // The first save succeeds and leaves a one-month file and calendar to compare with after the
  // failure.
  send(cal_edit::AddMonth{});
  send(cal_edit::MonthName{0, "Frost"});
  send(cal_edit::Save{});
  ASSERT_TRUE(current_custom_calendar());
  const std::string before = slurp(vault / "calendar.toml");
  send(cal_edit::AddMonth{});
  send(cal_edit::MonthName{1, "Thaw"});
  // A folder where the temporary file would go cannot take it; so does a
  // read-only vault for anyone but the superuser.
  const fs::path blocker = vault / "calendar.toml.blocked";
  // Without write permission on the folder no entry in it can be created or renamed. The superuser
  // is not bound by these bits and needs the other branch.
  if (geteuid() != 0) {
    fs::permissions(vault, fs::perms::owner_read | fs::perms::owner_exec);
  } else {
    // A directory takes the name calendar.toml, and a file cannot replace a directory.
    fs::rename(vault / "calendar.toml", blocker);
    fs::create_directory(vault / "calendar.toml");
  }
  send(cal_edit::Save{});
  // Undone before the first assertion, so a failing check does not leave the vault locked, and the
  // old file can be read again below.
  if (geteuid() != 0) {
    fs::permissions(vault, fs::perms::owner_all);
  } else {
    fs::remove(vault / "calendar.toml");
    fs::rename(blocker, vault / "calendar.toml");
  }
  ASSERT_TRUE(editor().message);
  // With an empty reason this is the fixed start of the message; the real one must be longer.
  const std::string failed = lookup_text_with_args("cal.write_failed", {{"err", ""}});
  EXPECT_TRUE(editor().message->starts_with(failed)) << *editor().message;
  EXPECT_GT(editor().message->size(), failed.size()) << "the system's reason";
  EXPECT_TRUE(editor().dirty);
  EXPECT_EQ(slurp(vault / "calendar.toml"), before);
  EXPECT_EQ(current_custom_calendar()->month.size(), 1u) << "the old calendar stays in force";
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("cal.saved")) << "failures stay in the editor";
}

TEST_F(CalendarEditor, OpeningACleanEditorReloadsAndADirtyOneKeepsItsEdits) {
  // Put in force behind the editor's back, so the rows can only come from the reload on opening.
  set_custom_calendar(CustomCalendar{{{"Frost", 20}}, {{"Age", -3}}, {{"Feast", 1, 2}}});
  send(cal_edit::ToggleSection{});
  EXPECT_TRUE(editor().open);
  EXPECT_EQ(editor().months, (std::vector<MonthRow>{{"Frost", "20"}}));
  EXPECT_EQ(editor().eras, (std::vector<EraRow>{{"Age", "-3"}}));
  EXPECT_EQ(editor().named_days, (std::vector<NamedDayRow>{{"Feast", 1, "2"}}));
  send(cal_edit::MonthDays{0, " 21"});
  // The first toggle closes the section and the second opens it again.
  send(cal_edit::ToggleSection{});
  send(cal_edit::ToggleSection{});
  EXPECT_EQ(editor().months.at(0).days, " 21") << "dirty: kept";
  send(cal_edit::Revert{});
  EXPECT_EQ(editor().months.at(0).days, "20");
  EXPECT_FALSE(editor().dirty);
}

TEST_F(CalendarEditor, TheAnniversaryDayIsLimitedToTheSavedCalendar) {
  ws().anniversaries.month = 12;
  ws().anniversaries.day = 31;
  editor().months.clear();
  // Nine months of 40 days and a tenth of 25. Month 12 drops to 10, and day 31 is then held to
  // that month's 25; any earlier month would have let it stand.
  for (int i = 0; i < 10; ++i) editor().months.push_back({fmt::format("M{}", i + 1), i == 9 ? "25" : "40"});
  send(cal_edit::Save{});
  EXPECT_EQ(ws().anniversaries.month, 10);
  EXPECT_EQ(ws().anniversaries.day, 25);
}

TEST(CalendarEditorClosed, WithoutAVaultEveryEditDoesNothing) {
  testing::Driver d;
  d.start();
  ASSERT_FALSE(d.app().vault_open());
  d.send(cal_msg(cal_edit::Create{}));
  d.send(cal_msg(cal_edit::Save{}));
  EXPECT_FALSE(current_custom_calendar());
}

}  // namespace
}  // namespace corvane::ui
