// The gap-rule section on a real vault folder: every step through the App
// driver, "evidence_gaps.toml" read back after it; the checks of the form,
// the file's layout, outside edits and kept copies, and what the rules feed.
#include "gui/handlers/gap_rules.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gap_rules/gap_rules.hpp"
#include "gui/app/app.hpp"
#include "gui/app/gap_rule_form.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/screens/query.hpp"
#include "gui/app/screens/research_health.hpp"
#include "gui/jobs/starters.hpp"
#include "gui/state/panels.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "quality/issue.hpp"
#include "gap_rules/evidence_scan.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// The fixture puts a rules file into this same folder before the app starts, so the vault writer
// and the tests must agree on the path.
fs::path gap_vault_path(const testing::ScratchHome& home) { return home.root() / "Gap family"; }

// Three persons born in Lipowiec; Lipowiec is one place, Nowa two.
void write_gap_vault(testing::ScratchHome& home) {
  // Passed to the driver as its vault writer. The folder, the people, the places and the settings
  // entry that names the vault must all be there before start(), which opens it.
  const fs::path vault = gap_vault_path(home);
  fs::create_directories(vault / "Persons");
  fs::create_directories(vault / "Places");
  // The births fall in 1851, 1852 and 1853 and carry no source. The unsourced-facts test counts
  // exactly these three, so a fourth person or a source added here changes its totals.
  for (int n = 1; n <= 3; ++n)
    spit(vault / "Persons" / fmt::format("I{}.md", n),
         fmt::format("---\ntype: person\ngedcom_id: \"@I{}@\"\ngiven: Given{}\nsurname: Gap\nborn: \"{}\"\n"
                     "birthplace: '[[L1|Lipowiec]]'\n---\n",
                     n, n, 1850 + n));
  spit(vault / "Places" / "L1.md", "---\ntype: place\nid: L1\nname: Lipowiec\n---\n");
  // L2 and L3 share a name on purpose: typed as a place, "Nowa" fits two records and is refused,
  // while the same word typed as a country is accepted.
  spit(vault / "Places" / "L2.md", "---\ntype: place\nid: L2\nname: Nowa\n---\n");
  spit(vault / "Places" / "L3.md", "---\ntype: place\nid: L3\nname: Nowa\n---\n");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"gap\"\nname = \"Gap\"\npath = \"{}\"\n",
                                  vault.string()));
}

// Wraps one edit of the form as the message the app takes. The edit is moved into a shared
// constant object, so copies of the message can share it.
Message field(GapRuleField f) { return Message(m::GapRuleForm{std::make_shared<const GapRuleFormMsg>(GapRuleFormMsg{std::move(f)})}); }

// Drives the form by messages and looks at four things afterwards: the form state, the rules in
// memory, the file and the status line. A test calls open() first, because ws() dereferences a
// workspace that exists once the vault is open.
struct GapRulesFixture : ::testing::Test {
  testing::Driver d{write_gap_vault};

  // Opens the vault, with `rules` as its file when given.
  void open(std::optional<std::string> rules = std::nullopt) {
    // Written before start(), so the rules are read as the vault opens. Writing it later would
    // count as an outside edit, which is a different case.
    if (rules) spit(gap_vault_path(d.home()) / "evidence_gaps.toml", *rules);
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.app().job_starters = std::make_shared<JobStarters>();  // no job runs: the test sees the marks
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // The form's fields live in the panel state of the workspace, so they outlast a refused change.
  QualityPanelState& form() { return ws().quality_panel; }
  fs::path file() { return ws().vault_root / "evidence_gaps.toml"; }
  // The marker keeps a file that does not exist apart from one that is empty.
  std::string on_disk() { return fs::exists(file()) ? slurp(file()) : std::string("<none>"); }
  // Looks through the current gap_rules pointer on each call. A change can put another object
  // there, so do not hold the reference over a send().
  const std::vector<GapRule>& rules() { return ws().gap_rules->rules; }
  // Gives an empty text when there is no status; a test that needs to know there is none asks the
  // app's status itself.
  std::string status() { return d.app().status ? d.app().status->text : std::string(); }
  // Sends all four fields, so years left out are sent as empty and replace those typed earlier.
  // Kinds, reason and note are not touched and keep what the form holds.
  void type(std::string name, std::string from = "", std::string to = "", GapScopeKind scope = GapScopeKind::Country) {
    d.send(field(GapRuleScope{scope}));
    d.send(field(GapRuleName{std::move(name)}));
    d.send(field(GapRuleFrom{std::move(from)}));
    d.send(field(GapRuleTo{std::move(to)}));
  }
};

TEST_F(GapRulesFixture, RefusedAddsSetOnlyTheErrorAndWriteNothing) {
  open();
  struct Row {
    std::string name, from, to;
    GapScopeKind scope;
    std::string error;
  };
  // The first row has two mistakes, a blank name and the year "18a0", and expects the name error:
  // the name is judged first. 1850 to 1800 runs backwards, and 99999999999 is beyond the 32-bit
  // range of a year (at most 2147483647). "Nowa" fits two places, "Nowhere" none; both give the
  // same error.
  for (const Row& row : std::vector<Row>{{"   ", "18a0", "", GapScopeKind::Country, "gap_rules.err_name"},
                                         {"Scotland", "1850", "1800", GapScopeKind::Country, "gap_rules.err_year"},
                                         {"Scotland", "18a0", "", GapScopeKind::Country, "gap_rules.err_year"},
                                         {"Scotland", "", "99999999999", GapScopeKind::Country, "gap_rules.err_year"},
                                         {"Nowa", "", "", GapScopeKind::Place, "gap_rules.err_place"},
                                         {"Nowhere", "", "", GapScopeKind::Place, "gap_rules.err_place"}}) {
    type(row.name, row.from, row.to, row.scope);
    d.send(m::GapRuleAdd{});
    EXPECT_EQ(form().rule_error, std::optional<std::string>(row.error)) << row.name << row.from;
    // A refusal leaves the typed values in place, the blank name of three spaces included, so the
    // user can correct them.
    EXPECT_EQ(form().rule_name, row.name);
    EXPECT_EQ(form().rule_scope, row.scope);
    EXPECT_TRUE(rules().empty());
    EXPECT_EQ(on_disk(), "<none>");
    // Any edit clears the error.
    d.send(field(GapRuleNote{""}));
    // The note sent was empty, as it was before: the edit message itself clears the error, whether
    // or not it changes a value.
    EXPECT_FALSE(form().rule_error);
  }
}

TEST_F(GapRulesFixture, AnAddWritesTheRuleInKeyOrderAndResetsTheForm) {
  open();
  // Blanks around the name and the year are dropped and a leading plus sign is taken, so " +1800 "
  // becomes 1800 in the file.
  type(" Scotland ", " +1800 ", "1855");
  // A second toggle of the same kind takes it out again: Migration goes in, Birth goes in,
  // Migration goes out, Death goes in, which leaves Birth and Death.
  for (GapEventKind k : {GapEventKind::Migration, GapEventKind::Birth, GapEventKind::Migration, GapEventKind::Death})
    d.send(field(GapRuleToggleKind{k}));
  EXPECT_EQ(form().rule_kinds, (std::vector<GapEventKind>{GapEventKind::Birth, GapEventKind::Death}));
  d.send(field(GapRuleNote{"   "}));
  d.send(m::GapRuleAdd{});
  EXPECT_FALSE(form().rule_error);
  // The keys stand in alphabetical order, so "to" comes after "reason" and not beside "from". No
  // reason was picked, which is written as "not_kept", and the note of three blanks leaves no key
  // at all.
  EXPECT_EQ(on_disk(),
            "[[rule]]\ncountry = \"Scotland\"\nfrom = 1800\nkinds = [\n    \"birth\",\n    \"death\",\n]\n"
            "reason = \"not_kept\"\nto = 1855\n");
  // Reading the file back must give the same list as the one in memory; otherwise the rules would
  // change at the next opening.
  EXPECT_EQ(load_gap_rules(ws().vault_root).rules, rules());
  EXPECT_EQ(form().rule_scope, GapScopeKind::Country);
  EXPECT_TRUE(form().rule_name.empty());
  EXPECT_TRUE(form().rule_kinds.empty());
  EXPECT_FALSE(form().rule_reason);

  // Equal years, only a last year, a place found by its one name, a note.
  type("Lipowiec", "", "1900", GapScopeKind::Place);
  d.send(field(GapRuleReason{SearchOutcome::Destroyed}));
  d.send(field(GapRuleNote{" burnt "}));
  d.send(m::GapRuleAdd{});
  type("Nowa", "1800", "1800");
  d.send(m::GapRuleAdd{});
  ASSERT_EQ(rules().size(), 3u);
  // A place is stored by its id, not by the typed name. The single match for "Lipowiec" is L1.
  EXPECT_EQ(rules()[1].scope, (GapScope{GapScopeKind::Place, "L1"}));
  EXPECT_EQ(rules()[1].explanation, (NoEvidence{"burnt", SearchOutcome::Destroyed}));
  EXPECT_FALSE(rules()[1].from);
  // A country is kept as typed and not looked up among the places, so the two places called Nowa
  // do not matter. Its years, 1800 to 1800, show that an equal pair is a valid range.
  EXPECT_EQ(rules()[2].scope, (GapScope{GapScopeKind::Country, "Nowa"}));
  EXPECT_EQ(load_gap_rules(ws().vault_root).rules, rules());
}

TEST_F(GapRulesFixture, RemovalAsksFirstAndKeepsUnreadEntriesAndExtraKeys) {
  // One readable rule with a key the form does not know, and one entry that cannot be read as a
  // rule. Both have to survive a rewrite of the file.
  open("[[rule]]\ncountry = \"Wales\"\nreason = \"destroyed\"\nzeta = 7\n\n[[rule]]\nreason = \"nonsense\"\n");
  ASSERT_EQ(rules().size(), 1u);
  type("Scotland");
  d.send(m::GapRuleAdd{});
  const std::string two = on_disk();
  EXPECT_NE(two.find("zeta = 7"), std::string::npos);
  EXPECT_NE(two.find("nonsense"), std::string::npos);

  // Asking to remove opens the confirmation and leaves the file as it was. Accepting it sends the
  // message that does the removal.
  d.send(m::GapRuleRemove{0});
  ASSERT_TRUE(ws().overlay && std::holds_alternative<ConfirmOverlay>(*ws().overlay));
  EXPECT_EQ(std::get<ConfirmOverlay>(*ws().overlay).title, lookup_text("gap_rules.remove_title"));
  EXPECT_EQ(on_disk(), two);
  d.send(m::ConfirmAccept{});
  ASSERT_EQ(rules().size(), 1u);
  // The list has moved up: Scotland was at index 1 and is now at 0. Indexes count readable rules,
  // not entries of the file.
  EXPECT_EQ(rules()[0].scope.name, "Scotland");
  // An index past the end (the list shrank meanwhile) changes nothing.
  d.send(m::GapRuleRemoveConfirmed{5});
  d.send(m::GapRuleRemoveConfirmed{0});
  EXPECT_TRUE(rules().empty());
  // The extra key went with the rule it belonged to, while the unread entry is still there
  // although no readable rule is left.
  EXPECT_EQ(on_disk(), "[[rule]]\nreason = \"nonsense\"\n");
}

TEST_F(GapRulesFixture, TheLastRuleGoneLeavesAnEmptyList) {
  open();
  type("Scotland");
  d.send(m::GapRuleAdd{});
  // Sends the confirmed removal directly, without the dialog.
  d.send(m::GapRuleRemoveConfirmed{0});
  // The file is kept with an empty array instead of being deleted.
  EXPECT_EQ(on_disk(), "rule = []\n");
}

TEST_F(GapRulesFixture, AFileWithTextWeDoNotKeepIsCopiedOnceBeforeItIsReplaced) {
  // The comment line is what a rewrite would lose, and so what calls for a copy.
  const std::string hand = "# rules of our family\n[[rule]]\ncountry = \"Wales\"\nreason = \"destroyed\"\n";
  open(hand);
  type("Scotland");
  d.send(m::GapRuleAdd{});
  EXPECT_EQ(slurp(ws().vault_root / "evidence_gaps.toml.bak"), hand);
  EXPECT_EQ(status(), lookup_text_with_args("status.settings_file_kept",
                                            {{"file", "evidence_gaps.toml"}, {"copy", "evidence_gaps.toml.bak"}}));
  EXPECT_EQ(rules().size(), 2u);
  // Cleared so that a status seen after the next add can come from that add alone.
  d.app().status.reset();
  type("England");
  d.send(m::GapRuleAdd{});
  EXPECT_FALSE(d.app().status);
  // The file now holds the app's own output, with no comment to lose, so the second add makes no
  // copy.
  EXPECT_FALSE(fs::exists(ws().vault_root / "evidence_gaps.toml.bak.1"));
  EXPECT_EQ(load_gap_rules(ws().vault_root).rules.size(), 3u);
  // A file changed outside again, with a comment: read again first, then
  // copied to the next free name by the change made once more.
  spit(file(), "# again\n" + slurp(file()));
  // The file no longer matches what was last read, so this removal is dropped and the file is read
  // again: still three rules. The second try goes through, and as ".bak" is taken the copy becomes
  // ".bak.1".
  d.send(m::GapRuleRemoveConfirmed{0});
  EXPECT_EQ(rules().size(), 3u);
  d.send(m::GapRuleRemoveConfirmed{0});
  EXPECT_EQ(rules().size(), 2u);
  EXPECT_TRUE(fs::exists(ws().vault_root / "evidence_gaps.toml.bak.1"));
}

TEST_F(GapRulesFixture, AnOutsideEditIsReadAgainAndTheChangeIsNotApplied) {
  open();
  type("Scotland");
  d.send(m::GapRuleAdd{});
  // Scotland is gone from the file and two other rules stand in its place, so saving the list in
  // memory would wipe out the outside edit.
  spit(file(), "[[rule]]\ncountry = \"Wales\"\nreason = \"destroyed\"\n\n[[rule]]\ncountry = \"Erin\"\nreason = \"not_kept\"\n");
  type("England", "1800");
  d.send(m::GapRuleAdd{});
  EXPECT_EQ(status(), lookup_text_with_args("status.settings_file_changed", {{"file", "evidence_gaps.toml"}}));
  EXPECT_EQ(*ws().gap_rules, load_gap_rules(ws().vault_root));
  EXPECT_EQ(form().rule_name, "England");  // the form keeps its values
  EXPECT_EQ(form().rule_from, "1800");
  // Made once more, it is applied over what was read.
  d.send(m::GapRuleAdd{});
  // Wales and Erin from the file plus England from the form. Scotland, dropped by the outside
  // edit, does not come back.
  EXPECT_EQ(load_gap_rules(ws().vault_root).rules.size(), 3u);

  // A removed file is a change too, and so is one created where none was.
  fs::remove(file());
  // With the file gone the removal is not applied either; the list is read as empty and no file is
  // created.
  d.send(m::GapRuleRemoveConfirmed{0});
  EXPECT_TRUE(rules().empty());
  EXPECT_FALSE(fs::exists(file()));
  spit(file(), "[[rule]]\ncountry = \"Wales\"\nreason = \"destroyed\"\n");
  d.send(m::QualityToggleRules{});  // opening the section reads it
  EXPECT_TRUE(form().rules_open);
  EXPECT_EQ(rules().size(), 1u);
}

TEST_F(GapRulesFixture, AFailedWriteSaysSoAndKeepsTheRuleInMemory) {
  open();
  // A directory that is not empty stands where the file should be, so the file can be neither
  // written nor moved into place.
  fs::create_directories(file() / "in-the-way");
  type("Scotland");
  d.send(m::GapRuleAdd{});
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  // Just the start of the text is compared, since what follows is the detail of the failure.
  EXPECT_TRUE(status().starts_with("Could not save the rules: ")) << status();
  EXPECT_EQ(rules().size(), 1u);
  EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(GapRulesFixture, ARuleChangeMarksEveryHealthScreenAndRefreshesTheFindings) {
  open();
  d.send(m::ShowResearchHealth{});
  // A second health screen outside the main tab, to show that the mark reaches the extra tabs too.
  ws().extra_tabs.push_back(ViewTab{ResearchHealthScreen{}});
  auto health = [&](ViewTab& tab) -> JobSlotState& { return tab.as<ResearchHealthScreen>()->job; };
  // Both marks are cleared first, so finding them set afterwards is the work of the add.
  health(ws().main_tab).dirty = false;
  health(ws().extra_tabs.back()).dirty = false;
  // An empty result is still a result. It has to be present here for its disappearance below to
  // mean something.
  ws().quality_scan.store_now(QualityScanResult{std::make_shared<const std::vector<Issue>>(),
                                                std::make_shared<const std::vector<Finding>>()});
  type("Scotland");
  d.send(m::GapRuleAdd{});
  EXPECT_TRUE(health(ws().main_tab).dirty);
  EXPECT_TRUE(health(ws().extra_tabs.back()).dirty);
  // The panel is closed: the findings go and the next showing scans afresh.
  EXPECT_FALSE(ws().quality_scan.result);
}

TEST_F(GapRulesFixture, AnUnsourcedFactsPaneCountsAgainWithTheNewRule) {
  open();
  d.send(m::ShowQuery{QueryEntityKind::People});
  d.send(m::QueryPreset{"people_unsourced_facts"});
  // The reference points into the main tab, so nothing sent below may replace that tab.
  QueryScreen& screen = *ws().main_tab.as<QueryScreen>();
  ASSERT_TRUE(screen.panes.at(0).job.result);
  // The three unsourced births from the vault.
  EXPECT_EQ((*screen.panes[0].job.result)->total, 3u);
  // Every birth in Lipowiec is explained: nobody is left.
  type("Lipowiec", "", "", GapScopeKind::Place);
  d.send(m::GapRuleAdd{});
  ASSERT_TRUE(screen.panes[0].job.result);
  // The rule names no years and no kinds, so it covers all three births at the place.
  EXPECT_EQ((*screen.panes[0].job.result)->total, 0u);
  d.send(m::GapRuleRemoveConfirmed{0});
  // Taking the rule away brings the count back, so the pane follows removals as well as adds.
  EXPECT_EQ((*screen.panes[0].job.result)->total, 3u);
}

}  // namespace
}  // namespace corvane::ui
