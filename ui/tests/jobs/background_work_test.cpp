/*
 * Drives the app's scheduling of background jobs with a table of fake job kinds and checks when a
 * slot starts a run, what an answer does to the slot, and which graph a job is handed. The fixture
 * opens a small vault and installs the table; a test then sets slot flags, sends a message so that
 * the app goes through the table, and reads the tokens the fake job noted. A fake run never
 * answers by itself, so a test plays the handler and calls accept or fail with a noted token. The
 * table refers to the FakeJob objects, which must outlive the messages sent while it is installed.
 * The last test uses the same message pass to check map geometry.
 */
#include "gui/jobs/starters.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/background/spawn.hpp"
#include "jobs/lis_vault.hpp"
#include "support/driver.hpp"

namespace corvane::ui {
namespace {


using testing::write_lis_vault;

// A job kind of the tests' own: its view is shown while `shown` is set, its
// one slot is `slot`, and its job notes the token it got and, when asked,
// takes the shared graph copy.
struct FakeJob {
  bool shown = true;
  bool takes_graph = false;
  JobSlot<int> slot;
  // One entry for each run started, so the size counts the starts.
  std::vector<JobToken> tokens;
  // Each entry owns a share of the graph, which is what forces a later edit onto a copy.
  std::vector<SharedTree> graphs;
};

// The lambdas hold a reference to the job, not a copy. A test may therefore assign a fresh FakeJob
// to the same object and the installed table goes on working with it.
JobStarter fake_starter(FakeJob& job) {
  return JobStarter{
      .name = "fake",
      .on_view = [&job](const App&, const JobPass&) { return job.shown; },
      .slots = [&job](App&) { return std::vector<SlotHandle>{slot_handle(job.slot)}; },
      .job =
          [&job](App& app, const JobPass&, std::size_t, JobToken token) {
            job.tokens.push_back(token);
            if (job.takes_graph) job.graphs.push_back(app.vault_model_shared_snapshot());
            // With no task there is no answer: the slot stays running until the test ends the run
            // itself.
            return tk::Task::none();
          },
      .start = {},
  };
}

// Only `a` is in the table at first; a test that needs `b` calls use() again. The vault must be
// open before ws() is called, since that dereferences the workspace.
struct BackgroundWork : ::testing::Test {
  testing::Driver d{write_lis_vault};
  FakeJob a, b;

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    use({&a});
  }
  // Replaces the whole table, so job kinds installed before no longer start.
  void use(std::vector<FakeJob*> jobs) {
    auto table = std::make_shared<JobStarters>();
    for (FakeJob* job : jobs) table->list.push_back(fake_starter(*job));
    d.app().job_starters = std::move(table);
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  void message() { d.send(m::StatusTick{}); }
};

// The cases amount to one rule: a slot starts when its view is shown, no run is in progress, and
// it is dirty or has no result. The failed flag alone neither starts nor stops a run. It is set
// directly here, not through fail(), so no retry delay holds back the "last run failed, no result"
// case.
TEST_F(BackgroundWork, TheSlotRuleDecidesWhatStarts) {
  struct Case {
    const char* name;
    bool shown;
    bool running;
    bool dirty;
    bool has_result;
    bool failed;
    bool starts;
  };
  const std::vector<Case> cases = {
      {"never run", true, false, false, false, false, true},
      {"view not shown", false, false, false, false, false, false},
      {"view not shown, stale", false, false, true, true, false, false},
      {"a run in progress", true, true, false, false, false, false},
      {"a run in progress, stale", true, true, true, true, false, false},
      {"result fits", true, false, false, true, false, false},
      {"result stale", true, false, true, true, false, true},
      {"last run failed, no result", true, false, false, false, true, true},
      {"last run failed, result kept", true, false, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a = FakeJob{};
    a.shown = c.shown;
    // A known starting point: a start must count on to exactly 7, and a pass that starts nothing
    // must leave 6.
    a.slot.generation = 6;
    a.slot.running = c.running;
    a.slot.dirty = c.dirty;
    a.slot.failed = c.failed;
    if (c.has_result) a.slot.result = 41;
    const JobToken before = a.slot.token;

    message();

    ASSERT_EQ(a.tokens.size(), c.starts ? 1u : 0u);
    if (c.starts) {
      // A token is made of the slot's key, the generation after counting up, and the data revision
      // at the start.
      EXPECT_EQ(a.tokens[0], (JobToken{a.slot.key, 7, ws().data_revision}));
      EXPECT_EQ(a.slot.token, a.tokens[0]);
      EXPECT_EQ(a.slot.generation, 7u);
      EXPECT_TRUE(a.slot.running);
      EXPECT_FALSE(a.slot.dirty);
    } else {
      EXPECT_EQ(a.slot.token, before);
      EXPECT_EQ(a.slot.generation, 6u);
      EXPECT_EQ(a.slot.running, c.running);
      EXPECT_EQ(a.slot.dirty, c.dirty);
    }
    EXPECT_EQ(a.slot.failed, c.failed) << "only the answer of a run changes it";
    EXPECT_EQ(a.slot.result.has_value(), c.has_result) << "a start keeps the result shown";
  }
}

// The desktop product offers the modules 0 to 3 and no analysis.
TEST_F(BackgroundWork, StartersSeeTheProductsModulesAndAnalyses) {
  struct Case {
    const char* name;
    std::function<bool(const JobPass&)> wants;
    bool starts;
  };
  const std::vector<Case> cases = {
      {"statistics module offered", [](const JobPass& p) { return p.offers_module(2); }, true},
      {"module not offered", [](const JobPass& p) { return p.offers_module(4); }, false},
      {"analysis the product lacks", [](const JobPass& p) { return p.analysis("kinship") != nullptr; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a = FakeJob{};
    auto table = std::make_shared<JobStarters>();
    JobStarter s = fake_starter(a);
    // The view test is replaced by the question put to the pass, so whether the job starts shows
    // what the pass answered.
    s.on_view = [&c](const App&, const JobPass& pass) { return c.wants(pass); };
    table->list.push_back(std::move(s));
    d.app().job_starters = table;
    message();
    EXPECT_EQ(a.tokens.size(), c.starts ? 1u : 0u);
  }
  // The last table's lambda refers to this test's local `cases`; an empty table drops it before
  // they go.
  d.app().job_starters = std::make_shared<JobStarters>();
}

// The key is what tells apart the tokens of two slots that have reached the same generation at the
// same revision.
TEST_F(BackgroundWork, EverySlotKeyIsItsOwn) {
  JobSlot<int> x, y;
  EXPECT_NE(x.key, y.key);
  EXPECT_NE(a.slot.key, b.slot.key);
  EXPECT_NE(x.key, 0u);
}

TEST(BackgroundWorkWithoutVault, NothingStarts) {
  testing::Driver closed([](testing::ScratchHome& home) { home.write_settings("update_check = false\n"); });
  closed.start();
  ASSERT_FALSE(closed.app().vault_open());
  FakeJob a;
  // Shown, dirty and without a result, this slot would be due by the slot rule; only the lack of
  // an open vault holds it back.
  a.slot.dirty = true;
  auto table = std::make_shared<JobStarters>();
  table->list.push_back(fake_starter(a));
  closed.app().job_starters = table;
  closed.send(m::StatusTick{});
  EXPECT_TRUE(a.tokens.empty());
  EXPECT_TRUE(closed.app().start_background_work().is_none());
  EXPECT_EQ(closed.app().vault_model_shared_snapshot(), nullptr);
}

TEST_F(BackgroundWork, TwoMessagesWithNothingChangedStartNothing) {
  use({&a, &b});
  message();
  ASSERT_EQ(a.tokens.size(), 1u);
  ASSERT_EQ(b.tokens.size(), 1u);
  message();
  EXPECT_EQ(a.tokens.size(), 1u) << "a run in progress is not started twice";

  // Both results arrive, as their handlers would take them.
  ASSERT_TRUE(a.slot.accept(a.tokens[0], 1, ws().data_revision));
  ASSERT_TRUE(b.slot.accept(b.tokens[0], 2, ws().data_revision));
  message();
  message();
  EXPECT_EQ(a.tokens.size(), 1u);
  EXPECT_EQ(b.tokens.size(), 1u);

  // A change marks one stale: only that one runs again, once.
  d.app().take_graph_revisions();
  // The data revision has already moved on, so the second token must carry the new one, not that
  // of the first run.
  a.slot.mark_dirty();
  message();
  message();
  ASSERT_EQ(a.tokens.size(), 2u);
  EXPECT_EQ(b.tokens.size(), 1u);
  EXPECT_EQ(a.tokens[1].tree, ws().data_revision);
  EXPECT_GT(a.tokens[1].generation, a.tokens[0].generation);
}

TEST_F(BackgroundWork, TheBatchHoldsEveryStartedJob) {
  auto table = std::make_shared<JobStarters>();
  for (FakeJob* job : {&a, &b}) {
    JobStarter s = fake_starter(*job);
    s.job = [job](App&, const JobPass&, std::size_t, JobToken token) {
      job->tokens.push_back(token);
      // The work returns its own token, so each message that comes out shows which run made it.
      return spawn_job([token] { return token; }, [](JobToken t) { return m::StatsReady{t, nullptr}; },
                       [](std::string) { return m::StatsFailed{JobToken{}}; });
    };
    table->list.push_back(std::move(s));
  }
  d.app().job_starters = table;
  // Called directly, not through a message, to have the batch in hand. The messages come out in
  // table order, `a` before `b`, which the pairs below rely on.
  const std::vector<Message> out = d.run_collect(d.app().start_background_work());
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(a.tokens.size(), 1u);
  ASSERT_EQ(b.tokens.size(), 1u);
  for (const auto& [message, token] : {std::pair{&out[0], a.tokens[0]}, std::pair{&out[1], b.tokens[0]}}) {
    const auto* ready = message->get_if<m::StatsReady>();
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->v0, token) << "the result carries its run's token";
  }
  // The answers were only collected, never delivered to the slots, so both still count as running.
  EXPECT_TRUE(d.app().start_background_work().is_none()) << "both slots wait for their runs";
}

// What a result or a failure does to the slot it is offered to.
TEST_F(BackgroundWork, AResultWithAStaleTokenIsIgnored) {
  // What happens between the start of a run and its answer. A result is stored only if its token
  // is the awaited one and its revision is still current. With the awaited token but an older
  // revision, the run ends and the slot turns dirty; with any other token the slot is left as it
  // is.
  enum class Then { Nothing, GraphChanged, Reset, AnotherRun };
  struct Case {
    const char* name;
    Then then;
    bool stored;
    bool dirty_after;
  };
  const std::vector<Case> cases = {
      {"the awaited run", Then::Nothing, true, false},
      {"computed from an older graph", Then::GraphChanged, false, true},
      {"slot reset meanwhile", Then::Reset, false, false},
      {"a later run awaited", Then::AnotherRun, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a = FakeJob{};
    a.slot.result = 7;
    // With a result held, the slot is due only when dirty.
    a.slot.dirty = true;
    message();
    ASSERT_EQ(a.tokens.size(), 1u);
    const JobToken old = a.tokens[0];
    switch (c.then) {
      case Then::Nothing:
        break;
      case Then::GraphChanged:
        // Moves the data revision past the one in the old token, while the slot still awaits that
        // token.
        d.app().take_graph_revisions();
        break;
      case Then::Reset:
        a.slot.reset();
        // The reset drops the result; it is put back so that the check below can tell a kept 7
        // from a stored 99.
        a.slot.result = 7;
        break;
      case Then::AnotherRun:
        // Ended by hand, as a slot with a run in progress would not start the later one.
        a.slot.running = false;
        a.slot.dirty = true;
        message();
        ASSERT_EQ(a.tokens.size(), 2u);
        break;
    }
    const JobSlotState before = a.slot;

    EXPECT_EQ(a.slot.accept(old, 99, ws().data_revision), c.stored);

    EXPECT_EQ(*a.slot.result, c.stored ? 99 : 7) << "the last result is kept";
    EXPECT_EQ(a.slot.dirty, c.dirty_after);
    EXPECT_EQ(a.slot.generation, before.generation);
    if (c.then == Then::AnotherRun) {
      EXPECT_TRUE(a.slot.running) << "the later run is still awaited";
      EXPECT_FALSE(a.slot.fail(old, d.app().clock->now())) << "nor does its failure count";
      EXPECT_TRUE(a.slot.running);
      EXPECT_FALSE(a.slot.failed);
    } else {
      EXPECT_FALSE(a.slot.running);
    }
    if (c.then == Then::GraphChanged) {
      // No mark_dirty is needed here: refusing the outdated result left the slot dirty.
      message();
      ASSERT_EQ(a.tokens.size(), 2u) << "the stale slot runs again for the new graph";
      EXPECT_EQ(a.tokens[1].tree, ws().data_revision);
    }
  }
}

TEST_F(BackgroundWork, AFailedRunKeepsTheResultAndATokenOfAnotherSlotMatchesNothing) {
  use({&a, &b});
  a.slot.result = 3;
  a.slot.dirty = true;
  message();
  // Both slots were started once, in the same pass, so their tokens differ by key alone.
  const JobToken ta = a.tokens.at(0), tb = b.tokens.at(0);
  EXPECT_FALSE(b.slot.accept(ta, 5, ws().data_revision)) << "keys keep one slot's answer from another";
  EXPECT_FALSE(a.slot.fail(tb, d.app().clock->now()));
  EXPECT_TRUE(b.slot.running);
  EXPECT_TRUE(a.slot.fail(ta, d.app().clock->now()));
  EXPECT_FALSE(a.slot.running);
  EXPECT_TRUE(a.slot.failed);
  EXPECT_EQ(a.slot.result, 3);
  ASSERT_TRUE(b.slot.accept(tb, 5, ws().data_revision));
  EXPECT_EQ(b.slot.result, 5);
  message();
  EXPECT_EQ(a.tokens.size(), 1u) << "a failure with a result kept does not start again by itself";
  // Without a result the job is due again once its retry delay is over.
  b.slot.reset();
  message();
  ASSERT_EQ(b.tokens.size(), 2u);
  EXPECT_TRUE(b.slot.fail(b.tokens[1], d.app().clock->now()));
  // The slot has no result and no run in progress, yet this message starts nothing: the retry
  // delay still holds.
  message();
  EXPECT_EQ(b.tokens.size(), 2u);
  // fail() was given the time of the app's clock, so moving the driver's clock on ends the delay
  // without real waiting.
  d.clock().advance(std::chrono::seconds(2));
  message();
  EXPECT_EQ(b.tokens.size(), 3u);
}

TEST_F(BackgroundWork, StoreNowTurnsAwayTheRunInProgress) {
  message();
  const JobToken old = a.tokens.at(0);
  // Stores 12 and ends the wait for the run, so its late 99 cannot overwrite the newer value.
  a.slot.store_now(12);
  EXPECT_FALSE(a.slot.running);
  EXPECT_FALSE(a.slot.accept(old, 99, ws().data_revision));
  EXPECT_EQ(a.slot.result, 12);
  message();
  EXPECT_EQ(a.tokens.size(), 1u) << "a stored result fits";
}

TEST_F(BackgroundWork, TheGraphCopyIsMadeOncePerChangeAndShared) {
  a.takes_graph = b.takes_graph = true;
  use({&a, &b});
  message();
  ASSERT_EQ(a.graphs.size(), 1u);
  ASSERT_EQ(b.graphs.size(), 1u);
  ASSERT_NE(a.graphs[0], nullptr);
  EXPECT_EQ(a.graphs[0], b.graphs[0]) << "jobs of one pass share one graph";
  EXPECT_EQ(ws().tree, a.graphs[0]) << "the open graph itself, no copy";
  EXPECT_EQ(a.graphs[0]->persons.size(), 3u);

  // A later pass without a change hands out the same copy.
  a.slot.running = false;
  // Made due by hand; `b` is still running and takes no second graph.
  a.slot.dirty = true;
  message();
  ASSERT_EQ(a.graphs.size(), 2u);
  EXPECT_EQ(a.graphs[1], a.graphs[0]);

  // A change: the running job's graph stays as it was, the next job gets the new one.
  ASSERT_TRUE(d.app().forget_note_in_graph(NoteKind::Person, "@I1@"));
  // The noted graphs are owners too, so removing one of the three persons goes to a new tree and
  // theirs keeps all three.
  EXPECT_NE(ws().tree, a.graphs[0]) << "written on a copy while jobs hold the graph";
  a.slot.running = false;
  a.slot.dirty = true;
  message();
  ASSERT_EQ(a.graphs.size(), 3u);
  EXPECT_NE(a.graphs[2], a.graphs[0]);
  EXPECT_EQ(a.graphs[2]->persons.size(), 2u);
  EXPECT_FALSE(a.graphs[2]->persons.contains("@I1@"));
  EXPECT_EQ(a.graphs[0]->persons.size(), 3u) << "an earlier copy never shows a later change";
  EXPECT_TRUE(a.graphs[0]->persons.contains("@I1@"));
}

TEST_F(BackgroundWork, AnEditWithNoJobHoldingTheGraphCopiesNothing) {
  a.shown = false;
  message();
  // A raw pointer on purpose: a shared one would count as a second owner and make the edit write
  // to a copy.
  const FamilyTree* before = ws().tree.get();
  ASSERT_EQ(ws().tree.use_count(), 1);
  const Revision revision = ws().data_revision;
  ASSERT_TRUE(d.app().forget_note_in_graph(NoteKind::Person, "@I1@"));
  EXPECT_EQ(ws().tree.get(), before) << "changed in place";
  // The address stays the same, so only the revision tells that the content changed.
  EXPECT_GT(ws().data_revision, revision);
  EXPECT_EQ(d.app().vault_model_shared_snapshot(), d.app().vault_model_shared_snapshot());
}

// Post-step C: a map's geometry laid out for other places is marked stale.
TEST_F(BackgroundWork, MapGeometryOfOlderPlacesIsMarkedStale) {
  struct Case {
    const char* name;
    bool main_tab;
    bool life_story;
    bool has_geometry;
    bool older_places;
    bool dirty;
  };
  const std::vector<Case> cases = {
      {"main map, current places", true, false, true, false, false},
      {"main map, older places", true, false, true, true, true},
      {"life story in an extra tab, older places", false, true, true, true, true},
      {"extra map, current places", false, false, true, false, false},
      {"no geometry held", true, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh revision for each case, so that one less stands for geometry laid out before the
    // places changed.
    ws().place_revision = next_revision();
    MapScreen map;
    map.life_story = c.life_story;
    map.has_geometry = c.has_geometry;
    map.geometry_place_revision = c.older_places ? ws().place_revision - 1 : ws().place_revision;
    ws().main_tab = ViewTab{HomeScreen{}};
    ws().extra_tabs.clear();
    if (c.main_tab) {
      ws().main_tab = ViewTab{std::move(map)};
    } else {
      ws().extra_tabs.push_back(ViewTab{TreeScreen{}});
      // The map goes behind another tab, so the pass has to look past the first extra tab to find
      // it.
      ws().extra_tabs.push_back(ViewTab{std::move(map)});
    }
    message();
    // The map was moved into its tab, so the mark is read from there and not from the local
    // variable.
    const MapScreen* shown = c.main_tab ? ws().main_tab.as<MapScreen>() : ws().extra_tabs.back().as<MapScreen>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->geometry_stale, c.dirty);
  }
}

}  // namespace
}  // namespace corvane::ui
