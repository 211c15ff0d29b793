// The query screen's CSV export through the App: readiness, the dialog and
// its answer, the write job, refusals; files read back from disk.
#include "gui/handlers/query_csv.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/app/app.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/background/export_jobs.hpp"
#include <fmt/format.h>
#include <algorithm>
#include "gui/app/screens/query.hpp"
#include "i18n/locale.hpp"
#include "query/registry_vault.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;

// Drives the export from the button's message through a queued dialog answer to the finished file,
// then calls the writer directly on results made by hand. The tests through the App start from a
// pane that already holds a fresh result, since three persons are evaluated at once. Files are
// compared as raw bytes, starting with this UTF-8 byte order mark, which Python's utf-8-sig codec
// strips again on reading.
constexpr std::string_view kCsvBom = "\xEF\xBB\xBF";

struct QueryCsvFixture : ::testing::Test {
  testing::Driver d{testing::registry_vault(3)};
  const fs::path out = corvane::testing::fresh_test_dir("query-csv");

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::ShowQuery{QueryEntityKind::People});
  }
  // Looks the pane up anew on each call; it needs an open vault with the query screen in front.
  QueryPane& pane() {
    QueryScreen* s = d.app().workspace()->main_tab.as<QueryScreen>();
    return s->panes.at(s->active_pane);
  }
};

TEST_F(QueryCsvFixture, AReadyPaneAsksForAFileAndWritesEveryRow) {
  const fs::path target = out / "people.csv";
  // The answer must be queued before the export is sent, because the dialog is answered while that
  // message is being handled.
  d.tasks().dialog_answers.push_back({target});
  // The limit on drawn rows must not cut the file: with one row visible, the third person is still
  // written.
  pane().visible_rows = 1;
  d.send(m::QueryExportCsv{});
  ASSERT_EQ(d.tasks().dialogs_shown.size(), 1u);
  const std::string text = slurp(target);
  ASSERT_TRUE(text.starts_with(kCsvBom));
  EXPECT_NE(text.find("Given1 Surname1"), std::string::npos);
  EXPECT_NE(text.find("Given3 Surname0"), std::string::npos);
  EXPECT_NE(testing::status_text(d.app()).find("people.csv"), std::string::npos);
}

TEST_F(QueryCsvFixture, ACancelledDialogWritesNothing) {
  // With no answer queued, the dialog is shown and counts as cancelled.
  d.send(m::QueryExportCsv{});
  EXPECT_EQ(d.tasks().dialogs_shown.size(), 1u);
  EXPECT_TRUE(fs::is_empty(out));
}

// Not ready: waiting for a job, stale, failed: the pending text, no dialog.
TEST_F(QueryCsvFixture, APaneThatIsNotReadyRefusesWithThePendingText) {
  // Each round first edits the query to get a fresh result, then spoils it. The spoiling has to
  // come right before the export, as another edit would recompute the result and make the pane
  // ready again.
  const auto refuse = [&](auto&& spoil) {
    d.send(m::QueryLeafValue{{}, ""});  // any edit: a fresh result again
    d.send(m::QueryAddCondition{{}});
    spoil(pane());
    d.send(m::QueryExportCsv{});
    EXPECT_EQ(testing::status_text(d.app()), lookup_text("query.export_pending"));
    EXPECT_TRUE(d.tasks().dialogs_shown.empty());
  };
  refuse([](QueryPane& p) { p.job.mark_dirty(); });
  // Begun and never answered, so the pane keeps waiting for this run.
  refuse([&](QueryPane& p) { p.job.begin(d.app().workspace()->data_revision); });
  refuse([&](QueryPane& p) {
    const JobToken t = p.job.begin(d.app().workspace()->data_revision);
    p.job.fail(t, d.app().clock->now());
  });
}

TEST_F(QueryCsvFixture, ATargetInsideTheVaultIsRefused) {
  const fs::path inside = d.app().workspace()->vault_root / "people.csv";
  // Sends the chosen target directly, with no dialog, so the refusal has to come from the step
  // that takes the target.
  d.send(m::QueryExportCsvTo{CsvTarget{inside, *pane().job.result}});
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_NE(testing::status_text(d.app()).find(lookup_text("status.export_inside_vault")), std::string::npos);
}

TEST_F(QueryCsvFixture, AnAnswerAfterTheVaultClosedStillWrites) {
  // Taken while the vault is still open, as pane() reaches through the workspace. The message
  // carries the result itself, so the write needs nothing from the closed vault.
  const Shared<QueryResult> result = *pane().job.result;
  d.app().phase = NoVault{};
  ASSERT_FALSE(d.app().vault_open());
  const fs::path target = out / "late.csv";
  d.send(m::QueryExportCsvTo{CsvTarget{target, result}});
  EXPECT_NE(slurp(target).find("Given2 Surname2"), std::string::npos);
}

TEST(QueryCsvWrite, EmptyResultsQuotedLabelsAndManyRowsAsReadByPython) {
  const fs::path dir = corvane::testing::fresh_test_dir("query-csv-write");
  EXPECT_EQ(*write_query_csv(dir / "empty.csv", QueryResult{}),
            path_display_text(dir / "empty.csv"));
  const std::string empty = slurp(dir / "empty.csv");
  EXPECT_TRUE(empty.starts_with(kCsvBom));
  // One line break means the header line alone, ended like any other line.
  EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 1);

  QueryResult big;
  big.columns = {QueryField::BirthDate};
  big.groups.push_back({"", {}});
  // Only row 0 has a label with a comma and quotes; the other 9,999 are plain.
  for (int i = 0; i < 10000; ++i)
    big.groups[0].rows.push_back(QueryRow{fmt::format("@I{}@", i), std::nullopt, i == 0 ? "Nowak, \"Jan\"" : "x",
                                          {"1900"}, {}, "", ""});
  big.total = 10000;
  const fs::path target = dir / "big.csv";
  ASSERT_TRUE(write_query_csv(target, big));
  const std::string text = slurp(target);
  // The field is quoted and its inner quotes doubled; the commas around it show that it is neither
  // the first nor the last field.
  EXPECT_NE(text.find(",\"Nowak, \"\"Jan\"\"\","), std::string::npos);
  // Python's csv module reads back the header and all rows, the quoted one whole.
  const std::string script = fmt::format(
      "python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')));"
      " sys.exit(0 if len(r)==10001 and r[1][1]=='Nowak, \\\"Jan\\\"' else 1)\" '{}'",
      target.string());
  // Zero needs python3 to be found and the script to count 10,001 records, the header plus 10,000
  // rows.
  EXPECT_EQ(std::system(script.c_str()), 0);

  // A target that cannot be written is an error, and an old file stays.
  EXPECT_FALSE(write_query_csv(dir, big));
}

}  // namespace
}  // namespace corvane::ui
