// The health panel as drawn through the App's window view, with the scans'
// results installed by the test (no job runs): finding lists and their caps,
// the explain buttons, duplicate pages, snapshots.
#include "gui/quality/quality_panel.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/messages/edit_form.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/jobs/starters.hpp"
#include "gui/state/panels.hpp"
#include "gap_rules/evidence_scan.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "query/registry_vault.hpp"
#include "quality/issue.hpp"
#include "support/driver.hpp"

namespace corvane::ui {
namespace {

// Shows the panel with results the tests put in themselves. SetUp replaces the job starters before
// it opens the panel, so that no scan of the vault can overwrite those results.
struct QualityPanelFixture : ::testing::Test {
  testing::Driver d{testing::registry_vault(3)};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.app().job_starters = std::make_shared<JobStarters>();  // the test installs the results
    open(HealthSection::Quality);
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // Can be called again to change the tab: an open panel is left open, as a second toggle would
  // close it, and just the tab message is sent.
  void open(HealthSection tab) {
    if (!panel_visible(ws().panel_layout, PanelId::Health)) {
      d.send(m::TogglePanel{PanelId::Health});
      // The panel slides open over 200 ms; until then it is drawn narrower
      // and a click on its controls lands beside them.
      d.advance(std::chrono::milliseconds(250));
    }
    d.send(m::HealthTab{tab});
  }
  // Stores both lists as one finished scan and replaces the result before it. A view that is
  // already built needs rebuild() to show them.
  void findings(std::vector<Issue> issues, std::vector<Finding> evidence) {
    ws().quality_scan.store_now(QualityScanResult{std::make_shared<const std::vector<Issue>>(std::move(issues)),
                                                  std::make_shared<const std::vector<Finding>>(std::move(evidence))});
  }
  // Compares the start of each drawn text, case included, so rows can be counted by a prefix they
  // share.
  std::size_t count_texts(tk::testing::Simulator& view, std::string_view prefix) {
    std::size_t n = 0;
    for (const auto& f : view.all_texts()) n += f.text.starts_with(prefix);
    return n;
  }
};

// The default code is one the quality tab lists itself; a place code such as "possible_same_place"
// would keep the issue out of that list.
Issue warning(std::string message, std::vector<std::string> people = {}, std::string_view code = "missing_birth") {
  return Issue{Severity::Warning, code, std::move(people), std::move(message)};
}

TEST_F(QualityPanelFixture, WithoutFindingsOnlyTheScanningTextShows) {
  auto& view = d.view({1280, 3000});
  // No result has been stored yet. This is not the same as the empty result stored next, which
  // ends the scanning text and shows that nothing was found.
  EXPECT_TRUE(view.find_text(lookup_text("quality.scanning")));
  EXPECT_FALSE(view.find_text(lookup_text("quality.issues")));
  findings({}, {});
  view.rebuild();
  EXPECT_FALSE(view.find_text(lookup_text("quality.scanning")));
  EXPECT_TRUE(view.find_text("Data consistency"));
  EXPECT_TRUE(view.find_text(lookup_text("quality.none")));
}

TEST_F(QualityPanelFixture, IssueListsAreCappedAtOneHundredRows) {
  // At 100 all rows fit and no further line is due; 101 leaves 1 over, and 1250 leaves 1250 - 100
  // = 1150.
  for (const auto& [n, more] : std::vector<std::pair<std::size_t, std::string>>{{100, ""}, {101, "1"}, {1250, "1150"}}) {
    std::vector<Issue> issues;
    for (std::size_t i = 0; i < n; ++i) issues.push_back(warning(fmt::format("issue {}", i)));
    findings(std::move(issues), {});
    // Asks for a tall window, to give a hundred rows room.
    auto& view = d.view({1280, 8000});
    EXPECT_EQ(count_texts(view, "issue "), 100u) << n;
    const std::string line = more.empty() ? "" : lookup_text_with_args("quality.more", {{"n", more}});
    if (more.empty()) {
      // The line for the rest starts with a plus sign, so no text with that start means no such
      // line.
      EXPECT_EQ(count_texts(view, "+"), 0u);
    } else {
      EXPECT_TRUE(view.find_text(line)) << line;
    }
  }
}

TEST_F(QualityPanelFixture, PlaceCodesAreLeftToTheirTabAndTheSummaryCountsTheRest) {
  findings({warning("a"), warning("b"), warning("c"), warning("place", {}, "possible_same_place")}, {});
  auto& view = d.view({1280, 3000});
  // Four warnings are stored, and the one with the place code is left out of the number as well as
  // the list.
  EXPECT_TRUE(view.find_text("0 errors \xC2\xB7 3 warnings"));
  EXPECT_FALSE(view.find_text("place"));
  findings({warning("place", {}, "possible_same_place")}, {});
  view.rebuild();
  // With nothing but a place issue the tab reads as if there were no findings, rather than showing
  // a summary of zero.
  EXPECT_TRUE(view.find_text(lookup_text("quality.none")));
}

TEST_F(QualityPanelFixture, ExplainIsOfferedOnlyForUnsourcedFactsOfAPerson) {
  // Just the first finding gives a button: the second is unsourced but names no person, the third
  // names one but is a conflict, and the fourth is already explained.
  findings({}, {Finding{EvidenceConflictKind::Unsourced, "unsourced_fact", {"@I1@"}, "birth of Given1"},
                Finding{EvidenceConflictKind::Unsourced, "unsourced_fact", {}, "nobody's fact"},
                Finding{EvidenceConflictKind::Conflict, "conflicting_dates", {"@I2@"}, "two dates"},
                Finding{EvidenceConflictKind::Explained, "explained_gap", {"@I3@"}, "lost register"}});
  auto& view = d.view({1280, 3000});
  EXPECT_EQ(count_texts(view, lookup_text("quality.explain")), 1u);
  // The explained finding is not lost; it waits behind a toggle that gives the number, here 1.
  EXPECT_FALSE(view.find_text("lost register"));
  const std::string toggle = "\xE2\x96\xB8 " + lookup_plural_text("quality.explained", 1);
  ASSERT_TRUE(view.find_text(toggle));
  // A click on the toggle's drawn text opens the list.
  ASSERT_TRUE(view.click(toggle));
  // The open state is kept in the workspace, so it holds when the view is built again.
  EXPECT_TRUE(ws().health.show_explained);
  view.rebuild();
  EXPECT_TRUE(view.find_text("lost register"));
}

TEST_F(QualityPanelFixture, DuplicatePagesShowThirtyMoreAtATime) {
  open(HealthSection::Duplicates);
  // Columns are pairs stored, presses of the button, cards drawn and pairs left over. With 75
  // pairs one press gives two pages of 30, so 60 cards and 15 left.
  for (const auto& [pairs, presses, cards, more] :
       std::vector<std::tuple<std::size_t, int, std::size_t, std::size_t>>{{30, 0, 30, 0}, {31, 0, 30, 1}, {75, 1, 60, 15}}) {
    std::vector<DuplicatePair> list;
    // Every pair gets the same score, so the text "87%" stands for one card and can be counted.
    for (std::size_t i = 0; i < pairs; ++i) list.push_back(DuplicatePair{fmt::format("@K{}@", i), fmt::format("@D{}@", i), 87, "why"});
    ws().duplicate_scan.store_now(std::make_shared<const std::vector<DuplicatePair>>(std::move(list)));
    // Back to one page, since the number of pages would otherwise carry over from the row before.
    ws().health.duplicate_pages = 1;
    for (int p = 0; p < presses; ++p) d.send(m::DuplicatesShowMore{});
    auto& view = d.view({1280, 30000});
    EXPECT_EQ(count_texts(view, "87%"), cards) << pairs;
    if (more) {
      EXPECT_TRUE(view.find_text(lookup_text_with_args("duplicates.show_more", {{"n", fmt::format("{}", more)}})));
    }
  }
  // A pair dismissed the other way round is the same pair.
  ws().dismissed_pairs = {{"@D0@", "@K0@"}};
  // The loop's last list is still stored: 75 pairs, the first being K0 with D0. The dismissal
  // names them as D0 with K0 and must still hide that one pair, which leaves 74. The result is an
  // optional holding a shared pointer, hence the two dereferences.
  const auto& pairs = **ws().duplicate_scan.result;
  EXPECT_EQ(visible_duplicate_pairs(pairs, ws().dismissed_pairs).size(), pairs.size() - 1);
}

// Two namesakes born the same year: "keep" and "merge into" must still be
// told apart, by each person's id and life years.
TEST(DuplicatePairLines, NamesakesAreToldApartByIdAndLifeYears) {
  // Has its own driver because the shared fixture's vault does not hold these two people.
  testing::Driver d([](testing::ScratchHome& home) {
    const std::filesystem::path vault = testing::registry_vault_path(home);
    std::filesystem::create_directories(vault / "Persons");
    // Given name, surname and birth year are the same for both, so the id and the year of death,
    // 1950 or 1961, are all that can tell them apart.
    for (const auto& [id, died] : std::vector<std::pair<int, int>>{{1, 1950}, {2, 1961}})
      corvane::testing::spit(vault / "Persons" / fmt::format("I{}.md", id),
                             fmt::format("---\ntype: person\ngedcom_id: \"@I{}@\"\ngiven: Anna\nsurname: Lis\n"
                                         "born: \"1900\"\ndied: \"{}\"\n---\n",
                                         id, died));
    home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"reg\"\nname = \"Registry\"\npath = \"{}\"\n",
                                    vault.string()));
  });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.app().job_starters = std::make_shared<JobStarters>();
  VaultWorkspace& ws = *d.app().workspace();
  d.send(m::TogglePanel{PanelId::Health});
  d.advance(std::chrono::milliseconds(250));
  d.send(m::HealthTab{HealthSection::Duplicates});
  // The order within the pair matters: the first person is expected on the first line and the
  // second on the second.
  ws.duplicate_scan.store_now(std::make_shared<const std::vector<DuplicatePair>>(
      std::vector<DuplicatePair>{DuplicatePair{"@I1@", "@I2@", 95, "same name and birth year"}}));
  auto& view = d.view({1280, 3000});
  std::vector<std::string> lines;
  for (const auto& f : view.all_texts())
    if (f.text.starts_with("Anna Lis")) lines.push_back(f.text);
  // Exactly two lines start with the name. A third would make the checks by position below
  // unreliable.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("I1"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("1950"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("I2"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("1961"), std::string::npos) << lines[1];
}

TEST_F(QualityPanelFixture, SnapshotsShowTheirDayAndCompareBySubject) {
  open(HealthSection::History);
  // The first date has a time and an offset, of which the day alone is shown; the second is
  // shorter than a full day and is shown as it is.
  ws().history_commits = {GitCommit{"abc1234", "edit Given1", "2024-05-01 12:34:56 +0200"}, GitCommit{"def5678", "start", "2024"}};
  auto& view = d.view({1280, 3000});
  EXPECT_TRUE(view.find_text("2024-05-01"));
  EXPECT_TRUE(view.find_text("2024"));
  // No path differs from a snapshot yet, so the button to restore is not offered, not even with a
  // zero.
  EXPECT_FALSE(view.find_text(lookup_plural_text("history.restore_snapshot", 0)));
  // The changed paths belong to the app, not the workspace. One path gives the singular form of
  // the button's text.
  d.app().drift_paths = {"Persons/I1.md"};
  view.rebuild();
  EXPECT_TRUE(view.find_text(lookup_plural_text("history.restore_snapshot", 1)));
  // A long history lists the newest hundred and says how many more there are.
  ws().history_commits.clear();
  // Seven hex digits give each of the thousand snapshots its own id.
  for (int i = 0; i < 1000; ++i) ws().history_commits.push_back(GitCommit{fmt::format("{:07x}", i), fmt::format("snap {}", i), "2024"});
  view.rebuild();
  EXPECT_EQ(count_texts(view, "snap "), 100u);
  // 1000 snapshots less the 100 listed.
  EXPECT_TRUE(view.find_text(lookup_text_with_args("quality.more", {{"n", "900"}})));
}

}  // namespace
}  // namespace corvane::ui
