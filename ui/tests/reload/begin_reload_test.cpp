// Reading the open vault again after the program's own rewrite of it: the
// own-write marker, the status line carried over the reload, and the
// request of the rewrite pass itself, run on a real git vault.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "gui/app/messages/vault.hpp"
#include "gui/startup.hpp"
#include "gui/vault_ops/reload.hpp"
#include "i18n/text_args.hpp"
#include "support/driver.hpp"
#include "vault/git_history.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// The file and id are the same for every call, so a second call on one vault is an edit of its
// only person, and the two vaults differ just in the name.
void write_person(const fs::path& vault, std::string_view name) {
  spit(vault / "Persons" / "I1.md", fmt::format("---\ntype: person\nid: \"@I1@\"\ngiven: {}\n---\n", name));
}

// A driver with "Lis family" open and a second vault beside it.
struct BeginReload : ::testing::Test {
  // Both paths must be built before `d`, whose set-up lambda assigns them. Only the first vault is
  // listed in the settings; tests open the other by its path.
  fs::path vault, other;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Lis family";
    other = home.root() / "Nowak family";
    write_person(vault, "Anna Lis");
    write_person(other, "Jan Nowak");
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n"
        "last_backup_at = 4102444800\n",
        vault.string()));
  }};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    // Accounts for every write up to now, so that a test starts with no write outstanding and only
    // its own writes can lead to a marker.
    d.app().write_generation_seen = vault_write_generation(vault);
  }
  std::string shown() const { return d.app().status ? d.app().status->text : "<none>"; }
};

TEST_F(BeginReload, TheOwnWriteMarkerNamesTheOpenVaultOnlyAfterAnUnaccountedWriteOfIt) {
  struct Case {
    const char* what;
    bool write_landed;
    bool same_folder;
    bool marked;
  };
  const Case cases[] = {
      {"nothing written since the last accounted write", false, true, false},
      {"a write landed, the open vault", true, true, true},
      {"a write landed, another folder", true, false, false},
  };
  for (const Case& c : cases) {
    // A marker left from before is planted on purpose: the unmarked cases then prove that
    // begin_vault_reload clears it, not merely that it sets none.
    d.app().reload_marks.own_write_reload = fs::path("/stale/marker");
    // An empty write session: no file changes, but the finished session counts as a write of the
    // vault.
    if (c.write_landed) end_vault_write(begin_vault_write(vault));
    // Joining an empty name adds a trailing separator, so the request spells the open folder
    // differently. It must still be taken for the same vault, and the marker must equal `vault` as
    // the workspace spells it.
    const fs::path request = c.same_folder ? vault / "" : other;
    tk::Task task = d.app().begin_vault_reload(request, "Reloading");
    ASSERT_TRUE(std::holds_alternative<Loading>(d.app().phase)) << c.what;
    EXPECT_EQ(std::get<Loading>(d.app().phase).message, "Reloading") << c.what;
    EXPECT_EQ(d.app().reload_marks.own_write_reload.has_value(), c.marked) << c.what;
    if (c.marked) {
      EXPECT_EQ(*d.app().reload_marks.own_write_reload, vault) << c.what;
    }
    d.run(std::move(task));
    ASSERT_TRUE(d.app().vault_open()) << c.what;
    // Back to the first vault, with its writes accounted for.
    d.run(d.app().begin_vault_reload(vault, "Reloading"));
    // Without this, a write landed in one case could still count as unaccounted in the next.
    d.app().write_generation_seen = vault_write_generation(vault);
  }
}

TEST_F(BeginReload, AShownStatusComesBackAfterTheReloadedVaultIsApplied) {
  d.app().set_status(StatusLine::ordinary("Merged."));
  tk::Task task = d.app().begin_vault_reload(vault, "Reloading");
  // Looked at before the task runs: the line is put aside when the reload begins, together with
  // the vault it belongs to, and is used up once that vault is applied.
  ASSERT_TRUE(d.app().reload_marks.status_before_reload);
  EXPECT_EQ(d.app().reload_marks.status_before_reload->first, vault);
  d.run(std::move(task));
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(shown(), "Merged.");
  EXPECT_FALSE(d.app().reload_marks.status_before_reload);
}

TEST_F(BeginReload, WithoutAStatusNothingIsKeptAndNothingComesBack) {
  // An old line is planted while no status is shown. It must be thrown away when the reload
  // begins, or it would turn up after a reload it has nothing to do with.
  d.app().reload_marks.status_before_reload = std::pair{vault, StatusLine::ordinary("old")};
  tk::Task task = d.app().begin_vault_reload(vault, "Reloading");
  EXPECT_FALSE(d.app().reload_marks.status_before_reload);
  d.run(std::move(task));
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(shown(), "<none>");
}

TEST_F(BeginReload, AFailedReloadOrAnotherVaultDoesNotBringTheStatusBack) {
  // Another vault's opening lands before the reload's own.
  d.app().set_status(StatusLine::ordinary("Merged."));
  // This task is held and not run, so the opening of the other vault is the only result to arrive.
  tk::Task reload = d.app().begin_vault_reload(vault, "Reloading");
  d.run(spawn_vault_open_job(other));
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(shown(), "<none>") << "the line belonged to another vault";
  EXPECT_FALSE(d.app().reload_marks.status_before_reload);

  d.app().set_status(StatusLine::ordinary("Merged."));
  tk::Task failing = d.app().begin_vault_reload(other, "Reloading");
  // Removed after the reload has begun and before its task runs, so the read itself fails. The
  // kept line must go with it, not wait for some later opening.
  fs::remove_all(other);
  d.run(std::move(failing));
  EXPECT_TRUE(std::holds_alternative<Failed>(d.app().phase));
  EXPECT_EQ(shown(), "<none>");
  EXPECT_FALSE(d.app().reload_marks.status_before_reload);
}

// --- The rewrite request ---------------------------------------------------------

TEST(RewriteRequest, CarriesTheLabelTheRootAndThePlacesStage) {
  for (bool places : {false, true}) {
    const RewriteRequest r = rewrite_request("/v/Lis family", "Merge Anna", places);
    // The expected text comes from the same lookup, so the test does not depend on the wording;
    // the second commit message is the bare label.
    EXPECT_EQ(r.snapshot_message, lookup_text_with_args("history.commit_before", {{"label", "Merge Anna"}}));
    EXPECT_EQ(r.commit_message, "Merge Anna");
    EXPECT_EQ(r.vault_root, fs::path("/v/Lis family"));
    EXPECT_EQ(r.places, places);
    EXPECT_EQ(r.place_steps != nullptr, places) << "the flag alone would skip the stage";
  }
}

TEST_F(BeginReload, ARewritePassFromTheRequestCommitsThePresentStateFirst) {
  write_person(vault, "Anna Nowak");  // an uncommitted change, kept by the snapshot
  // A copy of the tree as loaded. The edit just written was not reloaded, so this still says "Anna
  // Lis" while the disk says "Anna Nowak".
  FamilyTree tree = *d.app().workspace()->tree;
  const std::string label = "Merge Anna";
  const auto outcome = rewrite_vault(tree, std::nullopt, rewrite_request(vault, label, false), {});
  ASSERT_TRUE(outcome) << outcome.error().message;
  const auto log = git_log_entries(vault);
  ASSERT_TRUE(log);
  // Guards the two index reads below. The log is newest first: entry 0 is the rewrite, entry 1 the
  // snapshot made before it.
  ASSERT_GE(log->size(), 2u);
  EXPECT_EQ((*log)[0].subject, label);
  EXPECT_EQ((*log)[1].subject, lookup_text_with_args("history.commit_before", {{"label", label}}));
}

}  // namespace
}  // namespace corvane::ui
