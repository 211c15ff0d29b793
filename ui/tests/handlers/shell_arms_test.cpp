// The shell's arms through the dispatcher on a small vault in a scratch
// home: quick find, combos, the context menu, the error details, the logs
// folder, the health panel's choices, the anniversaries date and the
// settings, with config.toml read back after each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "config/style.hpp"
#include "dates/custom.hpp"
#include "gui/handlers/shell_arms.hpp"
#include "logging.hpp"
#include "model/labels.hpp"
#include "model/snapshot.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// 25 persons named Anna, one Jan, and two persons born in one place.
void write_annas_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Lis family";
  // Twenty-five matches for "anna" are more than the twenty rows quick find shows, so the clamp at
  // the last shown row can be told from a clamp at the last match.
  for (int i = 1; i <= 25; ++i)
    spit(vault / "Persons" / fmt::format("I{}.md", i),
         fmt::format("---\ntype: person\nid: \"@I{}@\"\ngiven: Anna\nsurname: Lis{}\n---\n", i, i));
  spit(vault / "Persons" / "I26.md", "---\ntype: person\nid: \"@I26@\"\ngiven: Jan\nsurname: Nowak\n---\n");
  // The married names run against the ids: Adamska (@P2@) sorts before Zaba (@P1@), so name order
  // cannot be mistaken for id order. The maiden name Kos is what the name display test looks for.
  spit(vault / "Persons" / "P1.md",
       "---\ntype: person\nid: \"@P1@\"\ngiven: Zofia\nmarried_name: Zaba\nmaiden_name: Kos\n"
       "birthplace: '[[L1|Lipowiec]]'\n---\n");
  spit(vault / "Persons" / "P2.md",
       "---\ntype: person\nid: \"@P2@\"\ngiven: Ewa\nmarried_name: Adamska\nbirthplace: '[[L1|Lipowiec]]'\n---\n");
  spit(vault / "Places" / "L1.md", "---\ntype: place\nid: L1\nname: Lipowiec\n---\n");
  // The settings must be in place before the driver starts, because this entry is how the app
  // finds the vault.
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                  vault.string()));
}

struct ShellArms : ::testing::Test {
  testing::Driver d{write_annas_vault};
  // Starting here and not in a constructor allows ASSERT_TRUE: if the vault fails to open,
  // googletest skips the test body, which would otherwise dereference a null workspace through
  // ws().
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  // Valid while a vault is open. It is called afresh for each check, so no reference is held
  // across a message.
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // The widget operations the last message's tasks asked for.
  std::vector<tk::task::Widget> widget_ops_of(Message m) {
    // Earlier messages leave their operations in the list, so it is emptied first. What is
    // returned belongs to this one message.
    d.tasks().widget_ops.clear();
    d.send(std::move(m));
    return d.tasks().widget_ops;
  }
};

// True for exactly one operation, so an extra focus or scroll request fails the check as well. The
// value is compared exactly; left at 0, it also requires a scroll to the very top.
bool is_op(const std::vector<tk::task::Widget>& ops, tk::task::Widget::Op op, const std::string& id, float value = 0) {
  return ops.size() == 1 && ops[0].op == op && ops[0].id == id && ops[0].value == value;
}

// --- Quick find, focus, context menu ---------------------------------------

TEST_F(ShellArms, QuickFindOpensTypesAndCloses) {
  // Set by hand so that the check below shows a plain quick find dropping a comparison left from
  // before.
  d.app().compare_with = "@I3@";
  EXPECT_TRUE(is_op(widget_ops_of(m::OpenQuickFind{}), tk::task::Widget::Op::Focus, "quick_find_input"));
  // An empty string means open with nothing typed; an absent value means closed.
  EXPECT_EQ(d.app().quick_find_query, std::optional<std::string>(""));
  EXPECT_FALSE(d.app().compare_with);

  // A row left from the previous query. Typing must return to row 0, as row 7 may not exist in the
  // new result.
  d.app().quick_find_index = 7;
  EXPECT_TRUE(is_op(widget_ops_of(m::QuickFindChanged{"anna"}), tk::task::Widget::Op::ScrollTo, "quick_find_results"));
  EXPECT_EQ(d.app().quick_find_query, std::optional<std::string>("anna"));
  EXPECT_EQ(d.app().quick_find_index, 0u);
  EXPECT_TRUE(d.view().find_id("quick_find_card"));

  d.app().compare_with = "@I3@";
  d.send(m::CloseQuickFind{});
  EXPECT_FALSE(d.app().quick_find_query);
  EXPECT_FALSE(d.app().compare_with);
}

// Moves the marked row by a signed step, holds it between 0 and the last shown row, and scrolls so
// that the row is visible. The offsets fit rows 30 high less 145, never below zero: row 10 gives
// 300 - 145 = 155, row 19 gives 570 - 145 = 425, and row 4 gives 120 - 145, so 0.
TEST_F(ShellArms, QuickFindMoveClampsToTheShownRowsAndScrollsTheRowIntoView) {
  struct Case {
    const char* query;
    std::uint64_t at;
    std::int32_t step;
    std::uint64_t index;
    float offset;
  };
  // 25 persons match "anna", of which twenty are shown.
  const Case cases[] = {
      {"anna", 2, -5, 0, 0},    {"anna", 19, 1, 19, 425}, {"anna", 9, 1, 10, 155},
      {"anna", 3, 1, 4, 0},     {"zzz", 0, 1, 0, 0},      {"anna", 0, 2'000'000'000, 19, 425},
      {"nowak", 0, -1, 0, 0},
  };
  // 25 Annas, Jan, Zofia and Ewa. A file that failed to load would shift the row counts that the
  // cases rely on.
  ASSERT_EQ(ws().tree->persons.size(), 28u);
  ASSERT_EQ(ws().people_rows.size(), 28u);
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} at {} by {}", c.query, c.at, c.step));
    // The query goes first because changing it sets the index to 0; the starting row is then put
    // in by hand.
    d.send(m::QuickFindChanged{c.query});
    d.app().quick_find_index = c.at;
    // A scroll is asked for even when the row stays put or nothing matches: "zzz" gives offset 0.
    // The step of two thousand million from row 0 must end at row 19 without wrapping round.
    EXPECT_TRUE(is_op(widget_ops_of(m::QuickFindMove{c.step}), tk::task::Widget::Op::ScrollTo, "quick_find_results",
                      c.offset));
    EXPECT_EQ(d.app().quick_find_index, c.index);
  }
  // The row list itself is not cut at twenty; all 25 matches come back.
  EXPECT_EQ(quick_find_rows(ws(), "anna").size(), 25u);
  // Lis1 and Lis10 to Lis19 all begin with this text, and the person whose surname is exactly Lis1
  // must lead.
  EXPECT_EQ(quick_find_rows(ws(), "lis1").front().id, "@I1@");

  // Closed, nothing moves.
  d.send(m::CloseQuickFind{});
  // A row other than 0 shows that a move on a closed quick find neither steps nor resets the
  // index.
  d.app().quick_find_index = 3;
  EXPECT_TRUE(widget_ops_of(m::QuickFindMove{1}).empty());
  EXPECT_EQ(d.app().quick_find_index, 3u);
}

TEST_F(ShellArms, CompareWithClosesTheContextMenuAndOpensAnEmptyQuickFind) {
  // Both coordinates have exact float values, so comparing them with == is sound.
  d.send(m::OpenContextMenu{12.5f, 40.0f, "@I2@"});
  ASSERT_EQ(ws().context_menu_person, std::optional<std::string>("@I2@"));
  EXPECT_EQ(ws().context_menu_x, 12.5f);
  EXPECT_EQ(ws().context_menu_y, 40.0f);
  // Quick find is already open with text and a marked row, so CompareWith has to reset both and
  // not merely open it.
  d.send(m::QuickFindChanged{"anna"});
  d.app().quick_find_index = 4;

  EXPECT_TRUE(is_op(widget_ops_of(m::CompareWith{"@I2@"}), tk::task::Widget::Op::Focus, "quick_find_input"));
  EXPECT_FALSE(ws().context_menu_person);
  EXPECT_EQ(d.app().compare_with, std::optional<std::string>("@I2@"));
  EXPECT_EQ(d.app().quick_find_query, std::optional<std::string>(""));
  EXPECT_EQ(d.app().quick_find_index, 0u);
}

TEST_F(ShellArms, EscapeClosesQuickFindFirstThenTheContextMenu) {
  d.send(m::OpenContextMenu{3, 4, "@I2@"});
  d.send(m::OpenQuickFind{});
  // GraphClearHighlight is the message sent here for a press of Escape. With two things open it
  // must close quick find and leave the menu for the second press.
  d.send(m::GraphClearHighlight{});
  EXPECT_FALSE(d.app().quick_find_query);
  EXPECT_EQ(ws().context_menu_person, std::optional<std::string>("@I2@")) << "one step per Escape";
  d.send(m::GraphClearHighlight{});
  EXPECT_FALSE(ws().context_menu_person);
}

TEST_F(ShellArms, ContextMenuIsReplacedClosedAndClosedByAPick) {
  d.send(m::OpenContextMenu{1, 2, "@I1@"});
  // There is no close in between: a second open takes the first one's place instead of stacking on
  // it.
  d.send(m::OpenContextMenu{3, 4, "@I2@"});
  EXPECT_EQ(ws().context_menu_person, std::optional<std::string>("@I2@"));
  d.send(m::CloseContextMenu{});
  EXPECT_FALSE(ws().context_menu_person);

  // The wrapped message runs (it opens quick find) and the menu goes.
  d.send(m::OpenContextMenu{3, 4, "@I2@"});
  // A ContextPick is itself a Message and carries another one, so the inner message sits in a Box;
  // a type cannot contain itself by value.
  d.send(m::ContextPick{Box<Message>(Message(m::OpenQuickFind{}))});
  EXPECT_FALSE(ws().context_menu_person);
  EXPECT_EQ(d.app().quick_find_query, std::optional<std::string>(""));
}

TEST_F(ShellArms, FocusMovesForwardAndBack) {
  // Moving the focus names no widget, hence the empty id.
  EXPECT_TRUE(is_op(widget_ops_of(m::FocusNext{}), tk::task::Widget::Op::FocusNext, ""));
  EXPECT_TRUE(is_op(widget_ops_of(m::FocusPrevious{}), tk::task::Widget::Op::FocusPrevious, ""));
}

// --- Combos ---------------------------------------------------------------------

TEST_F(ShellArms, ABlurAfterOpeningASecondComboIsAbsorbedOnce) {
  // Two different ids are needed, since the rule under test concerns moving from one combo to
  // another.
  const ComboId first = ComboId::TreeTag, second = combo_id(ComboTag::EventKind, 2);
  // Opened with no other combo open, so there is no earlier combo whose blur is still to come, and
  // the first blur closes it.
  d.send(m::ComboOpen{first});
  d.send(m::ComboBlurred{});
  EXPECT_FALSE(d.app().open_combo);

  d.send(m::ComboOpen{first});
  d.send(m::ComboOpen{second});
  // This blur is the first combo's, arriving after the second has opened. Taken at face value it
  // would close the combo the user has just opened, so it is swallowed once; the next blur counts.
  d.send(m::ComboBlurred{});
  EXPECT_EQ(d.app().open_combo, std::optional<ComboId>(second));
  d.send(m::ComboBlurred{});
  EXPECT_FALSE(d.app().open_combo);

  d.send(m::ComboOpen{first});
  d.send(m::ComboOpen{second});
  // A dismissal also drops the pending absorption. If the flag stayed set, the next combo opened
  // would ignore its first real blur.
  d.send(m::ComboDismiss{});
  EXPECT_FALSE(d.app().open_combo);
  EXPECT_FALSE(d.app().combo_just_opened);
}

// --- Error details, clipboard, logs folder ----------------------------------------

std::string numbered_lines(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += fmt::format("{}line {}", i == from ? "" : "\n", i);
  return out;
}

const ErrorDetailsOverlay* error_details(VaultWorkspace& ws) {
  // Null when there is no overlay or it is of another kind. The pointer leads into ws.overlay, so
  // it must be fetched again after a message that replaces the overlay.
  return ws.overlay ? std::get_if<ErrorDetailsOverlay>(&*ws.overlay) : nullptr;
}

TEST_F(ShellArms, ErrorDetailsShowTheStatusItsDetailAndTheLogsLastFiftyLines) {
  // No log file yet, no status: an overlay with an empty body.
  fs::remove(log_file_path());
  // Cleared so that a line set while the vault was opening cannot end up in the body.
  d.app().status.reset();
  d.send(m::ShowErrorDetails{});
  const ErrorDetailsOverlay* shown = error_details(ws());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->text, "");
  EXPECT_EQ(shown->title, "Error details");

  // The fields are the text, its detail, the kind and whether the line persists. Text and detail
  // are joined with a blank line between them.
  d.app().status = StatusLine{"Could not save.", "disk full", StatusKind::Error, false};
  d.send(m::ShowErrorDetails{});
  EXPECT_EQ(error_details(ws())->text, "Could not save.\n\ndisk full");

  // Sixty lines and a final newline. The newline does not count as a line of its own, so the last
  // fifty are 11 to 60.
  spit(log_file_path(), numbered_lines(1, 60) + "\n");
  d.send(m::ShowErrorDetails{});
  EXPECT_EQ(error_details(ws())->text, "Could not save.\n\ndisk full\n\n--- log ---\n" + numbered_lines(11, 60));
  EXPECT_TRUE(d.view().find_text("Error details"));

  // A log that cannot be read as a file adds nothing.
  fs::remove(log_file_path());
  // A directory in the log's place makes reading fail whatever rights the test runs with, which
  // changed file permissions would not ensure for a superuser.
  fs::create_directories(log_file_path());
  // An ordinary line has no detail, so the body is the bare text with no blank line after it.
  d.app().status = StatusLine::ordinary("Saved.");
  d.send(m::ShowErrorDetails{});
  EXPECT_EQ(error_details(ws())->text, "Saved.");
}

// A separate suite name, because googletest does not allow TEST and TEST_F to share one.
TEST(ShellArmsLog, TheTailIsReadFromTheLastBytesOfALargeLog) {
  const fs::path dir = corvane::testing::fresh_test_dir("shell-arms-log");
  const fs::path log = dir / "big.log";
  struct Case {
    std::string content;
    std::string expected;
  };
  // 2,000 lines of 100 bytes: the tail holds the last 50, whole.
  std::string big;
  for (int i = 1; i <= 2000; ++i) big += fmt::format("{:04} {}\n", i, std::string(94, 'x'));
  std::string last50;
  for (int i = 1951; i <= 2000; ++i) last50 += fmt::format("{}{:04} {}", i == 1951 ? "" : "\n", i, std::string(94, 'x'));
  const Case cases[] = {
      {"", ""},
      {"one", "one"},
      {"one\ntwo\n", "one\ntwo"},
      {numbered_lines(1, 50), numbered_lines(1, 50)},
      {numbered_lines(1, 51) + "\n", numbered_lines(2, 51)},
      {big, last50},
      // One line longer than the tail: nothing whole is left of it.
      {std::string(70'000, 'y') + "\n", ""},
  };
  for (const Case& c : cases) {
    spit(log, c.content);
    // The message is cut to 20 characters so that a failure does not print the whole log.
    EXPECT_EQ(recent_log_lines(log), c.expected) << c.content.substr(0, 20);
  }
  // A missing file and a directory give an empty text, not an exception.
  EXPECT_EQ(recent_log_lines(dir / "missing.log"), "");
  EXPECT_EQ(recent_log_lines(dir), "");
  fs::remove_all(dir);
}

TEST(ShellArmsNoVault, ErrorDetailsNeedAVaultButTheClipboardAndThemeDoNot) {
  // The settings list no vault, so the app starts without a workspace.
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings("update_check = false\n"); });
  d.start();
  ASSERT_FALSE(d.app().vault_open());
  d.app().status = StatusLine{"Could not open.", "gone", StatusKind::Error, false};
  d.send(m::ShowErrorDetails{});
  // Without a workspace there is nowhere to keep the overlay, and the message must not create one.
  EXPECT_FALSE(d.app().workspace());
  EXPECT_FALSE(d.view().find_text("Error details"));

  d.send(m::CopyToClipboard{"some text"});
  EXPECT_EQ(d.tasks().clipboard, "some text");

  // The theme from the picker: the App follows and only `theme` is written.
  const AppConfig before = load_app_config();
  d.send(m::SetTheme{ThemeChoice::Dark});
  EXPECT_EQ(d.app().theme_choice, std::optional<corvane::ThemeChoice>(corvane::ThemeChoice::Dark));
  EXPECT_TRUE(d.app().theme().is_dark());
  AppConfig expected = before;
  expected.theme = corvane::ThemeChoice::Dark;
  EXPECT_EQ(load_app_config(), expected);
}

TEST_F(ShellArms, CopyingFillsTheClipboardAndSaysSo) {
  d.send(m::CopyToClipboard{"Could not save.\n\ndisk full"});
  EXPECT_EQ(d.tasks().clipboard, "Could not save.\n\ndisk full");
  ASSERT_TRUE(d.app().status);
  EXPECT_EQ(d.app().status->text, "Copied to clipboard.");
}

TEST_F(ShellArms, TheLogsFolderGoesToTheOpenerAsItsOneArgument) {
  std::vector<fs::path> opened;
  // Replaces the real opener, so no file manager starts and the folders passed to it are recorded.
  d.app().folder_opener = [&](const fs::path& folder) { opened.push_back(folder); };
  d.send(m::OpenLogsFolder{});
  // Comparing the whole list checks the number of calls too: one call, with this folder.
  EXPECT_EQ(opened, std::vector<fs::path>{logs_dir()});
  EXPECT_EQ(logs_dir(), d.home().data_folder() / "logs");
}

// --- Health panel ---------------------------------------------------------------

const PanelSlot* slot_of(const VaultWorkspace& ws, PanelId kind) {
  for (const PanelSlot& slot : ws.panel_layout)
    if (slot.kind == static_cast<std::uint8_t>(kind)) return &slot;
  return nullptr;
}

TEST_F(ShellArms, HealthPanelChoices) {
  // One message does two things: it picks the Places section and opens the Health panel. The tab
  // belongs to the App, while the filter and the page count below belong to the workspace.
  d.send(m::OpenPlaceDups{});
  EXPECT_EQ(d.app().health_tab, HealthSection::Places);
  ASSERT_TRUE(slot_of(ws(), PanelId::Health));
  EXPECT_TRUE(slot_of(ws(), PanelId::Health)->open);

  d.send(m::HealthTab{HealthSection::Duplicates});
  EXPECT_EQ(d.app().health_tab, HealthSection::Duplicates);

  d.send(m::HealthPlaceFilter{PlaceDupFilter::Ambiguous});
  EXPECT_EQ(ws().health.place_filter, PlaceDupFilter::Ambiguous);
  d.send(m::QualityToggleExplained{});
  EXPECT_TRUE(ws().health.show_explained);
  d.send(m::QualityToggleExplained{});
  EXPECT_FALSE(ws().health.show_explained);
  // The count starts at one page, so two requests make three.
  d.send(m::DuplicatesShowMore{});
  d.send(m::DuplicatesShowMore{});
  EXPECT_EQ(ws().health.duplicate_pages, 3u);
}

TEST_F(ShellArms, APlaceRowExpandsWithItsPersonsInNameOrderAndCollapsesAgain) {
  // A place counts as expanded while its id is a key in place_refs, even with an empty list. This
  // second entry shows that toggling L1 leaves other rows alone.
  ws().health.place_refs["L9"] = {};
  const auto before = ws().health.place_refs;
  d.send(m::HealthPlaceToggle{"L1"});
  ASSERT_EQ(ws().health.place_refs.count("L1"), 1u);
  std::vector<std::string> persons;
  for (const PlaceReference& ref : ws().health.place_refs.at("L1")) persons.push_back(ref.person_id);
  EXPECT_EQ(persons, (std::vector<std::string>{"@P2@", "@P1@"}));  // Adamska before Zaba
  // The whole map is compared: L1's key must be gone, not merely emptied, and L9 must still be
  // there.
  d.send(m::HealthPlaceToggle{"L1"});
  EXPECT_EQ(ws().health.place_refs, before);
}

// --- Anniversaries ---------------------------------------------------------------

struct NoCustomCalendarAfterwards {
  // The custom calendar is global to the process. The destructor also runs when an ASSERT leaves
  // the test early, so later tests get the standard calendar back.
  ~NoCustomCalendarAfterwards() { set_custom_calendar(std::nullopt); }
};

// Names the months by position: {30, 0, 30} gives M1, M2 and M3, the second with no days at all.
CustomCalendar calendar_of(std::vector<std::uint16_t> days) {
  CustomCalendar calendar;
  for (std::size_t i = 0; i < days.size(); ++i) calendar.month.push_back({fmt::format("M{}", i + 1), days[i]});
  return calendar;
}

TEST_F(ShellArms, TheAnniversariesDateStaysWithinTheCalendar) {
  NoCustomCalendarAfterwards restore;
  // Both values are out of range and pulled to the nearest valid one: month 0 becomes 1 and day 40
  // becomes 31.
  d.send(m::ShowAnniversariesOn{0, 40});
  EXPECT_EQ(ws().anniversaries.month, 1);
  EXPECT_EQ(ws().anniversaries.day, 31);
  ASSERT_TRUE(slot_of(ws(), PanelId::Anniversaries));
  EXPECT_TRUE(slot_of(ws(), PanelId::Anniversaries)->open);

  // Day 31 does not exist in February, so changing the month lowers it. The limit is 29 because
  // the date carries no year.
  d.send(m::AnnivSetMonth{2});
  EXPECT_EQ(ws().anniversaries.month, 2);
  EXPECT_EQ(ws().anniversaries.day, 29);
  d.send(m::AnnivSetDay{40});
  EXPECT_EQ(ws().anniversaries.day, 31);  // no check of February's length
  d.send(m::AnnivSetDay{0});
  EXPECT_EQ(ws().anniversaries.day, 1);
  d.send(m::AnnivSetMonth{0});
  EXPECT_EQ(ws().anniversaries.month, 1);

  // Parentheses matter here: they make thirteen months of 28 days, where braces would make two
  // months of 13 and 28. The month still stops at 12.
  set_custom_calendar(calendar_of(std::vector<std::uint16_t>(13, 28)));
  d.send(m::AnnivSetMonth{13});
  EXPECT_EQ(ws().anniversaries.month, 12);

  // M2 has no days, so limiting day 20 to its length would give 0; the day is held at 1 as the
  // lowest value. Month 9 then falls back to 3, the last of this calendar.
  set_custom_calendar(calendar_of({30, 0, 30}));
  d.send(m::AnnivSetDay{20});
  d.send(m::AnnivSetMonth{2});
  EXPECT_EQ(ws().anniversaries.day, 1);
  d.send(m::AnnivSetMonth{9});
  EXPECT_EQ(ws().anniversaries.month, 3);

  d.send(m::AnnivFeastYear{"1905"});
  EXPECT_EQ(ws().anniversaries.feast_year_text, "1905");
}

// --- Settings ---------------------------------------------------------------------

struct PresenceAfterwards {
  // The saved copy is taken at construction, so the guard must be declared before the first change
  // in a test.
  PresenceSettings saved = presence_settings();
  ~PresenceAfterwards() { set_presence_settings(saved.span, saved.mode); }
};

TEST_F(ShellArms, PresenceSpanTakesDecimalNumbersClampedAndKeepsTheTextAsTyped) {
  PresenceAfterwards restore;
  // Set first, so that each span written below also shows that it leaves the stored mode as it
  // was.
  d.send(m::SetPresenceMode{PresenceMode::DeathRequired});
  struct Case {
    const char* typed;
    std::int32_t span;  // in effect and in the file afterwards
  };
  // The cases run in order, and a rejected text keeps the span of the one before: "abc" leaves
  // 300, "4x" leaves 7. A number that is merely too large is clamped (1000 becomes 300), but one
  // beyond 32 bits is rejected and not clamped.
  const Case cases[] = {
      {" 25 ", 25}, {"0", 1},     {"-3", 1},      {"1000", 300}, {"abc", 300},
      {"", 300},    {"+7", 7},    {"99999999999", 7}, {"4x", 7},  {"--4", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    d.send(m::SetPresenceSpan{c.typed});
    EXPECT_EQ(d.app().presence_span_input, c.typed);
    EXPECT_EQ(presence_settings().span, c.span);
    // Read back from config.toml, so this checks what was written and not just the value in
    // memory.
    const Presence stored = load_app_config().presence;
    EXPECT_EQ(stored.span, c.span);
    EXPECT_EQ(stored.mode, corvane::PresenceMode::DeathRequired);
  }
  // The mode keeps the span.
  d.send(m::SetPresenceMode{PresenceMode::BothRequired});
  EXPECT_EQ(load_app_config().presence, (Presence{7, corvane::PresenceMode::BothRequired}));
  EXPECT_EQ(presence_settings().span, 7);
}

TEST_F(ShellArms, RegionalSettingsAreWrittenAsTheyShouldBe) {
  // The country is trimmed and put in capitals.
  d.send(m::SetMapCountry{"pl "});
  EXPECT_EQ(load_app_config().map_country, std::optional<std::string>("PL"));
  // Capitals are made from ASCII letters alone: the d changes and the é stays as it is.
  d.send(m::SetMapCountry{" dé "});
  EXPECT_EQ(load_app_config().map_country, std::optional<std::string>("Dé"));
  // Blanks trim to nothing, which removes the key from the file instead of storing an empty value.
  d.send(m::SetMapCountry{"   "});
  EXPECT_FALSE(load_app_config().map_country);
  EXPECT_EQ(corvane::testing::slurp(app_config_path()).find("map_country"), std::string::npos);

  // Unlike the country, this value is stored exactly as given, spaces included.
  d.send(m::SetGenetekaVoivodeship{std::string(" mazowieckie ")});
  const AppConfig with_region = load_app_config();
  ASSERT_EQ(with_region.app.count("geneteka_voivodeship"), 1u);
  EXPECT_EQ(with_region.app.at("geneteka_voivodeship").as_string(), " mazowieckie ");
  d.send(m::SetGenetekaVoivodeship{std::nullopt});
  EXPECT_EQ(load_app_config().app.count("geneteka_voivodeship"), 0u);
  d.send(m::SetGenetekaVoivodeship{std::nullopt});  // absent already: still fine
  EXPECT_EQ(load_app_config().app.count("geneteka_voivodeship"), 0u);

  d.send(m::ToggleChurchFeasts{false});
  EXPECT_FALSE(d.app().show_church_feasts);
  EXPECT_FALSE(load_app_config().app.at("show_church_feasts").as_bool());
  d.send(m::SetSiteTreeGens{7});
  EXPECT_EQ(load_app_config().site_tree_gens, std::optional<std::uint32_t>(7));
  d.send(m::ToggleAnonymizeExport{false});
  EXPECT_EQ(load_app_config().anonymize_living_on_export, std::optional<bool>(false));

  // Following the system is stored as a value of its own, not as a missing key.
  d.send(m::SetTheme{ThemeChoice::System});
  EXPECT_EQ(load_app_config().theme, std::optional<corvane::ThemeChoice>(corvane::ThemeChoice::System));
  EXPECT_EQ(d.app().theme_choice, std::optional<corvane::ThemeChoice>(corvane::ThemeChoice::System));
}

TEST_F(ShellArms, NameDisplayRenamesThePeopleRowsAtOnce) {
  struct NameOrderAfterwards {
    // The name order is global to the process, so it is put back to 0 when the test ends.
    ~NameOrderAfterwards() { set_name_order(0); }
  } restore;
  // Returns a copy, so the name survives a rebuild of the rows. A missing row cannot slip through,
  // as the placeholder does not contain "Kos".
  auto name_of = [&](const std::string& id) {
    for (const PersonListRow& row : ws().people_rows)
      if (row.id == id) return row.display_name;
    return std::string("(missing)");
  };
  const std::string surname = name_of("@P1@");
  d.send(m::SetNameDisplay{NameDisplay::Maiden});
  EXPECT_EQ(load_app_config().name_display, corvane::NameDisplay::Maiden);
  EXPECT_NE(name_of("@P1@"), surname);
  EXPECT_NE(name_of("@P1@").find("Kos"), std::string::npos);
  d.send(m::SetNameDisplay{NameDisplay::Surname});
  EXPECT_EQ(load_app_config().name_display, corvane::NameDisplay::Surname);
  EXPECT_EQ(name_of("@P1@"), surname);
}

struct EventColorsAfterwards {
  ~EventColorsAfterwards() {
    // The slots are global to the process. Setting all five groups to no value brings the built-in
    // colours back for later tests.
    for (int g = 0; g < 5; ++g) set_event_color_slot(static_cast<EventColorGroup>(g), std::nullopt);
  }
};

TEST_F(ShellArms, EventColoursKeepTheTextAsTypedAndWriteOnlyWholeColours) {
  EventColorsAfterwards restore;
  // Reads the file again at each call. A config with no style section counts as having no colours.
  auto file_colors = [] {
    const AppConfig c = load_app_config();
    return c.style ? c.style->event_colors : std::map<std::string, std::string>{};
  };

  // Three forms of one colour: the input keeps the blanks and capitals, the slot holds the parsed
  // value, and the file gets "#abcdef".
  d.send(m::SetEventColor{"birth", " #AbCdEf "});
  EXPECT_EQ(d.app().event_color_inputs.at("birth"), " #AbCdEf ");
  EXPECT_EQ(event_color_slot(EventColorGroup::Birth), parse_hex_color("abcdef"));
  EXPECT_EQ(file_colors(), (std::map<std::string, std::string>{{"birth", "#abcdef"}}));

  // Two digits: the text only.
  d.send(m::SetEventColor{"birth", "12"});
  EXPECT_EQ(d.app().event_color_inputs.at("birth"), "12");
  EXPECT_EQ(event_color_slot(EventColorGroup::Birth), parse_hex_color("abcdef"));
  EXPECT_EQ(file_colors(), (std::map<std::string, std::string>{{"birth", "#abcdef"}}));

  // An unknown group: nothing at all.
  const AppConfig before = load_app_config();
  // Group names are matched exactly, so a capital letter makes "Birth" as unknown as "funeral".
  d.send(m::SetEventColor{"Birth", "#000000"});
  d.send(m::SetEventColor{"funeral", "#000000"});
  EXPECT_EQ(d.app().event_color_inputs.count("Birth") + d.app().event_color_inputs.count("funeral"), 0u);
  EXPECT_EQ(load_app_config(), before);

  // Typed without the hash, written with it. The entry for birth has to survive this write.
  d.send(m::SetEventColor{"death", "123456"});
  EXPECT_EQ(file_colors(), (std::map<std::string, std::string>{{"birth", "#abcdef"}, {"death", "#123456"}}));

  // Emptied: the built-in colour returns and the entry leaves the file.
  d.send(m::SetEventColor{"birth", "  "});
  EXPECT_EQ(d.app().event_color_inputs.count("birth"), 0u);
  EXPECT_FALSE(event_color_slot(EventColorGroup::Birth));
  EXPECT_EQ(file_colors(), (std::map<std::string, std::string>{{"death", "#123456"}}));
}

}  // namespace
}  // namespace corvane::ui
