/*
 * Checks the rules for the one-line status bar: which new line may replace the shown one, how long
 * an error holds its place, what building an error line logs, and how the vault guards report a
 * busy vault. The fixture gives the App a FakeClock, so ages are exact and no test waits. The
 * guards draw on several sources: progress fields in the App and a write registry shared by the
 * whole process, which a test must leave as it found it.
 */
#include "gui/app/status.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "gui/app/app.hpp"
#include "i18n/locale.hpp"
#include "logging.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;

// The test keeps its own pointer to the clock that the App reads, so advancing it here moves the
// App's time as well.
struct StatusFixture : ::testing::Test {
  App app;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  void SetUp() override { app.clock = clock; }
};

StatusLine line(std::string text, StatusKind kind = StatusKind::Ordinary, bool persistent = false) {
  return {std::move(text), std::nullopt, kind, persistent};
}

// One case: what is shown, how long ago, pinned or not; the new line; what wins.
struct SetCase {
  const char* name;
  std::optional<StatusLine> shown;
  // Time that passes between showing the old line and offering the new one.
  std::chrono::milliseconds age;
  bool pinned;
  StatusLine incoming;
  bool replaced;
};

TEST_F(StatusFixture, SetStatusFollowsTheRules) {
  const StatusLine err = line("broken", StatusKind::Error);
  const StatusLine plain = line("saved");
  const StatusLine notice = line("drift", StatusKind::Ordinary, true);
  // The hold ends exactly at six seconds: at 5999 ms an ordinary line is refused, at 6 s it is
  // taken. Another error does not wait, but a persistent notice does. A pin refuses only the
  // ordinary, non-persistent line among these cases.
  const std::vector<SetCase> cases = {
      {"empty bar takes anything", std::nullopt, 0ms, false, plain, true},
      {"ordinary replaces ordinary", plain, 0ms, false, line("other"), true},
      {"error 3 s old keeps an ordinary line out", err, 3s, false, plain, false},
      {"error 5.999 s old still holds", err, 5999ms, false, plain, false},
      {"error 6 s old gives way", err, 6s, false, plain, true},
      {"a second error replaces at once", err, 0ms, false, line("worse", StatusKind::Error), true},
      {"a persistent notice waits for the error too", err, 1s, false, notice, false},
      {"pinned line drops an ordinary line", plain, 0ms, true, line("other"), false},
      {"pinned line takes a persistent notice", plain, 0ms, true, notice, true},
      {"pinned line takes an error", plain, 0ms, true, err, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.status = c.shown;
    // The state is written directly rather than through set_status, so the stamp has to be set by
    // hand and exists only together with a line.
    app.status_shown_at = c.shown ? std::optional(clock->now()) : std::nullopt;
    app.status_pinned = c.pinned;
    app.status_changes = 0;
    // This must follow the stamp, since the difference between the two is the age. The clock runs
    // on from case to case, which does no harm because only differences count.
    clock->advance(c.age);
    app.set_status(c.incoming);
    if (c.replaced) {
      EXPECT_EQ(app.status, c.incoming);
      EXPECT_EQ(app.status_changes, 1u);
      // A replacement is stamped with the present time, not with the stamp of the line it
      // replaced.
      EXPECT_EQ(app.status_shown_at, clock->now());
    } else {
      EXPECT_EQ(app.status, c.shown);
      EXPECT_EQ(app.status_changes, 0u);
    }
  }
}

TEST(StatusHold, SixWholeSeconds) {
  FakeClock clock;
  const Instant t0 = clock.now();
  // Without a stamp there is no hold that could have ended, so the answer is false rather than
  // true.
  EXPECT_FALSE(status_hold_over(std::nullopt, t0));
  EXPECT_FALSE(status_hold_over(t0, t0 + 5900ms));
  EXPECT_TRUE(status_hold_over(t0, t0 + 6s));
}

TEST(StatusLines, ErrorsAreLoggedUnderTheStatusTarget) {
  log::Capture capture;
  const StatusLine l = status_line_error("disk full");
  EXPECT_TRUE(l.is_error());
  EXPECT_FALSE(l.persistent);
  EXPECT_FALSE(l.detail);
  auto records = capture.records();
  // Exactly one record: building the line logs the error, without the line being shown in any App.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Error);
  EXPECT_EQ(records[0].target, "corvane_ui::gui::app::status");
  EXPECT_EQ(records[0].message, "disk full");
}

TEST(StatusLines, NoteWriteErrors) {
  set_locale("en");
  // A write without an error gives no line at all, so a caller can pass its result on
  // unconditionally.
  EXPECT_FALSE(report_note_write_error("I1", std::nullopt));
  struct Case {
    NoteWriteError::Kind kind;
    const char* shown;
  };
  for (const Case c : {Case{NoteWriteError::Kind::Io, "IO error: denied"}, Case{NoteWriteError::Kind::Yaml, "YAML error: denied"}}) {
    auto l = report_note_write_error("John", NoteWriteError{c.kind, "denied"});
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->is_error());
    EXPECT_NE(l->text.find("John"), std::string::npos) << l->text;
    EXPECT_NE(l->text.find(c.shown), std::string::npos) << l->text;
  }
}

// A workspace on a vault folder that exists only as a name: the guards read
// the process-wide write registry, nothing on disk.
void open_vault(App& app, std::filesystem::path root) {
  VaultWorkspace ws;
  ws.vault_root = std::move(root);
  app.phase = Ready{std::move(ws)};
}

// Each case sets the busy sources afresh and asks both guards. A refusal must return false and
// also leave an error line that names the cause.
TEST_F(StatusFixture, VaultIdleGuard) {
  set_locale("en");
  const std::string import_busy = lookup_text("status.import_busy");
  const std::string geocode_busy = lookup_text("status.geocode_busy");
  const std::string write_busy = lookup_text("status.write_busy");
  struct Case {
    const char* name;
    bool import, geocode_run, geocode_job, writing, snapshot;
    bool idle;               // check_vault_idle
    bool idle_for_snapshot;  // check_vault_idle_for_snapshot
    std::string shown;       // the error of check_vault_idle
  };
  // With import and geocoding both running, the import's text wins. A running snapshot blocks only
  // another snapshot: the general guard still answers idle and shows nothing.
  const std::vector<Case> cases = {
      {"nothing running", false, false, false, false, false, true, true, ""},
      {"import and geocoding: the import is named", true, true, false, false, false, false, false, import_busy},
      {"geocoding run", false, true, false, false, false, false, false, geocode_busy},
      {"geocoding job", false, false, true, false, false, false, false, geocode_busy},
      {"a write in flight", false, false, false, true, false, false, false, write_busy},
      {"a snapshot running", false, false, false, false, true, true, false, ""},
  };
  const std::filesystem::path root = "/guard-test/vault";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open_vault(app, root);
    app.import_progress.busy = c.import;
    app.geocode_progress = c.geocode_run   ? GeocodeProgress::online(0, 1, 0)
                           : c.geocode_job ? GeocodeProgress::offline()
                                           : GeocodeProgress{};
    app.auto_snapshot_running = c.snapshot;
    // The registry is keyed by the vault's root and outlives the App, so the start is paired with
    // a finish at the end of the case. A write left open would make the next case, which expects
    // an idle vault, fail.
    if (c.writing) note_vault_write_started(root);
    app.status.reset();
    EXPECT_EQ(check_vault_idle(app), c.idle);
    if (c.shown.empty()) {
      EXPECT_FALSE(app.status);
    } else {
      ASSERT_TRUE(app.status);
      EXPECT_EQ(app.status->text, c.shown);
      EXPECT_TRUE(app.status->is_error());
    }
    // Cleared so that the line checked next can only come from the snapshot guard.
    app.status.reset();
    EXPECT_EQ(check_vault_idle_for_snapshot(app), c.idle_for_snapshot);
    if (c.snapshot) {
      ASSERT_TRUE(app.status);
      // A running snapshot is reported with the same text as a write in flight.
      EXPECT_EQ(app.status->text, write_busy);
    }
    if (c.writing) note_vault_write_finished(root);
  }
}

// No vault counts as not idle, so the caller is stopped, but there is nothing busy to report and
// the bar stays empty.
TEST_F(StatusFixture, GuardsWithoutAVaultShowNothing) {
  EXPECT_FALSE(check_vault_idle(app));
  EXPECT_FALSE(check_vault_idle_for_snapshot(app));
  EXPECT_FALSE(app.status);
}

}  // namespace
}  // namespace corvane::ui
