// The full background reload through the test driver, on a real vault
// folder: the numbering that lets a stale read be dropped, the write that
// lands during a read, the import that holds requests back, and the batches
// of the vault watcher.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/vault.hpp"
#include "gui/jobs/vault_load.hpp"
#include "gui/app/screens/snapshot.hpp"
#include "gui/state/tabs.hpp"
#include "gui/subscriptions/watcher_sub.hpp"
#include "gui/vault_ops/reload.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "support/driver.hpp"
#include "support/simulated_messages.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

std::string person_note(std::string_view given, std::string_view more = "") {
  return fmt::format("---\ntype: person\nid: \"@I1@\"\ngiven: {}\n{}---\n", given, more);
}

using testing::count_reloaded;

// The one TreeReloaded among a task's messages.
Message only_reloaded(const std::vector<Message>& messages) {
  EXPECT_EQ(count_reloaded(messages), 1u);
  for (const Message& m : messages)
    if (m.get_if<m::TreeReloaded>()) return m;
  return m::TreeReloaded{};
}

Message watcher_batch(std::size_t events) {
  TreeEventBatch batch;
  for (std::size_t i = 0; i < events; ++i) batch.events.push_back(WatchRemoved{fmt::format("Persons/P{}.md", i)});
  return m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(std::move(batch))};
}

// A driver with "Lis family" open: one person, Anna.
struct FullReload : ::testing::Test {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Lis family";
    spit(vault / "Persons" / "I1.md", person_note("Anna"));
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
        vault.string()));
  }};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  std::string name() {
    const auto& persons = ws().tree->persons;
    if (persons.size() != 1) return "<" + std::to_string(persons.size()) + " persons>";
    return persons.begin()->second.name.given.value_or("");
  }
  // Asks for a reload and returns the task of the read it started, not run.
  tk::Task request_and_hold() {
    d.app().full_reload_pending = true;
    tk::Task held = d.app().update(m::StatusTick{});
    EXPECT_TRUE(d.app().reload_in_flight);
    EXPECT_FALSE(d.app().full_reload_pending);
    return held;
  }
  // The outside edit of the one person's name.
  void rename_on_disk(std::string_view name) { spit(vault / "Persons" / "I1.md", person_note(name)); }
  // One finished write of this program into the vault.
  void land_a_write() { end_vault_write(begin_vault_write(vault)); }
};

TEST_F(FullReload, AnAppliedReadReplacesTheTreeMovesTheRevisionsAndRefreshesTheTabs) {
  d.app().show_screen_in_tab(SnapshotScreen{});
  ASSERT_TRUE(ws().main_tab.as<SnapshotScreen>());
  d.send(m::StatusTick{});  // the screen's first snapshot
  ASSERT_TRUE(ws().main_tab.as<SnapshotScreen>()->job.result);
  const std::uint64_t runs = ws().main_tab.as<SnapshotScreen>()->job.generation;
  const Revision data = ws().data_revision, tree = ws().tree_revision;
  spit(vault / "Persons" / "I1.md", person_note("Hanna", "born: 1840-04-23\n"));
  tk::Task held = request_and_hold();
  ASSERT_EQ(d.app().reload_in_flight->vault, vault);
  EXPECT_EQ(d.app().reload_in_flight->landed, vault_write_generation(vault));
  EXPECT_EQ(count_reloaded(d.run(std::move(held))), 1u);
  EXPECT_EQ(name(), "Hanna");
  EXPECT_GT(ws().data_revision, data);
  EXPECT_GT(ws().tree_revision, tree);
  EXPECT_NE(ws().data_revision, ws().tree_revision);
  const SnapshotScreen* snapshot = ws().main_tab.as<SnapshotScreen>();
  ASSERT_TRUE(snapshot);
  EXPECT_GT(snapshot->job.generation, runs) << "the open tab was refreshed and computed again";
  EXPECT_EQ(snapshot->year_span, std::optional(std::pair(1840, 1840)));
  EXPECT_FALSE(d.app().reload_in_flight);
  EXPECT_FALSE(d.app().full_reload_pending);
}

TEST_F(FullReload, TwoRequestsDuringAReadStartExactlyOneMoreRead) {
  tk::Task held = request_and_hold();
  const std::uint64_t first = d.app().reload_in_flight->read;
  const std::size_t jobs = d.tasks().jobs_run;
  for (int i = 0; i < 2; ++i) {
    d.app().full_reload_pending = true;
    d.send(m::StatusTick{});
    EXPECT_EQ(d.app().reload_in_flight->read, first) << "a request only sets the flag while a read runs";
    EXPECT_TRUE(d.app().full_reload_pending);
  }
  EXPECT_EQ(d.tasks().jobs_run, jobs);
  // The first result is received; the waiting request starts one read, whose
  // result is received in turn, and then nothing more.
  EXPECT_EQ(count_reloaded(d.run(std::move(held))), 2u);
  EXPECT_EQ(d.tasks().jobs_run, jobs + 2);
  EXPECT_FALSE(d.app().reload_in_flight);
  EXPECT_FALSE(d.app().full_reload_pending);
}

TEST_F(FullReload, ReadNumbersComeFromOneCounterAndRise) {
  const std::uint64_t a = next_reload_read_number();
  tk::Task held = request_and_hold();
  const std::uint64_t b = d.app().reload_in_flight->read;
  EXPECT_GT(b, a);
  EXPECT_GT(next_reload_read_number(), b);
  EXPECT_GE(a, 1u);
}

TEST_F(FullReload, ASaveLandingDuringAReadDropsItsResultAndANewReadFollows) {
  tk::Task held = request_and_hold();
  // The read happens before the save...
  const Message stale = only_reloaded(d.run_collect(std::move(held)));
  const Revision data = ws().data_revision;
  // ...which changes the note and lands while the result is on its way.
  rename_on_disk("Hanna");
  land_a_write();
  const auto handled = d.send(stale);
  EXPECT_EQ(count_reloaded(handled), 2u) << "the stale result, then the new read's";
  EXPECT_EQ(name(), "Hanna");
  EXPECT_EQ(d.app().reload_in_flight, std::nullopt);
  EXPECT_GT(ws().data_revision, data);
}

TEST_F(FullReload, AResultReadWhileAWriteIsInFlightIsDroppedAndReadAgainAfterIt) {
  tk::Task held = request_and_hold();
  const Message result = only_reloaded(d.run_collect(std::move(held)));
  const Revision data = ws().data_revision;
  {
    VaultWriteSession writing = begin_vault_write(vault);
    d.send(result);
    EXPECT_EQ(ws().data_revision, data);
    EXPECT_TRUE(d.app().full_reload_pending) << "the request waits for the write";
    EXPECT_FALSE(d.app().reload_in_flight);
    end_vault_write(std::move(writing));
  }
  EXPECT_EQ(count_reloaded(d.send(m::StatusTick{})), 1u);
  EXPECT_GT(ws().data_revision, data);
  EXPECT_FALSE(d.app().full_reload_pending);
}

TEST_F(FullReload, AResultWhoseMarkIsNotInFlightChangesNothing) {
  tk::Task held = request_and_hold();
  const QuietMark running = *d.app().reload_in_flight;
  rename_on_disk("Hanna");
  struct Case {
    const char* what;
    QuietMark mark;
  };
  const Case cases[] = {
      {"another vault", {vault.parent_path() / "Other family", running.landed, running.read}},
      {"an older read", {running.vault, running.landed, running.read - 1}},
      {"another generation", {running.vault, running.landed + 1, running.read}},
  };
  for (const Case& c : cases) {
    QuietMark mark = c.mark;
    const Message result = only_reloaded(d.run_collect(spawn_vault_reload_job(mark)));
    const Revision data = ws().data_revision;
    d.send(result);
    EXPECT_EQ(name(), "Anna") << c.what;
    EXPECT_EQ(ws().data_revision, data) << c.what;
    EXPECT_EQ(d.app().reload_in_flight, running) << c.what;
    EXPECT_FALSE(d.app().full_reload_pending) << c.what;
  }
  // The same vault named another way is the same vault.
  const QuietMark spelled{vault / "." / "", running.landed, running.read};
  d.send(only_reloaded(d.run_collect(spawn_vault_reload_job(spelled))));
  EXPECT_EQ(name(), "Hanna");
}

TEST_F(FullReload, ACopyOfAnAppliedResultChangesNothing) {
  const Message result = only_reloaded(d.run_collect(request_and_hold()));
  d.send(result);
  const Revision data = ws().data_revision;
  d.app().reload_in_flight = result.get_if<m::TreeReloaded>()->v0->mark;
  d.send(result);
  EXPECT_EQ(ws().data_revision, data);
  EXPECT_EQ(name(), "Anna");
}

TEST_F(FullReload, DuringAnImportRequestsWaitInTheFlag) {
  d.app().import_progress.busy = true;
  d.app().full_reload_pending = true;
  const std::size_t jobs = d.tasks().jobs_run;
  d.send(m::StatusTick{});
  d.send(watcher_batch(65));
  EXPECT_EQ(d.tasks().jobs_run, jobs);
  EXPECT_TRUE(d.app().full_reload_pending);
  EXPECT_FALSE(d.app().reload_in_flight);
  d.app().import_progress = {};
  EXPECT_EQ(count_reloaded(d.send(m::StatusTick{})), 1u) << "the read starts after the import";
}

TEST_F(FullReload, AWriteInFlightKeepsTheRequestAndNoVaultDropsIt) {
  {
    VaultWriteSession writing = begin_vault_write(vault);
    d.app().full_reload_pending = true;
    EXPECT_FALSE(d.app().start_full_vault_reload().has_value());
    EXPECT_TRUE(d.app().full_reload_pending);
    end_vault_write(std::move(writing));
  }
  d.app().phase = NoVault{};
  EXPECT_FALSE(d.app().start_full_vault_reload().has_value());
  EXPECT_FALSE(d.app().full_reload_pending);
}

// The read fails because the vault's folder went away while it was read:
// that is no failed save, and nothing of the vault is kept half.
TEST_F(FullReload, AReadFailingOnAVanishedFolderClosesTheVaultAndSaysSo) {
  tk::Task held = request_and_hold();
  fs::remove_all(vault);
  log::Capture capture;
  d.run(std::move(held));
  EXPECT_FALSE(d.app().reload_in_flight);
  EXPECT_FALSE(d.app().full_reload_pending);
  EXPECT_TRUE(std::holds_alternative<NoVault>(d.app().phase)) << "back at the picker";
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  EXPECT_EQ(d.app().status->text, lookup_text_with_args("status.vault_gone", {{"path", vault.string()}}));
  EXPECT_EQ(capture.count(log::Level::Error, "soft vault reload failed"), 0u);
  EXPECT_EQ(capture.count(log::Level::Warn, "is gone; the vault is closed"), 1u);
}

// --- The watcher's batches --------------------------------------------------

TEST_F(FullReload, WatcherBatchesUpToTheLimitGoToTheNoteRefreshLargerOnesAreReadInFull) {
  struct Case {
    std::size_t events;
    bool starts_read_itself;
  };
  for (const Case c : {Case{1, false}, Case{64, false}, Case{65, true}, Case{4096, true}}) {
    Message batch = watcher_batch(c.events);
    auto task = reload_own_case(d.app(), batch);
    ASSERT_TRUE(task) << c.events;
    // The note refresh ignores removed paths that held no record; a larger
    // batch starts the read at once.
    EXPECT_EQ(d.app().reload_in_flight.has_value(), c.starts_read_itself) << c.events;
    EXPECT_FALSE(d.app().full_reload_pending) << c.events;
    EXPECT_EQ(task->is_none(), !c.starts_read_itself) << c.events;
    d.run(std::move(*task));
    // Through the dispatcher the same: a read only for the larger batches.
    EXPECT_EQ(count_reloaded(d.send(batch)), c.starts_read_itself ? 1u : 0u) << c.events;
    EXPECT_FALSE(d.app().full_reload_pending) << c.events;
    EXPECT_FALSE(d.app().reload_in_flight) << c.events;
  }
}

TEST_F(FullReload, AWatcherBatchDuringAnImportIsDropped) {
  d.app().import_progress.busy = true;
  for (std::size_t events : {1u, 64u, 65u}) {
    Message batch = watcher_batch(events);
    auto task = reload_own_case(d.app(), batch);
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->is_none());
    EXPECT_FALSE(d.app().full_reload_pending) << events;
    EXPECT_FALSE(d.app().reload_in_flight) << events;
  }
}

TEST_F(FullReload, AnOutsideEditReachesTheTreeThroughTheWatcher) {
  ASSERT_TRUE(ws().watcher) << "the vault opened without its watcher";
  rename_on_disk("Hanna");
  // The watcher settles the change and reports it; the limit is generous
  // for a loaded machine.
  TreeEventBatch batch;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (batch.events.empty() && std::chrono::steady_clock::now() < deadline) {
    TreeEventWait found = wait_for_tree_events(*ws().watcher);
    if (auto* events = std::get_if<std::vector<TreeEvent>>(&found)) batch.events = std::move(*events);
  }
  ASSERT_FALSE(batch.events.empty()) << "no change reported";
  // A name edit of a person without relations is applied note by note.
  EXPECT_EQ(count_reloaded(d.send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(std::move(batch))})),
            0u);
  EXPECT_EQ(name(), "Hanna");
}

TEST(ReloadOwnCase, TakesOnlyTheWatchersBatches) {
  App app;
  Message other = m::StatusTick{};
  EXPECT_FALSE(reload_own_case(app, other).has_value());
}

}  // namespace
}  // namespace corvane::ui
