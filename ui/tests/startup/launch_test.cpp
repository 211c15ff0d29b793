// The launch end to end through the test driver: the first state and what
// its first task yields, with and without a vault to open.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "gui/app/messages/update_check.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/app/messages/window.hpp"
#include "gui/background/spawn.hpp"
#include "gui/startup.hpp"
#include "dates/custom.hpp"
#include "i18n/locale.hpp"
#include "logging.hpp"
#include "support/driver.hpp"
#include "tk/image.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using corvane::testing::spit;

std::size_t count_remeasures(const std::vector<Message>& messages) {
  std::size_t n = 0;
  for (const Message& m : messages) n += m.get_if<m::RemeasureWindow>() != nullptr;
  return n;
}

const m::VaultLoaded* only_vault_loaded(const std::vector<Message>& messages) {
  const m::VaultLoaded* found = nullptr;
  for (const Message& m : messages) {
    if (const auto* v = m.get_if<m::VaultLoaded>()) {
      if (found) return nullptr;  // more than one
      found = v;
    }
  }
  return found;
}

void write_vault_settings(testing::ScratchHome& home, const fs::path& vault, std::string_view extra = "") {
  home.write_settings(fmt::format("update_check = false\n{}[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                  extra, vault.string()));
}

// "Lis family" with one person, listed first in the settings.
fs::path last_vault_with_one_person(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Lis family";
  spit(vault / "Persons" / "I1.md", "---\ntype: person\nid: \"@I1@\"\nname: Anna Lis\n---\n");
  write_vault_settings(home, vault);
  return vault;
}

TEST(Launch, WithoutAVaultTheWindowIsMaximisedAndMeasuredTwice) {
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings("update_check = false\n"); });
  EXPECT_TRUE(std::holds_alternative<NoVault>(d.app().phase));
  const auto first = d.start_collect();
  EXPECT_TRUE(first.empty()) << "nothing is opened or asked";
  EXPECT_TRUE(d.tasks().window.maximized);
  EXPECT_EQ(d.tasks().pending_delays(), (std::vector<milliseconds>{milliseconds(250), milliseconds(1200)}));
  EXPECT_EQ(count_remeasures(d.advance_collect(milliseconds(249))), 0u);
  EXPECT_EQ(count_remeasures(d.advance_collect(milliseconds(1))), 1u);
  EXPECT_EQ(count_remeasures(d.advance_collect(milliseconds(950))), 1u);
  EXPECT_TRUE(d.tasks().pending_delays().empty());
}

TEST(Launch, TheLastVaultIsOpenedByOneJobEndingInOneVaultLoaded) {
  fs::path vault;
  testing::Driver d([&](testing::ScratchHome& home) { vault = last_vault_with_one_person(home); });
  ASSERT_TRUE(std::holds_alternative<Loading>(d.app().phase));
  EXPECT_EQ(std::get<Loading>(d.app().phase).message, lookup_text("status.loading"));
  const auto first = d.start_collect();
  const m::VaultLoaded* loaded = only_vault_loaded(first);
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(loaded->v0.has_value()) << loaded->v0.error();
  auto record = loaded->v0->take();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->vault_path, vault);
  EXPECT_EQ(record->tree.persons.size(), 1u);
  EXPECT_FALSE(loaded->v0->take()) << "the record is handed out once";
  // The opening, and the making ready of the frame that will show it.
  EXPECT_EQ(d.tasks().jobs_run, 2u);
}

TEST(Launch, AnUpdateCheckDueAtStartAnswersOnceEvenWhenTheServiceIsAway) {
  testing::Driver d;  // no settings: the check is on and was never run
  const auto first = d.start_collect();
  ASSERT_EQ(first.size(), 1u);
  const auto* answer = first[0].get_if<m::UpdateAnswered>();
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->ask, UpdateAsk::FirstCheck);
  EXPECT_FALSE(answer->result.has_value()) << "nothing listens on the port";
}

TEST(VaultOpenTask, AThrowingJobEndsInOneFailingVaultLoaded) {
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings("update_check = false\n"); });
  // The vault-open task's own crash path, with a body that throws.
  auto task = spawn_job([]() -> std::expected<LoadedVault, std::string> { throw std::runtime_error("out of handles"); },
                        [](std::expected<LoadedVault, std::string>) -> Message { return m::VaultLoaded{}; },
                        [](std::string why) -> Message { return m::VaultLoaded{std::unexpected(std::move(why))}; });
  const auto out = d.run_collect(std::move(task));
  const m::VaultLoaded* loaded = only_vault_loaded(out);
  ASSERT_NE(loaded, nullptr);
  ASSERT_FALSE(loaded->v0.has_value());
  EXPECT_TRUE(loaded->v0.error().ends_with("panicked with message \"out of handles\"")) << loaded->v0.error();
  EXPECT_EQ(find_crash_records(logs_dir()).size(), 1u);
}

TEST(VaultOpenTask, UnreadableNotesEndInTheReadersErrorText) {
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings("update_check = false\n"); });
  const auto out = d.run_collect(spawn_vault_open_job(d.home().root() / "no such vault"));
  const m::VaultLoaded* loaded = only_vault_loaded(out);
  ASSERT_NE(loaded, nullptr);
  ASSERT_FALSE(loaded->v0.has_value());
  EXPECT_TRUE(loaded->v0.error().starts_with("IO error: ")) << loaded->v0.error();
}

TEST(Launch, TheLastVaultBecomesTheOpenVault) {
  fs::path vault;
  testing::Driver d([&](testing::ScratchHome& home) { vault = last_vault_with_one_person(home); });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(d.app().workspace()->vault_root, vault);
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), 1u);
  EXPECT_TRUE(d.view().find_text(lookup_text("shell.home"))) << "the open vault's screen switcher is shown";
}

// The frame that first shows the opened vault is made ready while the
// vault loads, at the size the window reports: it scales no picture (the
// home's backdrop and logo were scaled to their places on a worker) and
// shows the home. The size is one no other frame of this process is drawn
// at, so that nothing but the launch can have scaled them to it.
TEST(Launch, TheFrameThatFirstShowsTheVaultScalesNoPicture) {
  testing::Driver d([&](testing::ScratchHome& home) { (void)last_vault_with_one_person(home); });
  const tk::Size window{1187, 743};
  d.send(m::WindowResized{window});
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const std::uint64_t before = tk::painted_image_scalings();
  const tk::Snapshot first = d.view(window).snapshot();
  EXPECT_EQ(tk::painted_image_scalings(), before);
  EXPECT_EQ(first.width, 1187u);
  EXPECT_TRUE(d.view(window).find_text(lookup_text("home.hero_title")));
}

TEST(Launch, AFailedOpeningShowsItsErrorAndTheWindowStays) {
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings("update_check = false\n"); });
  d.start();
  log::Capture capture;
  const auto handled = d.send(m::VaultLoaded{std::unexpected(std::string("IO error: gone"))});
  EXPECT_EQ(handled.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<Failed>(d.app().phase));
  EXPECT_EQ(std::get<Failed>(d.app().phase).error, "IO error: gone");
  EXPECT_EQ(capture.count(log::Level::Error, "vault load failed: IO error: gone"), 1u);
  EXPECT_TRUE(d.view().find_text("IO error: gone"));
}

TEST(Launch, TwoOpeningsAppliedInEitherOrderLeaveTheAppliedVaultsCalendar) {
  fs::path with, without;
  testing::Driver d([&](testing::ScratchHome& home) {
    home.write_settings("update_check = false\n");
    with = home.root() / "with";
    without = home.root() / "without";
    spit(with / "Persons" / "I1.md", "---\ntype: person\nid: \"@I1@\"\nname: Anna Lis\n---\n");
    spit(with / "calendar.toml", "month = [[\"Thaw\", 10], [\"Frost\"]]\n");
    spit(without / "Persons" / "I1.md", "---\ntype: person\nid: \"@I1@\"\nname: Jan Lis\n---\n");
  });
  d.start();
  for (bool with_last : {true, false}) {
    SCOPED_TRACE(with_last ? "the vault with a calendar applied last" : "the vault without one applied last");
    // Both jobs run to their end before either answer is applied; the job
    // that ran last set the process-wide slots.
    auto a = d.run_collect(spawn_vault_open_job(with));
    auto b = d.run_collect(spawn_vault_open_job(without));
    if (with_last) std::swap(a, b);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    d.send(a[0]);
    d.send(b[0]);
    ASSERT_TRUE(d.app().vault_open());
    EXPECT_EQ(d.app().workspace()->vault_root, with_last ? with : without);
    EXPECT_EQ(current_custom_calendar() != nullptr, with_last);
  }
  set_custom_calendar(std::nullopt);
}

}  // namespace
}  // namespace corvane::ui
