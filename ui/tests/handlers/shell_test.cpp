/*
 * Drives the status line and modal handlers on a bare App, with no window and no vault files.
 * State is set by hand, a message goes through App::update or a handler is called directly, and
 * then both the state and the returned task are examined. A workspace is supplied by putting Ready
 * into app.phase. Returned tasks are not run, so a started job shows by its bookkeeping alone.
 */
#include "gui/handlers/shell.hpp"

#include <gtest/gtest.h>

#include "gui/app/status.hpp"
#include "logging.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;

TEST(ShellStatus, TheTickClearsOnlyOrdinaryLinesSixSecondsOld) {
  struct Case {
    const char* name;
    StatusLine line;
    std::chrono::milliseconds age;
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"ordinary at 5.9 s", StatusLine::ordinary("saved"), 5900ms, false},
      {"ordinary at 6 s", StatusLine::ordinary("saved"), 6s, true},
      {"ordinary much later", StatusLine::ordinary("saved"), 60s, true},
      {"error at 60 s", {"failed", std::nullopt, StatusKind::Error, false}, 60s, false},
      {"persistent at 60 s", {"drift", std::nullopt, StatusKind::Ordinary, true}, 60s, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    auto clock = std::make_shared<FakeClock>();
    // The fake clock must be in place before set_status, which records the time the line appeared;
    // the age is counted from there. The limit is inclusive: 5.9 s stays, 6 s goes.
    app.clock = clock;
    app.set_status(c.line);
    clock->advance(c.age);
    app.update(m::StatusTick{});
    EXPECT_EQ(!app.status, c.cleared);
    // The time goes together with the line, so a later line is not judged by an old one.
    EXPECT_EQ(!app.status_shown_at, c.cleared);
  }
}

TEST(ShellStatus, ClearStatusClearsAnyLineAtOnce) {
  App app;
  app.set_status(status_line_error("failed"));
  app.update(m::ClearStatus{});
  EXPECT_FALSE(app.status);
  EXPECT_FALSE(app.status_shown_at);
}

TEST(ShellModal, CloseModalDismissesWithoutSendingTheStoredMessage) {
  App app;
  VaultWorkspace ws;
  // ClearStatus is stored because its effect would show: had closing sent it, the "kept" line
  // would be gone.
  ws.overlay = ConfirmOverlay{"t", "b", Message{m::ClearStatus{}}};
  app.phase = Ready{std::move(ws)};
  app.set_status(StatusLine::ordinary("kept"));
  app.update(m::CloseModal{});
  EXPECT_FALSE(app.workspace()->overlay);
  EXPECT_TRUE(app.status) << "the stored ClearStatus was not sent";
  // Without a vault there is nothing to close and nothing goes wrong.
  App empty;
  EXPECT_TRUE(empty.update(m::CloseModal{}).is_none());
}

TEST(ShellModal, ConfirmationOverlayRules) {
  App app;
  // No vault: nothing is stored, focus is cleared.
  tk::Task task = app.open_confirm_overlay("t", "b", m::ClearStatus{});
  // The one action is the clearing of the focus, returned even though no question was stored.
  ASSERT_EQ(task.actions().size(), 1u);
  EXPECT_FALSE(app.workspace());

  app.phase = Ready{VaultWorkspace{}};
  VaultWorkspace& ws = *app.workspace();
  app.open_confirm_overlay("first", "b", m::ClearStatus{});
  // A second question replaces the first along with its message, so confirming cannot run the
  // older request.
  EXPECT_FALSE(app.open_confirm_overlay("second", "b", m::StatusTick{}).is_none());
  ASSERT_TRUE(ws.overlay);
  const auto* confirm = std::get_if<ConfirmOverlay>(&*ws.overlay);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->title, "second");
  EXPECT_EQ(*confirm->on_confirm, Message{m::StatusTick{}}) << "the first question's message is gone";

  // Inside the settings page: the page stays and holds the question; no focus task.
  ws.overlay = SettingsOverlay{};
  EXPECT_TRUE(app.open_confirm_overlay("nested", "b", m::ClearStatus{}).is_none());
  const auto* page = std::get_if<SettingsOverlay>(&*ws.overlay);
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->nested);
  EXPECT_EQ(std::get<ConfirmOverlay>(*page->nested).title, "nested");
}

TEST(ShellModal, AWriteOnAVaultAwaitingMigrationAsksFirst) {
  App app;
  // The result is either the vault's path or a task for the caller to return instead. With no
  // vault there is no path to give.
  EXPECT_TRUE(std::holds_alternative<tk::Task>(vault_root_unless_migration_pending(app)));

  VaultWorkspace ws;
  ws.vault_root = "/migration-test/vault";
  app.phase = Ready{std::move(ws)};
  auto root = vault_root_unless_migration_pending(app);
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(root));
  EXPECT_EQ(std::get<std::filesystem::path>(root), "/migration-test/vault");

  // The path is now withheld, and the same call puts up the question whose confirmation starts the
  // migration.
  app.migration_pending = true;
  EXPECT_TRUE(std::holds_alternative<tk::Task>(vault_root_unless_migration_pending(app)));
  ASSERT_TRUE(app.workspace()->overlay);
  const auto& confirm = std::get<ConfirmOverlay>(*app.workspace()->overlay);
  EXPECT_EQ(*confirm.on_confirm, Message{m::MigrateVault{}});
  // Confirming sends the migration: its job, not run yet, holds the vault.
  tk::Task started = app.update(m::ConfirmAccept{});
  EXPECT_FALSE(app.workspace()->overlay);
  // The vault is marked as being written when the job is created, so the folder need not exist.
  EXPECT_TRUE(vault_write_in_flight("/migration-test/vault")) << "the migration was sent";
}

}  // namespace
}  // namespace corvane::ui
