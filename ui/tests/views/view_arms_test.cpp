// The views handler's home, export, screen and year-snapshot arms end to
// end: a launched window on a copy of the example vault (or a small vault of
// the test's own), messages through App::update, jobs run inline, and the
// settings file read back after each step.
#include "gui/handlers/view_arms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/today.hpp"
#include "gui/jobs/starters.hpp"
#include "gui/state/panels.hpp"
#include "gui/views/openers.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/snapshot.hpp"
#include "stats/vault_stats.hpp"
#include "quality/health.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Writes a settings file whose list holds this one vault, so the window launched on `home` has no
// other to choose. The path goes into a quoted TOML string as it stands, so it must hold no
// backslash or double quote.
void only_vault(testing::ScratchHome& home, const fs::path& vault) {
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n",
                                  vault.string()));
}

// The vault is copied into the scratch home first, so whatever a test makes the window write lands
// in the copy and the source tree's example stays as it is.
void example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  only_vault(home, vault);
}

// One person; `born` is the front matter's birth date, none for an undated vault.
std::function<void(testing::ScratchHome&)> one_person_vault(std::optional<std::string> born) {
  // `born` is captured by value, as the returned function runs after this call has ended and its
  // parameter is gone.
  return [born](testing::ScratchHome& home) {
    const fs::path vault = home.root() / "One";
    // The id is quoted because a plain YAML value cannot begin with "@".
    std::string note = "---\ntype: person\nid: \"@I1@\"\nname: Ada Lis\n";
    if (born) note += "born: " + *born + "\n";
    spit(vault / "Persons" / "I1.md", note + "---\n");
    only_vault(home, vault);
  };
}

// Launches the window while the fixture is being built. `prepare` goes to the driver before
// start(), since the settings must name the vault by the time the window looks for one. The check
// is an EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
// constructor; a vault that did not open is reported, but the code after it still runs.
struct Opened {
  testing::Driver d;
  explicit Opened(const std::function<void(testing::ScratchHome&)>& prepare) : d(prepare) {
    d.start();
    EXPECT_TRUE(d.app().vault_open());
  }
  // Dereferences without a check, so it may be called only while a vault is open.
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // Reads the file from disk at each call, so comparing two results shows whether anything was
  // written between them.
  std::string settings() { return slurp(d.home().data_folder() / "config.toml"); }
  // Counts the focus requests for `id` in the whole list the driver's tasks have gathered, not
  // just those of the last message. A count that stays at 1 after a second message therefore means
  // that message asked for no focus.
  std::size_t focus_ops(std::string_view id) {
    return static_cast<std::size_t>(std::count_if(
        d.tasks().widget_ops.begin(), d.tasks().widget_ops.end(),
        [&](const tk::task::Widget& op) { return op.op == tk::task::Widget::Op::Focus && op.id == id; }));
  }
};

// gtest builds a new fixture object for each test, so each one gets its own launch and its own
// copy of the vault, and nothing a test changes reaches the next.
struct ExampleVault : ::testing::Test, Opened {
  ExampleVault() : Opened(example_vault) {}
};

TEST_F(ExampleVault, TheFounderPickerFocusesOnlyWhenOpeningAndSettingTheFounderWritesTheVaultsEntry) {
  App& app = d.app();
  // With no archive entry at the start, the founder read back near the end can only come from the
  // message sent here.
  ASSERT_TRUE(load_app_config().archives.empty());
  const std::string before = settings();

  // Text is put in by hand so that the empty search after opening shows a real clearing and not
  // just the starting value.
  app.founder_search = "left over";
  d.send(m::HomeRootPickToggle{});
  EXPECT_TRUE(app.founder_picker_open);
  EXPECT_EQ(app.founder_search, "");
  EXPECT_EQ(focus_ops("home_root_input"), 1u);
  EXPECT_EQ(settings(), before);

  d.send(m::FounderSearch{"Wojciech"});
  EXPECT_EQ(app.founder_search, "Wojciech");
  d.send(m::HomeRootPickToggle{});
  EXPECT_FALSE(app.founder_picker_open);
  EXPECT_EQ(app.founder_search, "");
  EXPECT_EQ(focus_ops("home_root_input"), 1u) << "closing moves no focus";
  EXPECT_EQ(settings(), before);

  // A person who is not the first of the vault, picked in the open picker.
  const auto& persons = ws().tree->persons;
  // std::next below needs a second entry; with a single person it would give end(), which must not
  // be dereferenced.
  ASSERT_GE(persons.size(), 2u);
  const std::string founder = std::next(persons.begin())->first;
  d.send(m::HomeRootPickToggle{});
  d.send(m::FounderSearch{"x"});
  d.send(m::SetFounder{founder});
  EXPECT_FALSE(app.founder_picker_open);
  EXPECT_EQ(app.founder_search, "");
  // Loaded again from disk and looked up by the vault's root, so this checks the saved entry and
  // not just what the window holds in memory.
  const AppConfig config = load_app_config();
  EXPECT_EQ(vault_people_settings(config.archives, ws().vault_root).founder, founder);
  ASSERT_TRUE(ws().dashboard.founder);
  EXPECT_EQ(ws().dashboard.founder->id, founder);
  ASSERT_TRUE(ws().dashboard.founder->name);
  EXPECT_TRUE(d.view().find_text(*ws().dashboard.founder->name)) << "the dashboard names the founder";

  // No person: nothing is written.
  const std::string with_founder = settings();
  // The text compared against was read after the founder was saved, so a message that wiped or
  // rewrote the entry would show up as a difference.
  d.send(m::SetFounder{std::nullopt});
  EXPECT_EQ(settings(), with_founder);
}

TEST_F(ExampleVault, HomeAndExportChoicesStayInTheWindowOnly) {
  App& app = d.app();
  const std::string before = settings();

  d.send(m::FirstStepsPick{"gramps"});
  EXPECT_EQ(app.first_steps_pick, "gramps");
  d.send(m::FirstStepsPick{"csv"});
  EXPECT_EQ(app.first_steps_pick, "csv") << "another item replaces the expanded one";
  d.send(m::FirstStepsPick{"csv"});
  EXPECT_FALSE(app.first_steps_pick) << "the same item twice collapses";

  d.send(m::MapEmptyDismiss{});
  EXPECT_TRUE(app.map_empty_dismissed);

  d.send(m::SetExportScope{ExportScope::Ancestors});
  EXPECT_EQ(app.export_scope, ExportScope::Ancestors);
  d.send(m::ExportPersonSearch{"Wro"});
  EXPECT_EQ(app.export_person_search, "Wro");
  // The search still holds "Wro" at this point, which is what makes the empty string afterwards
  // proof that the pick cleared it.
  d.send(m::SetExportPerson{"I3"});
  EXPECT_EQ(app.export_person, "I3");
  EXPECT_EQ(app.export_person_search, "") << "picking a person empties the search";
  d.send(m::SetExportPerson{std::nullopt});
  EXPECT_FALSE(app.export_person);
  EXPECT_EQ(settings(), before);
}

TEST_F(ExampleVault, EachOpenerShowsItsTabAndTheJobsResultAppears) {
  const std::string before = settings();
  const std::string title_of_stats = lookup_text("stats.title");
  // Both are opened by hand so that the openers have something to close; without this the checks
  // that they are shut would pass on their own.
  d.app().founder_picker_open = true;
  d.app().open_inspector_panel();
  ASSERT_TRUE(panel_visible(ws().panel_layout, PanelId::Inspector));

  d.send(m::ShowStats{});
  EXPECT_FALSE(panel_visible(ws().panel_layout, PanelId::Inspector)) << "the inspector gives its place back";
  const StatsScreen* stats = ws().main_tab.as<StatsScreen>();
  ASSERT_TRUE(stats);
  // Two levels are tested: that an answer has arrived, and that it holds a value. Both must hold
  // before the double dereference below.
  ASSERT_TRUE(stats->job.result && *stats->job.result);
  EXPECT_EQ(**stats->job.result, compute_vault_stats(*ws().tree));
  EXPECT_TRUE(d.view().find_text(title_of_stats));
  EXPECT_TRUE(d.view().find_text(lookup_text("stats.top_surnames")));

  // `stats` points at the screen the main tab held until now, so after this message the screen is
  // fetched from the tab again and the old pointer is left alone.
  d.send(m::ShowResearchHealth{});
  const ResearchHealthScreen* health = ws().main_tab.as<ResearchHealthScreen>();
  ASSERT_TRUE(health);
  ASSERT_TRUE(health->job.result && *health->job.result);
  EXPECT_TRUE(d.view().find_text(lookup_text("health.title")));
  EXPECT_TRUE(d.view().find_text(lookup_text("health.by_certainty")));

  d.send(m::ShowSnapshot{});
  const SnapshotScreen* snapshot = ws().main_tab.as<SnapshotScreen>();
  ASSERT_TRUE(snapshot);
  ASSERT_TRUE(snapshot->year_span);
  // The screen starts at the end of the span, the last dated year of the vault, and the job's
  // answer must be for that same year.
  EXPECT_EQ(snapshot->year, snapshot->year_span->second);
  ASSERT_TRUE(snapshot->job.result && *snapshot->job.result);
  EXPECT_EQ((*snapshot->job.result)->year, snapshot->year);
  EXPECT_TRUE(d.view().find_text(lookup_text("snapshot.title")));
  EXPECT_TRUE(d.view().find_id("snapshot_year_input"));

  // The screens left wait in the tab set; the picker and inspector are closed.
  EXPECT_EQ(ws().extra_tabs.size(), 2u);
  EXPECT_FALSE(d.app().founder_picker_open);
  EXPECT_EQ(settings(), before);
}

TEST_F(ExampleVault, AScreenWhoseJobHasNotAnsweredShowsComputingAndAFailureShowsItsText) {
  // No starters: the job never runs.
  d.app().job_starters = std::make_shared<JobStarters>();
  // The screen opens even though nothing can start its job, so it has neither a result nor a
  // failure to draw.
  d.send(m::ShowStats{});
  ASSERT_TRUE(ws().main_tab.as<StatsScreen>());
  EXPECT_TRUE(d.view().find_text(lookup_text("status.computing")));

  StatsScreen& stats = *ws().main_tab.as<StatsScreen>();
  // begin() gives the token of a new run for the current data revision, and the failure message
  // carries that token so that it answers this very run.
  const JobToken token = stats.job.begin(ws().data_revision);
  d.send(m::StatsFailed{token});
  EXPECT_TRUE(stats.job.failed);
  EXPECT_TRUE(d.view().find_text(lookup_text("status.compute_failed")));
  EXPECT_FALSE(d.view().find_text(lookup_text("status.computing")));
}

TEST_F(ExampleVault, AnAnalysisTheProductDoesNotListOpensNothing) {
  // The keys are an empty one, the name of a screen that has its own message, an unlisted word,
  // and a byte that is not valid UTF-8. After each of them the home tab must still be in front
  // with nothing beside it.
  for (std::string_view key : {"", "stats", "kinship", "\xff"}) {
    d.send(m::ShowAnalysis{key});
    EXPECT_TRUE(ws().main_tab.is_home()) << key;
    EXPECT_TRUE(ws().extra_tabs.empty()) << key;
  }
}

TEST(SnapshotOpening, TheYearIsTheVaultsLastDatedYearOrTheClocksYear) {
  {
    // Each vault has its own block, so the first window is gone before the second one is launched.
    Opened only_1900(one_person_vault("1900-05-01"));
    only_1900.d.send(m::ShowSnapshot{});
    const SnapshotScreen* s = only_1900.ws().main_tab.as<SnapshotScreen>();
    ASSERT_TRUE(s);
    // The birth date 1900-05-01 is the vault's only date, so 1900 must appear as the number, as
    // the field's text and as the year of the result.
    EXPECT_EQ(s->year, 1900);
    EXPECT_EQ(s->year_text, "1900");
    ASSERT_TRUE(s->job.result && *s->job.result);
    EXPECT_EQ((*s->job.result)->year, 1900);
  }
  {
    Opened undated(one_person_vault(std::nullopt));
    // The expected year is taken from the driver's clock, at an offset of zero seconds, and not
    // from the machine's, as the window under test runs on the driver's clock.
    const std::int32_t clock_year = civil_date_at(undated.d.clock().wall_now(), std::chrono::seconds(0)).year;
    undated.d.send(m::ShowSnapshot{});
    const SnapshotScreen* s = undated.ws().main_tab.as<SnapshotScreen>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->year, clock_year);
    EXPECT_EQ(s->year_text, fmt::format("{}", clock_year));
    EXPECT_FALSE(s->year_span);
  }
}

// Starts each test with the snapshot screen open and its first result in place. `computed_for`
// keeps the year of that first result: while computed_year() still equals it, no other year has
// been computed.
struct SnapshotYear : ::testing::Test, Opened {
  SnapshotYear() : Opened(example_vault) {}
  // The checks stand here and not in the constructor because a fatal failure in SetUp keeps the
  // test body from running, and the bodies dereference screen() freely.
  void SetUp() override {
    d.send(m::ShowSnapshot{});
    ASSERT_TRUE(screen());
    ASSERT_TRUE(screen()->job.result && *screen()->job.result);
    computed_for = computed_year();
  }
  // Asks the main tab at each call, so no test holds on to a pointer from before a message that
  // changed the tab.
  SnapshotScreen* screen() { return ws().main_tab.as<SnapshotScreen>(); }
  // The year of the latest result, which may lag behind screen()->year: that one follows typing
  // and the slider at once, this one only a finished job. It needs a result to be there.
  std::int32_t computed_year() { return (*screen()->job.result)->year; }
  std::int32_t computed_for = 0;
};

TEST_F(SnapshotYear, TypedTextThatIsNoYearStaysInTheFieldOnly) {
  const std::string before = settings();
  const std::int32_t year = screen()->year;
  // Letters, nothing, a space inside the number, a trailing letter, a number too large for 32 bits
  // and a lone sign. Each stays visible in the field while the year keeps its value, and no wait
  // is started that would end in a computation.
  for (const char* typed : {"abc", "", "19 00", "1900x", "99999999999", "-"}) {
    d.send(m::SnapshotYearInput{typed});
    EXPECT_EQ(screen()->year_text, typed);
    EXPECT_EQ(screen()->year, year) << typed;
    EXPECT_FALSE(screen()->settle_at) << typed;
  }
  // Blanks around a number do not spoil it: the year becomes 1900, while the field keeps the text
  // exactly as typed, blanks included.
  d.send(m::SnapshotYearInput{" 1900 "});
  EXPECT_EQ(screen()->year_text, " 1900 ");
  EXPECT_EQ(screen()->year, 1900);
  EXPECT_TRUE(screen()->settle_at);
  EXPECT_EQ(settings(), before);
}

TEST_F(SnapshotYear, ATypedYearIsComputedOnceItStaysStill) {
  d.send(m::SnapshotYearInput{"1880"});
  // The clock has not moved since the typing, so this tick comes before any quiet time has passed.
  d.send(m::SnapshotSettleTick{d.clock().now()});
  EXPECT_EQ(computed_year(), computed_for) << "still settling";
  // At the next tick 400 ms have passed since 1880 was typed but only 200 ms since 1870. The quiet
  // time must be longer than 200 ms for this to hold, and at most 400 ms for the check to tell a
  // restarted wait from one that was not.
  d.advance(std::chrono::milliseconds(200));
  d.send(m::SnapshotYearInput{"1870"});
  d.advance(std::chrono::milliseconds(200));
  d.send(m::SnapshotSettleTick{d.clock().now()});
  EXPECT_EQ(computed_year(), computed_for) << "the second year restarted the wait";
  d.advance(kSnapshotSettleQuiet);
  d.send(m::SnapshotSettleTick{d.clock().now()});
  EXPECT_EQ(computed_year(), 1870);
  EXPECT_FALSE(screen()->settle_at);
  EXPECT_FALSE(screen()->pending);
}

TEST_F(SnapshotYear, LettingTheSliderGoComputesAtTheNextTick) {
  d.send(m::SnapshotYearChanged{1875});
  EXPECT_EQ(screen()->year, 1875);
  EXPECT_EQ(screen()->year_text, "1875");
  EXPECT_TRUE(screen()->settle_at);
  // Releasing swaps the wait for a pending flag, so the tick below computes without the clock
  // being advanced, unlike after typing.
  d.send(m::SnapshotYearReleased{});
  EXPECT_FALSE(screen()->settle_at);
  EXPECT_TRUE(screen()->pending);
  d.send(m::SnapshotSettleTick{d.clock().now()});
  EXPECT_EQ(computed_year(), 1875);
  EXPECT_FALSE(screen()->pending);

  // A release with nothing settling changes nothing.
  d.send(m::SnapshotYearReleased{});
  EXPECT_FALSE(screen()->pending);
}

TEST_F(SnapshotYear, YearMessagesForAnotherScreenAreTakenAndIgnored) {
  // Opening the statistics moves the snapshot screen from the main tab into the extra tabs, so the
  // year messages arrive with no snapshot in front.
  d.send(m::ShowStats{});
  for (Message message : {Message{m::SnapshotYearChanged{1700}}, Message{m::SnapshotYearInput{"1700"}},
                          Message{m::SnapshotYearReleased{}}, Message{m::SnapshotSettleTick{d.clock().now()}}}) {
    // The arm is called directly because its return value is the point: true means the message was
    // taken, even though it changed nothing.
    Message copy = message;
    EXPECT_TRUE(views_arm(d.app(), copy));
  }
  ASSERT_EQ(ws().extra_tabs.size(), 1u);
  const SnapshotScreen* parked = ws().extra_tabs.front().as<SnapshotScreen>();
  ASSERT_TRUE(parked);
  // This tells something only as long as the example vault's own last year is not 1700.
  EXPECT_NE(parked->year, 1700);
}

TEST_F(ExampleVault, EscapeClosesOneThingAtATimeNearestFirst) {
  App& app = d.app();
  const std::string person = ws().tree->persons.begin()->first;
  // The quick find and the context menu are open together, so each message has to choose, and the
  // index is set to 3 to show that closing puts it back to 0.
  app.quick_find_query = "Wro";
  app.quick_find_index = 3;
  ws().context_menu_person = person;
  d.send(m::GraphClearHighlight{});
  EXPECT_FALSE(app.quick_find_query);
  EXPECT_EQ(app.quick_find_index, 0u);
  EXPECT_EQ(ws().context_menu_person, person) << "only the quick find closes";

  // Which combo is open does not matter here, only that one is, so a default id will do.
  app.open_combo = ComboId{};
  d.send(m::GraphClearHighlight{});
  EXPECT_FALSE(app.open_combo);
  EXPECT_EQ(ws().context_menu_person, person);

  // An overlay closes through its own controls: the menu under it stays.
  ws().overlay = ConfirmOverlay{"Delete?", "Really?", Message{m::ShowStats{}}};
  d.send(m::GraphClearHighlight{});
  EXPECT_TRUE(ws().overlay);
  EXPECT_EQ(ws().context_menu_person, person);
  // Taken away by hand, as the message leaves an overlay in place and the menu under it would
  // never get its turn.
  ws().overlay.reset();

  d.send(m::GraphClearHighlight{});
  EXPECT_FALSE(ws().context_menu_person);
  d.send(m::GraphClearHighlight{});  // nothing left: nothing happens
  EXPECT_FALSE(ws().context_menu_person);
}

}  // namespace
}  // namespace corvane::ui
