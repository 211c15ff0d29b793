/*
 * Runs the app's background jobs by sending messages and checks when a job starts, which answers
 * its slot takes, and what a changed vault or closed view does to a run in flight. A test installs
 * the starters it wants, puts a screen or panel on show, then sends a status tick; that pass
 * starts what is due and returns the messages handled, answers included. Real jobs answer within
 * the same send, while held ones only record their tokens and leave the answering to the test.
 * Results are read back from slots in the workspace, so starters must be installed before the pass
 * under test.
 */
#include "gui/jobs/screen_jobs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "duplicates/duplicate_scan.hpp"
#include "gap_rules/evidence_scan.hpp"
#include "quality/issue.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/background/spawn.hpp"
#include "gui/state/panels.hpp"
#include "logging.hpp"
#include "query/eval_run.hpp"
#include "quality/health.hpp"
#include "stats/vault_stats.hpp"
#include "gui/app/screens/history_diff.hpp"
#include "snapshot_probe.hpp"
#include "jobs/lis_vault.hpp"
#include "support/driver.hpp"
#include "support/forwarding_profile.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;
using namespace std::chrono_literals;

using testing::write_lis_vault;

// Without `born` the person has no birth event at all, not one with an empty date; the duplicate
// test relies on this for its pairs without years.
Person person(std::string id, std::optional<std::string> given, std::optional<std::string> surname,
              std::optional<std::string> born = std::nullopt) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  if (born) {
    Event birth;
    birth.kind = EventKind::Birth;
    birth.date = std::move(born);
    p.birth = std::move(birth);
  }
  return p;
}

// The product's profile with the background modules and analyses a test
// asks for.
class TestProfile final : public testing::ForwardingProfile {
 public:
  // `base` is the profile the app had before the test. Loops wrap that saved profile afresh for
  // each case, so wrappers do not pile up, and put it back at the end.
  TestProfile(std::shared_ptr<const ProductProfile> base, std::vector<std::uint8_t> modules,
              std::vector<AnalysisEntry> analyses)
      : ForwardingProfile(std::move(base)), modules_(std::move(modules)), analyses_(std::move(analyses)) {}
  std::vector<std::uint8_t> analysis_modules() const override { return modules_; }
  std::vector<AnalysisEntry> analyses() const override { return analyses_; }

 private:
  // The cases below pin what the numbers switch: without 2 the statistics job does not start,
  // without 3 the research health job does not, and the quality scan needs 0 or 1, either being
  // enough.
  std::vector<std::uint8_t> modules_;
  std::vector<AnalysisEntry> analyses_;
};

// Opens the vault with the app's own starters in place. A test that counts starts therefore calls
// `use` first, since any message sent before that may already start a job.
struct JobsFixture : ::testing::Test {
  testing::Driver d{write_lis_vault};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  App& app() { return d.app(); }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // The tick carries nothing of its own; it is sent for the job pass that follows a message. The
  // returned list also holds the answers of jobs that finished during the send, which is what
  // `count_of` counts.
  std::vector<Message> message() { return d.send(m::StatusTick{}); }
  // Swaps in a whole new table instead of editing the current one. An empty list switches all jobs
  // off, so a test can arrange panels and screens without starting anything early.
  void use(std::vector<JobStarter> starters) {
    auto table = std::make_shared<JobStarters>();
    table->list = std::move(starters);
    app().job_starters = std::move(table);
  }
  // The tab is set before the panel opens because the toggle is itself a message with a job pass,
  // which would otherwise see the old tab. The visibility check matters as well: toggling a panel
  // that is already open would close it.
  void open_health(HealthSection tab) {
    app().health_tab = tab;
    if (!panel_visible(ws().panel_layout, PanelId::Health)) d.send(m::TogglePanel{PanelId::Health});
    ASSERT_TRUE(panel_visible(ws().panel_layout, PanelId::Health));
  }
  // Null when the main tab shows another kind of screen. The pointer leads into the tab, so fetch
  // it again after a screen change instead of keeping it.
  StatsScreen* stats() { return ws().main_tab.as<StatsScreen>(); }
  template <class M>
  static std::size_t count_of(const std::vector<Message>& handled) {
    std::size_t n = 0;
    for (const Message& m : handled) n += m.get_if<M>() != nullptr;
    return n;
  }
};

// --- The slot protocol through the App, with a job the test answers ------------

// A job on the statistics screen's slot that only notes its token: the test
// sends its answer (StatsReady / StatsFailed) when it likes.
struct HeldJob {
  // One token per start, in order: the size is the number of runs started, and `tokens[i]` is what
  // an answer to run i must carry.
  std::vector<JobToken> tokens;
};

// Keeps the rest of the real statistics starter and replaces only the view test and the job. The
// view test asks for nothing but a statistics screen in the main tab.
JobStarter held_stats_starter(HeldJob& job) {
  JobStarter s = statistics_starter();
  s.on_view = [](const App& app, const JobPass&) { return app.workspace()->main_tab.as<StatsScreen>() != nullptr; };
  // `job` is captured by reference, so it must outlive the installed table. The empty task sends
  // no answer, which leaves the slot running until the test sends StatsReady or StatsFailed with
  // the recorded token.
  s.job = [&job](App&, const JobPass&, std::size_t, JobToken token) {
    job.tokens.push_back(token);
    return tk::Task::none();
  };
  return s;
}

struct HeldJobs : JobsFixture {
  HeldJob job;
  void SetUp() override {
    JobsFixture::SetUp();
    // Installed before the screen is shown, so that the first run is already a held one. Every
    // test of this fixture begins with exactly one run in flight, `job.tokens[0]`.
    use({held_stats_starter(job)});
    app().show_screen_in_tab(StatsScreen{});
    message();
    ASSERT_EQ(job.tokens.size(), 1u);
  }
  // Only the first call finds the person to erase. Later calls still count as changes, because
  // asking for the tree through `tree_mut` is enough, whether or not its content differs
  // afterwards.
  void change_vault() {
    app().tree_mut().persons.erase("@I3@");
    app().refresh_open_tabs();
  }
  // The figures themselves do not matter here, only whether a slot took them.
  static Shared<Stats> figures() { return Shared<Stats>{}; }
};

TEST_F(HeldJobs, ChangesWhileRunningGiveOneRerunAtAHigherGeneration) {
  for (int changes : {1, 2}) {
    SCOPED_TRACE(changes);
    // A fresh slot and an empty token list give both rounds the same start: nothing running,
    // nothing stored. The first round also gets rid of the run that SetUp left in flight.
    stats()->job = JobSlot<Shared<Stats>>{};
    job.tokens.clear();
    message();
    ASSERT_EQ(job.tokens.size(), 1u);
    for (int i = 0; i < changes; ++i) {
      change_vault();
      message();
    }
    EXPECT_EQ(job.tokens.size(), 1u) << "no second run while one is in flight";
    EXPECT_TRUE(stats()->job.dirty);

    // No `message()` is needed before the next checks: the pass after this answer starts the
    // rerun. With two changes the tokens still go from 1 to 2, not to 3, since `dirty` is a flag
    // and does not count changes.
    d.send(m::StatsReady{job.tokens[0], figures()});
    EXPECT_FALSE(stats()->job.result) << "computed from an older vault: dropped";
    ASSERT_EQ(job.tokens.size(), 2u) << "one rerun, started after the answer";
    EXPECT_GT(job.tokens[1].generation, job.tokens[0].generation);
    EXPECT_EQ(job.tokens[1].tree, ws().data_revision);
    message();
    EXPECT_EQ(job.tokens.size(), 2u);

    d.send(m::StatsReady{job.tokens[1], figures()});
    EXPECT_TRUE(stats()->job.result);
    EXPECT_FALSE(stats()->job.dirty);
  }
}

TEST_F(HeldJobs, ElevenResetsWhileRunningNeverGiveTwoRuns) {
  for (int i = 0; i < 11; ++i) {
    // A reset drops what the slot holds but not the fact that a run is still out. If it did, each
    // of the eleven passes would find a free slot and start another run beside the first.
    stats()->job.reset();
    message();
    EXPECT_EQ(job.tokens.size(), 1u) << "reset " << i;
  }
  d.send(m::StatsReady{job.tokens[0], figures()});
  EXPECT_FALSE(stats()->job.result) << "the retired run's answer is dropped";
  ASSERT_EQ(job.tokens.size(), 2u) << "its arrival frees the slot";
  d.send(m::StatsReady{job.tokens[1], figures()});
  EXPECT_TRUE(stats()->job.result);
}

TEST_F(HeldJobs, AResultForAClosedTabOrAnotherVaultChangesNothing) {
  const JobToken token = job.tokens[0];
  app().close_view(view::Stats{});
  ASSERT_EQ(ws().main_tab.as<StatsScreen>(), nullptr);
  const Revision revision = ws().data_revision;
  // Both kinds of answer are sent while no statistics screen exists, so there is no slot to take
  // them. The unchanged revision and token count show that they neither touch the vault nor start
  // a run.
  d.send(m::StatsReady{token, figures()});
  d.send(m::StatsFailed{token});
  EXPECT_EQ(ws().data_revision, revision);
  EXPECT_EQ(job.tokens.size(), 1u);

  // A new screen of the same kind has a slot of its own.
  app().show_screen_in_tab(StatsScreen{});
  message();
  ASSERT_EQ(job.tokens.size(), 2u);
  d.send(m::StatsReady{token, figures()});
  EXPECT_FALSE(stats()->job.result);
  EXPECT_TRUE(stats()->job.running) << "still waits for its own run";

  // The health panel's scans die with their vault.
  open_health(HealthSection::Duplicates);
  use({duplicate_scan_starter()});
  message();
  ASSERT_TRUE(ws().duplicate_scan.result);
  // Built by hand from the slot's current key and generation, so it matches the scan that just
  // finished. Its answers are then turned away because the vault is gone, not because the token is
  // wrong.
  const JobToken old{ws().duplicate_scan.key, ws().duplicate_scan.generation, ws().data_revision};
  // A load that ends in an error leaves no vault open. From here on the test asks `app()` only, as
  // `ws()` dereferences the workspace.
  d.send(m::VaultLoaded{std::unexpected(std::string("gone"))});
  ASSERT_FALSE(app().vault_open());
  d.send(m::DuplicatesScanned{old, std::make_shared<const std::vector<DuplicatePair>>()});
  d.send(m::QualityScanFailed{old});
  EXPECT_FALSE(app().vault_open());
}

// A job that throws every time: one warning per run, runs 2, 4 and 8 s
// apart, none in between however many messages come.
TEST_F(JobsFixture, AJobThatAlwaysThrowsWaitsLongerAfterEachFailure) {
  int runs = 0;
  JobStarter s = statistics_starter();
  s.on_view = [](const App& app, const JobPass&) { return app.workspace()->main_tab.as<StatsScreen>() != nullptr; };
  s.job = [&runs](App&, const JobPass&, std::size_t, JobToken token) {
    // The three callables are the work, the message for its value and the message for its failure.
    // The exception does not leave the job: it is logged as a warning and comes back as
    // StatsFailed, which makes the slot wait before the next run.
    return spawn_job(
        [&runs]() -> Shared<Stats> {
          ++runs;
          throw std::runtime_error("disk full");
        },
        [token](Shared<Stats> v) { return m::StatsReady{token, std::move(v)}; },
        [token](std::string) { return m::StatsFailed{token}; });
  };
  use({s});
  log::Capture capture;
  app().show_screen_in_tab(StatsScreen{});
  message();
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(capture.count(log::Level::Warn, "background task panicked: task "), 1u);
  EXPECT_EQ(capture.count(log::Level::Warn, "panicked with message \"disk full\""), 1u);
  EXPECT_TRUE(stats()->job.failed);

  int expected = 1;
  for (auto gap : {2s, 4s, 8s}) {
    for (int i = 0; i < 100; ++i) message();
    // Stopping 1 ms short and then adding it pins the moment exactly. Run 2 comes 2 s after the
    // first failure, run 3 at 6 s and run 4 at 14 s, counted from run 1; the hundred messages
    // before each wait must not bring it forward.
    d.advance(std::chrono::duration_cast<std::chrono::milliseconds>(gap) - 1ms);
    EXPECT_EQ(runs, expected) << "not before " << gap.count() << " s";
    d.advance(1ms);  // the failure's wake-up message arrives now
    ++expected;
    EXPECT_EQ(runs, expected) << "after " << gap.count() << " s";
    EXPECT_EQ(capture.count(log::Level::Warn, "background task panicked: "), static_cast<std::size_t>(expected));
  }

  // A change of the inputs ends the wait at once.
  d.advance(1s);
  // After four failures the next wait would be 16 s, so a fifth run only 1 s later can come from
  // nothing but the rebuild.
  stats()->rebuild();
  message();
  EXPECT_EQ(runs, expected + 1);
}

TEST(JobRetryDelay, DoublesFromTwoSecondsUpToAMinute) {
  // The delay is 2000 ms doubled for each failure after the first: five failures give 32000, a
  // sixth would give 64000 and is cut to 60000. The huge count guards the arithmetic, since
  // doubling that often without a bound would overflow.
  const std::vector<std::pair<std::uint32_t, std::int64_t>> cases = {
      {1, 2000}, {2, 4000}, {3, 8000}, {4, 16000}, {5, 32000}, {6, 60000}, {7, 60000}, {40, 60000}, {4000000000u, 60000}};
  for (auto [failures, ms] : cases) EXPECT_EQ(job_retry_delay(failures).count(), ms) << failures;
}

TEST(JobPanicText, NamesTheRunAndQuotesTheText) {
  // The log checks in the other tests search for pieces of this wording, so changing the text
  // means changing them too.
  EXPECT_EQ(job_panic_text(7, "disk full"), "task 7 panicked with message \"disk full\"");
  EXPECT_EQ(job_panic_text(7), "task 7 panicked");
}

// --- The progress runner ------------------------------------------------------------

TEST_F(JobsFixture, AProgressJobYieldsItsStagesInOrderThenItsCompletion) {
  struct Case {
    const char* name;
    bool throws;
  };
  for (const Case& c : {Case{"completes", false}, Case{"throws", true}}) {
    SCOPED_TRACE(c.name);
    log::Capture capture;
    const bool throws = c.throws;
    // The job is run outside any slot, and its messages are collected in the order sent. Both
    // endings use DataImported with an error text, simply so that "done" and "crashed" show which
    // of the two callbacks built the last message.
    const std::vector<Message> out = d.run_collect(spawn_progress_job(
        [throws](const ProgressSender& send) -> std::string {
          for (RewriteStage stage : {RewriteStage::Reading, RewriteStage::Writing, RewriteStage::Committing})
            send(static_cast<std::uint8_t>(stage));
          if (throws) throw std::runtime_error("bad file");
          return "done";
        },
        [](std::string text) { return m::DataImported{std::unexpected(std::move(text))}; },
        [](std::string) { return m::DataImported{std::unexpected(std::string("crashed"))}; }));
    // Three stages and one completion in both cases, because the throwing job fails only after its
    // last stage. Stages already sent are not taken back by the failure.
    ASSERT_EQ(out.size(), 4u);
    const std::vector<RewriteStage> expected = {RewriteStage::Reading, RewriteStage::Writing, RewriteStage::Committing};
    for (std::size_t i = 0; i < 3; ++i) {
      const auto* progress = out[i].get_if<m::RewriteProgress>();
      ASSERT_NE(progress, nullptr) << i;
      EXPECT_EQ(progress->v0, expected[i]);
    }
    const auto* done = out[3].get_if<m::DataImported>();
    ASSERT_NE(done, nullptr);
    ASSERT_FALSE(done->v0);
    EXPECT_EQ(done->v0.error(), c.throws ? "crashed" : "done");
    EXPECT_EQ(capture.count(log::Level::Warn, "background task panicked: task "), c.throws ? 1u : 0u);
    if (c.throws) {
      EXPECT_EQ(capture.count(log::Level::Warn, "panicked with message \"bad file\""), 1u);
    }
  }
}

// --- Copy-on-write ------------------------------------------------------------------

TEST_F(JobsFixture, AnEditWhileAJobHoldsTheGraphLeavesTheJobsGraphAsItWas) {
  // Makes the test a second owner of the graph, as a running job would be. That shared ownership
  // is what forces `tree_mut` to copy before it writes.
  const SharedTree held = app().vault_model_shared_snapshot();
  ASSERT_EQ(held, ws().tree);
  const Revision before = ws().data_revision;
  app().tree_mut().persons.erase("@I1@");
  EXPECT_GT(ws().data_revision, before);
  EXPECT_TRUE(held->persons.contains("@I1@"));
  EXPECT_FALSE(ws().tree->persons.contains("@I1@"));
  EXPECT_NE(held, ws().tree);

  // Once the job let go, the next edit writes in place.
  const FamilyTree* now = ws().tree.get();
  // `held` still keeps the old graph alive, but the workspace is the only owner of the new one, so
  // this edit needs no copy. `now` is a raw pointer for that reason: a shared one would add an
  // owner and force a copy.
  app().tree_mut().persons.erase("@I2@");
  EXPECT_EQ(ws().tree.get(), now);

  // The place index likewise, keyed on the place revision.
  const std::shared_ptr<const Gazetteer> places = ws().place_index;
  const Revision place_before = ws().place_revision;
  app().places_mut().entries.clear();
  EXPECT_GT(ws().place_revision, place_before);
  EXPECT_NE(places, ws().place_index);
}

TEST_F(JobsFixture, JobsOfOnePassShareOneGraphAndPlaceIndex) {
  // With no starters installed, opening the panel and showing the screen cannot start a job before
  // the recording wrappers are in place.
  use({});
  open_health(HealthSection::Quality);
  app().show_screen_in_tab(SnapshotScreen{});
  std::vector<SharedTree> graphs;
  std::vector<JobStarter> starters;
  for (JobStarter s : {quality_audit_starter(), year_snapshot_starter()}) {
    auto real = s.job;
    // `real` is a copy of the starter's own job, since `s` is moved into the list afterwards. The
    // wrapper takes its snapshot just before the real job starts, then lets that job run and
    // answer as usual.
    s.job = [real, &graphs](App& app, const JobPass& pass, std::size_t i, JobToken t) {
      graphs.push_back(app.vault_model_shared_snapshot());
      return real(app, pass, i, t);
    };
    starters.push_back(std::move(s));
  }
  use(std::move(starters));
  const FamilyTree* before = ws().tree.get();
  message();
  ASSERT_EQ(graphs.size(), 2u);
  EXPECT_EQ(graphs[0], graphs[1]);
  EXPECT_EQ(graphs[0].get(), before) << "no copy per start";
  EXPECT_TRUE(ws().quality_scan.result);
  EXPECT_TRUE(ws().main_tab.as<SnapshotScreen>()->job.result);
}

// --- The health panel ------------------------------------------------------------

TEST_F(JobsFixture, TheHealthPanelStartsTheScanOfItsTab) {
  struct Case {
    const char* name;
    bool panel;
    HealthSection tab;
    std::vector<std::uint8_t> modules;
    bool duplicates;
    bool quality;
  };
  const std::vector<Case> cases = {
      {"duplicates tab", true, HealthSection::Duplicates, {0, 1, 2, 3}, true, false},
      {"quality tab", true, HealthSection::Quality, {0, 1, 2, 3}, false, true},
      {"quality tab, audit module only", true, HealthSection::Quality, {0}, false, true},
      {"quality tab, evidence module only", true, HealthSection::Quality, {1}, false, true},
      {"quality tab, neither module", true, HealthSection::Quality, {2, 3}, false, false},
      {"panel closed", false, HealthSection::Quality, {0, 1, 2, 3}, false, false},
  };
  const auto base = app().profile;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().profile = std::make_shared<TestProfile>(base, c.modules, std::vector<AnalysisEntry>{});
    // Both slots are emptied so that a result left by the case before cannot pass for one of this
    // case.
    ws().duplicate_scan = {};
    ws().quality_scan = {};
    use({});
    if (c.panel) {
      open_health(c.tab);
    } else {
      app().health_tab = c.tab;
      if (panel_visible(ws().panel_layout, PanelId::Health)) d.send(m::TogglePanel{PanelId::Health});
    }
    use({duplicate_scan_starter(), quality_audit_starter()});
    const auto handled = message();
    EXPECT_EQ(ws().duplicate_scan.result.has_value(), c.duplicates);
    EXPECT_EQ(ws().quality_scan.result.has_value(), c.quality);
    // The slot shows only that a result is there; the count shows that exactly one job answered in
    // this pass, or none where none should start.
    EXPECT_EQ(count_of<m::DuplicatesScanned>(handled), c.duplicates ? 1u : 0u);
    EXPECT_EQ(count_of<m::QualityScanned>(handled), c.quality ? 1u : 0u);
  }
  app().profile = base;
}

TEST_F(JobsFixture, TheAuditRerunsOnALanguageChangeAndItsLateResultIsDroppedWhenThePanelCloses) {
  HeldJob held;
  JobStarter s = quality_audit_starter();
  s.job = [&held](App&, const JobPass&, std::size_t, JobToken token) {
    held.tokens.push_back(token);
    return tk::Task::none();
  };
  use({s});
  open_health(HealthSection::Quality);
  message();
  ASSERT_EQ(held.tokens.size(), 1u);
  auto lists = [] {
    return std::pair{std::make_shared<const std::vector<Issue>>(), std::make_shared<const std::vector<Finding>>()};
  };
  auto [issues, findings] = lists();
  d.send(m::QualityScanned{held.tokens[0], issues, findings});
  ASSERT_TRUE(ws().quality_scan.result);

  // The rerun starts in the pass of this very message, so the second token is there without a
  // further tick.
  d.send(m::SetLanguage{"en"});
  EXPECT_EQ(held.tokens.size(), 2u) << "a language change reruns the audit";
  EXPECT_TRUE(ws().quality_scan.result) << "the old lists stay meanwhile";

  // Closes the panel while the second run is still out. Its answer frees the slot, but no third
  // run follows, because the scan is no longer on view.
  d.send(m::TogglePanel{PanelId::Health});
  ASSERT_FALSE(panel_visible(ws().panel_layout, PanelId::Health));
  EXPECT_FALSE(ws().quality_scan.result) << "closing the panel drops the lists";
  d.send(m::QualityScanned{held.tokens[1], issues, findings});
  EXPECT_FALSE(ws().quality_scan.result) << "the late result is dropped";
  EXPECT_EQ(held.tokens.size(), 2u);
}

// The duplicate scan through the real job: a pair at the listing score is
// in, one below it is not; over 5,000 pairs the same 5,000 on every run.
TEST_F(JobsFixture, TheDuplicateScanListsFrom55AndKeepsTheSame5000) {
  use({duplicate_scan_starter()});
  open_health(HealthSection::Duplicates);
  FamilyTree& tree = app().tree_mut();
  tree.persons.clear();
  // Same given name, no years: 50 + 5, listed. Same first word, no years:
  // 35 + 5, compared and left out.
  for (Person p : {person("@I1@", "Jan", "Nowak"), person("@I2@", "Jan", "Nowak"), person("@I3@", "Jan Maria", "Lis"),
                   person("@I4@", "Jan", "Lis")})
    tree.persons.emplace(p.id, std::move(p));
  app().refresh_open_tabs();
  message();
  ASSERT_TRUE(ws().duplicate_scan.result);
  const auto& pairs = **ws().duplicate_scan.result;
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].score, 55);
  EXPECT_EQ(pairs[0].keep, "@I1@");
  EXPECT_EQ(pairs[0].drop, "@I2@");

  FamilyTree& many = app().tree_mut();
  many.persons.clear();
  // 120 persons of one name make 120 * 119 / 2 = 7140 pairs, more than the list may hold. Birth
  // years alternate between 1800 and 1801, so the cut has to choose among pairs with equal and
  // with differing years.
  for (int i = 0; i < 120; ++i) {
    Person p = person(fmt::format("@I{}@", i), "Jan", "Kowal", std::to_string(1800 + i % 2));
    many.persons.emplace(p.id, std::move(p));
  }
  app().refresh_open_tabs();
  message();
  ASSERT_TRUE(ws().duplicate_scan.result);
  // Copies the shared pointer, not the list, so the first result outlives its replacement by the
  // next run. The comparison below is by element and in order, so the same pairs in another order
  // would fail.
  const auto first = *ws().duplicate_scan.result;
  EXPECT_EQ(first->size(), kMaxDuplicatePairs);
  ws().duplicate_scan.mark_dirty();
  message();
  EXPECT_EQ(**ws().duplicate_scan.result, *first) << "the same 5,000 on the next run";
}

// --- The year snapshot ----------------------------------------------------------------

TEST_F(JobsFixture, TheSnapshotJobReadsTheScreensYearAndThePresenceSettingsAtStart) {
  use({year_snapshot_starter()});
  FamilyTree& tree = app().tree_mut();
  tree.persons.clear();
  for (Person p : {person("@I1@", "Jan", "Lis", "1800"), person("@I2@", "Ewa", "Lis", "1890")})
    tree.persons.emplace(p.id, std::move(p));
  const auto saved = testing::set_presence(100, 0);  // all persons, 100 years
  struct Case {
    std::int32_t year;
    std::size_t alive;
  };
  // A person counts from the birth year up to and including the hundredth year after it. The one
  // born in 1800 is in for 1800 and 1900 and out in 1901, when only the one born in 1890 is left.
  for (const Case& c : std::vector<Case>{{1799, 0}, {1800, 1}, {1890, 2}, {1900, 2}, {1901, 1}}) {
    SCOPED_TRACE(c.year);
    SnapshotScreen screen;
    screen.year = c.year;
    app().show_screen_in_tab(std::move(screen));
    message();
    const SnapshotScreen* shown = ws().main_tab.as<SnapshotScreen>();
    ASSERT_TRUE(shown->job.result);
    const testing::SnapshotFigures figures = testing::snapshot_figures(**shown->job.result);
    EXPECT_EQ(figures.year, c.year);
    EXPECT_EQ(figures.alive, c.alive);
  }
  testing::set_presence(saved.first, saved.second);
}

// --- Saved queries ---------------------------------------------------------------

TEST_F(JobsFixture, QueryPanesRunOneJobEachAndTheirResultsFindThemById) {
  use({saved_query_starter()});
  QueryScreen screen;
  screen.panes.resize(3);
  for (QueryPane& p : screen.panes) p.query = SavedQuery::for_entity(QueryEntityKind::People);
  // Gives the middle pane a current result, so the pass has no reason to run it. Its empty result
  // has a total of 0, while a real run over this vault gives 3, which tells the two apart.
  screen.panes[1].job.store_now(std::make_shared<const corvane::QueryResult>());
  const std::uint64_t first = screen.panes[0].id;
  app().show_screen_in_tab(std::move(screen));
  const auto handled = message();
  EXPECT_EQ(count_of<m::QueryRecomputed>(handled), 2u) << "three panes, one current: two jobs";
  QueryScreen* shown = ws().main_tab.as<QueryScreen>();
  EXPECT_EQ((*shown->panes[0].job.result)->total, 3u);
  EXPECT_EQ((*shown->panes[1].job.result)->total, 0u) << "the current pane kept its result";

  // Park the screen behind another: a result for its pane still lands, and
  // resets the rows shown.
  shown->panes[0].visible_rows = 1000;
  // Starts a run by hand so that the slot expects this token; the answer sent later is then taken
  // as current. No job is spawned for it.
  const JobToken token = shown->panes[0].job.begin(ws().data_revision);
  // Moves the query screen to the extra tabs. `shown` must not be used after this, so the pane is
  // looked up again there.
  app().show_screen_in_tab(StatsScreen{});
  use({});
  QueryPane* parked = nullptr;
  for (ViewTab& tab : ws().extra_tabs)
    if (QueryScreen* q = tab.as<QueryScreen>()) parked = &q->panes[0];
  ASSERT_NE(parked, nullptr);
  auto result = std::make_shared<corvane::QueryResult>();
  result->total = 42;
  d.send(m::QueryRecomputed{first, token, result});
  EXPECT_EQ((*parked->job.result)->total, 42u);
  EXPECT_EQ(parked->visible_rows, kQueryVisibleRows);

  // A pane that is gone takes nothing, and nothing breaks.
  d.send(m::QueryRecomputed{first + 1000, token, result});
  d.send(m::QueryRecomputeFailed{first + 1000, token});
}

TEST_F(JobsFixture, AVaultChangeRecomputesPanesAtOnceUpTo2000Persons) {
  for (const std::size_t persons : {std::size_t{2000}, std::size_t{2001}}) {
    SCOPED_TRACE(persons);
    use({});
    QueryScreen screen;
    screen.panes.resize(1);
    screen.panes[0].query = SavedQuery::for_entity(QueryEntityKind::People);
    app().show_screen_in_tab(std::move(screen));
    QueryPane& pane = ws().main_tab.as<QueryScreen>()->panes[0];
    // Puts the slot in the running state without a job behind it. With the starters switched off,
    // any result that appears can only come from `refresh_open_tabs`.
    const JobToken running = pane.job.begin(ws().data_revision);
    // The vault changes while the pane's job runs.
    FamilyTree& tree = app().tree_mut();
    tree.persons.clear();
    for (std::size_t i = 0; i < persons; ++i) {
      Person p = Person::create(fmt::format("P{}", i));
      tree.persons.emplace(p.id, std::move(p));
    }

    // At 2000 persons the refresh computes the result itself and leaves the slot up to date; at
    // 2001 it only marks the slot dirty and leaves the work to a job.
    app().refresh_open_tabs();
    const bool at_once = persons <= 2000;
    EXPECT_EQ(pane.job.result.has_value(), at_once);
    EXPECT_EQ(pane.job.dirty, !at_once);
    if (at_once) {
      EXPECT_EQ((*pane.job.result)->total, persons);
    }

    // The running job's answer: stale either way.
    d.send(m::QueryRecomputed{pane.id, running, std::make_shared<const corvane::QueryResult>()});
    if (at_once) {
      EXPECT_EQ((*pane.job.result)->total, persons) << "the late job result is dropped";
    } else {
      EXPECT_FALSE(pane.job.result);
      EXPECT_TRUE(pane.job.dirty);
    }
    app().show_screen_in_tab(StatsScreen{});
    ws().extra_tabs.clear();
  }
}

// --- Statistics and research health ---------------------------------------------

TEST_F(JobsFixture, TheFiguresScreensDeliverTheCoresRecordForTheShownGraph) {
  const auto base = app().profile;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> modules;
    bool stats;
    bool health;
  };
  const std::vector<Case> cases = {
      {"all modules", {0, 1, 2, 3}, true, true},
      {"no statistics module", {0, 1, 3}, false, true},
      {"no health module", {0, 1, 2}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().profile = std::make_shared<TestProfile>(base, c.modules, std::vector<AnalysisEntry>{});
    use({statistics_starter(), research_health_starter()});
    app().tree_mut().persons.emplace("@I9@", person("@I9@", "Ola", "Lis", "1900"));

    app().show_screen_in_tab(StatsScreen{});
    auto handled = message();
    EXPECT_EQ(count_of<m::StatsReady>(handled), c.stats ? 1u : 0u);
    const StatsScreen* s = ws().main_tab.as<StatsScreen>();
    ASSERT_EQ(s->job.result.has_value(), c.stats);
    if (c.stats) {
      // Compared by value with a direct computation on the same graph, so a job that read an older
      // graph or altered the figures on the way would fail.
      EXPECT_EQ(**s->job.result, compute_vault_stats(*ws().tree));
    }

    app().show_screen_in_tab(ResearchHealthScreen{});
    handled = message();
    EXPECT_EQ(count_of<m::HealthReady>(handled), c.health ? 1u : 0u);
    const ResearchHealthScreen* h = ws().main_tab.as<ResearchHealthScreen>();
    ASSERT_EQ(h->job.result.has_value(), c.health);
    if (c.health) {
      EXPECT_EQ(**h->job.result, compute_research_health(*ws().tree, GapRuleContext{ws().gap_rules->rules, nullptr}));
    }
    ws().extra_tabs.clear();
  }
  app().profile = base;
}

// --- History answers name their vault and request -------------------------------------

TEST_F(JobsFixture, HistoryAnswersForAnotherVaultOrAnOlderRequestAreDropped) {
  struct Case {
    const char* name;
    bool other_vault;
    int request_offset;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"the latest request of this vault", false, 0, true},
      {"an older request", false, -1, false},
      {"another vault", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts a statistics screen back in the main tab, so a history screen opened by the case before
    // cannot satisfy the check.
    app().show_screen_in_tab(StatsScreen{});
    ws().extra_tabs.clear();
    app().history_diff_request = 5;
    app().snapshot_request = 5;
    const fs::path vault = c.other_vault ? fs::path("/elsewhere") : ws().vault_root;
    // With both counters at 5, the offset gives 5 for the latest request and 4 for an older one.
    // The other-vault case keeps 5, so only the path can cause the drop.
    const std::uint64_t request = 5 + c.request_offset;
    d.send(m::HistoryDiffLoaded{vault, request, "abcd", std::nullopt, "t", std::vector<DiffEntry>{}});
    EXPECT_EQ(ws().main_tab.as<HistoryDiffScreen>() != nullptr, c.shown);

    app().status.reset();
    d.send(m::SnapshotDone{vault, request, snapshot::Nothing{}});
    EXPECT_EQ(app().status.has_value(), c.shown);
  }
}

// --- Analyses ----------------------------------------------------------------------

TEST_F(JobsFixture, AnAnalysisRunsOnlyWhenTheProductListsIt) {
  const auto base = app().profile;
  int runs = 0;
  auto entry = [&runs](std::string id) {
    return AnalysisEntry{id, "label", [&runs](const FamilyTree&) {
                           ++runs;
                           return std::shared_ptr<const AnalysisReport>();
                         }};
  };
  struct Case {
    const char* name;
    std::vector<std::string> listed;
    std::string shown;
    bool starts;
  };
  const std::vector<Case> cases = {
      {"this product lists none", {}, "ages", false},
      {"the second of two", {"ages", "names"}, "names", true},
      {"an id no entry has", {"ages", "names"}, "gone", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AnalysisEntry> entries;
    for (const std::string& id : c.listed) entries.push_back(entry(id));
    app().profile = std::make_shared<TestProfile>(base, std::vector<std::uint8_t>{0, 1, 2, 3}, entries);
    use({analysis_starter()});
    AnalysisScreen screen;
    screen.id = c.shown;
    app().show_screen_in_tab(std::move(screen));
    // Zeroed after the screen is shown, so only runs started by the next tick count.
    runs = 0;
    const auto handled = message();
    EXPECT_EQ(runs, c.starts ? 1 : 0);
    ASSERT_EQ(count_of<m::AnalysisReady>(handled), c.starts ? 1u : 0u);
    for (const Message& m : handled)
      if (const auto* ready = m.get_if<m::AnalysisReady>()) {
        // All entries share one counter, which cannot tell them apart; the id in the answer shows
        // that the listed analysis for this screen ran.
        EXPECT_EQ(ready->v1, c.shown);
      }
    EXPECT_EQ(ws().main_tab.as<AnalysisScreen>()->job.running, false);
  }
  app().profile = base;
}

}  // namespace
}  // namespace corvane::ui
