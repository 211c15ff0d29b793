/*
 * Exercises creating a vault, copying an existing folder in as a managed archive, and keeping the
 * list of known vaults in the settings, all inside a scratch home. Some tests go through the
 * window: create_or_bring_in_vault hands back a task, the driver runs it, and the app state and
 * the reloaded settings are compared. Others call bring_in_archive_job directly and look at the
 * entry or error text it returns. Both routes claim folders under one archives root, where a taken
 * name leads to a numbered one.
 */
#include "gui/vault_ops/archives.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "config/settings_file.hpp"
#include "support/driver.hpp"
#include "gui/app/messages/vault.hpp"
#include "platform/process.hpp"
#include "vault/known_vaults.hpp"
#include "vault_ops_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;
using vault_ops_testing::git_in;
using vault_ops_testing::names_in;

// The one ArchiveBroughtIn among the messages.
Res<Shared<VaultEntry>> brought_in(const std::vector<Message>& messages) {
  for (const Message& m : messages)
    if (auto* r = m.get_if<m::ArchiveBroughtIn>()) return r->v0;
  // A missing message is recorded as a failure and also returned as an error, so a caller that
  // asserts on the result stops before it dereferences the entry.
  ADD_FAILURE() << "no ArchiveBroughtIn";
  return std::unexpected(std::string("none"));
}

struct Archives : ::testing::Test {
  // Members are initialised in the order they are declared, so the driver has to stay first:
  // `outside` is built from its scratch home.
  testing::Driver d;
  fs::path root = *default_archives_root();
  fs::path outside = d.home().root() / "outside";

  void SetUp() override { d.start(); }

  // A folder of another program's vault: a git history, a link to a file
  // outside it and a FIFO.
  fs::path picked_folder(const char* name) {
    const fs::path source = d.home().root() / name;
    spit(source / "Persons" / "Ann.md", "---\nid: \"@I1@\"\n---\n");
    git_in(source, {"init", "-q"});
    git_in(source, {"-c", "user.name=T", "-c", "user.email=t@example.invalid", "add", "."});
    // The commit comes before the link and the FIFO are made, so the history holds only Ann.md and
    // the two special entries exist only in the working folder.
    git_in(source, {"-c", "user.name=T", "-c", "user.email=t@example.invalid", "commit", "-qm", "their history"});
    spit(outside / "id_rsa", "secret\n");
    fs::create_symlink(outside / "id_rsa", source / "key.md");
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so a copy
    // that opened it would hang the test.
    EXPECT_EQ(::mkfifo((source / "pipe.md").c_str(), 0600), 0);
    return source;
  }
};

TEST_F(Archives, CreatingAVaultListsItFirstAndOpensIt) {
  // An entry already in the list gives "first" a meaning: the new vault must take index 0 and push
  // this one to index 1.
  add_vault_entry(VaultEntry{"old", "Old", d.home().root() / "old", false, std::nullopt});
  d.run(create_or_bring_in_vault(d.app(), "Family tree", std::nullopt));
  const AppConfig config = load_app_config();
  ASSERT_EQ(config.vaults.size(), 2u);
  EXPECT_EQ(config.vaults[0].id, "family-tree");
  EXPECT_EQ(config.vaults[0].name, "Family tree");
  EXPECT_EQ(config.vaults[0].path, root / "family-tree");
  EXPECT_TRUE(config.vaults[0].managed);
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(d.app().workspace()->vault_root, root / "family-tree");
  EXPECT_TRUE(d.app().workspace()->tree->persons.empty());

  // The same name again: the folder exists, so the next slug is claimed.
  d.send(m::SwitchArchive{});
  d.run(create_or_bring_in_vault(d.app(), "Family tree", std::nullopt));
  EXPECT_EQ(load_app_config().vaults[0].id, "family-tree-2");
}

TEST_F(Archives, ACreationFailureKeepsThePickerAndSaysWhy) {
  fs::create_directories(root.parent_path());
  // A regular file under the root's own name makes it impossible to create any folder below it.
  // The parent has to exist first for the file to be written.
  spit(root, "a file where the archives folder belongs");
  tk::Task task = create_or_bring_in_vault(d.app(), "Family tree", std::nullopt);
  // The failure yields no follow-up message; it shows only in the status, while the phase stays at
  // NoVault.
  EXPECT_TRUE(d.run_collect(std::move(task)).empty());
  EXPECT_TRUE(std::holds_alternative<NoVault>(d.app().phase));
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  EXPECT_TRUE(d.app().status->text.starts_with("The archive could not be created: ")) << d.app().status->text;
  EXPECT_TRUE(load_app_config().vaults.empty());
}

// History kept, nothing linked, the FIFO skipped without waiting on it.
TEST_F(Archives, BringingInCopiesFoldersAndFilesOnly) {
  const fs::path source = picked_folder("their vault");
  tk::Task task = create_or_bring_in_vault(d.app(), "Theirs", source);
  // Status and Loading phase are checked before the task is run, so they must be set by the call
  // itself and not by the finished job.
  ASSERT_TRUE(d.app().status);
  EXPECT_EQ(d.app().status->text, "Copying the archive in\u2026");
  ASSERT_TRUE(std::holds_alternative<Loading>(d.app().phase));
  EXPECT_EQ(std::get<Loading>(d.app().phase).message, "Copying the archive in\u2026");

  auto result = brought_in(d.run_collect(std::move(task)));
  ASSERT_TRUE(result) << result.error();
  const VaultEntry& entry = **result;
  EXPECT_EQ(entry.id, "theirs");
  EXPECT_EQ(entry.path, root / "theirs");
  EXPECT_TRUE(entry.managed);
  EXPECT_EQ(git_in(entry.path, {"log", "--format=%s"}), "their history\n");
  EXPECT_EQ(slurp(entry.path / "Persons" / "Ann.md"), "---\nid: \"@I1@\"\n---\n");
  // symlink_status does not follow links, so a link that had been copied would show up as a
  // symlink here even if its target were gone.
  EXPECT_EQ(fs::symlink_status(entry.path / "key.md").type(), fs::file_type::not_found);
  EXPECT_EQ(fs::symlink_status(entry.path / "pipe.md").type(), fs::file_type::not_found);
  EXPECT_TRUE(fs::exists(source / "key.md"));  // the picked folder stays as it was
}

TEST_F(Archives, AFolderHoldingTheArchivesIsRefused) {
  fs::create_directories(root / "kept");
  // The parent, the root itself and the home above them all contain the destination, so a
  // recursive copy would run into its own output.
  for (const fs::path& picked : {root.parent_path(), root, d.home().root()}) {
    auto result = bring_in_archive_job({}, picked, "Everything");
    ASSERT_FALSE(result) << picked;
    EXPECT_EQ(result.error(),
              "That folder holds the place the app keeps its archives \u2014 copying it would copy the copy. Pick "
              "the folder of ONE archive instead.");
  }
  // Three refusals leave only "kept", so a refused pick claims no folder.
  EXPECT_EQ(names_in(root), std::vector<std::string>{"kept"});

  // One managed vault inside the archives folder may be brought in.
  spit(root / "kept" / "a.md", "a\n");
  auto copy = bring_in_archive_job({}, root / "kept", "Kept");
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ(copy->path, root / "kept-2");
}

TEST_F(Archives, TwoBringInsOfOneNameAtOnceGetTwoFolders) {
  const fs::path source = d.home().root() / "src";
  for (int i = 0; i < 40; ++i) spit(source / "Persons" / ("p" + std::to_string(i) + ".md"), "x\n");
  std::expected<VaultEntry, std::string> first, second;
  // Each thread writes only its own result, and both are joined before either is read, so the only
  // contest is over the folder name.
  std::thread a([&] { first = bring_in_archive_job({}, source, "Smith"); });
  std::thread b([&] { second = bring_in_archive_job({}, source, "Smith"); });
  a.join();
  b.join();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path, second->path);
  EXPECT_NE(first->id, second->id);
  // Both folders must hold all 40 files, which rules out one copy having written part of its files
  // into the other's folder.
  for (const auto* e : {&*first, &*second}) EXPECT_EQ(names_in(e->path / "Persons").size(), 40u);
}

TEST_F(Archives, AFailedCopyLeavesNoFolderBehind) {
  auto result = bring_in_archive_job({}, d.home().root() / "vanished", "Gone");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("The archive could not be created: cannot list ")) << result.error();
  // The source cannot be listed, yet the root ends up empty: a folder claimed for the copy must
  // not outlive the failure.
  EXPECT_TRUE(names_in(root).empty());
  // So the same name can be brought in again under its own slug.
  spit(d.home().root() / "vanished" / "a.md", "a\n");
  auto again = bring_in_archive_job({}, d.home().root() / "vanished", "Gone");
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->id, "gone");
}

TEST_F(Archives, KnownVaultHelpers) {
  add_vault_entry(VaultEntry{"a", "A", "/a", true, std::nullopt});
  add_vault_entry(VaultEntry{"b", "B", "/b", true, std::nullopt});
  add_vault_entry(VaultEntry{"c", "C", "/c", true, std::nullopt});
  // Each added entry goes to the front, giving c, b, a. Remembering "a" moves it up to a, c, b,
  // and the unknown id changes nothing.
  remember_opened_vault("a");
  remember_opened_vault("unknown");
  auto ids = [] {
    std::vector<std::string> out;
    for (const auto& v : load_app_config().vaults) out.push_back(v.id);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"a", "c", "b"}));
  // Adding an id that is already listed replaces its entry and moves it to the front, so the list
  // stays at three.
  add_vault_entry(VaultEntry{"b", "B again", "/elsewhere", true, std::nullopt});
  EXPECT_EQ(ids(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(load_app_config().vaults[0].name, "B again");

  // Each of the two bytes that are not valid UTF-8 becomes its own replacement character, while
  // the readable part is kept.
  EXPECT_EQ(folder_name_text(fs::path("Kowalscy \xff\xfe")), "Kowalscy \uFFFD\uFFFD");
  EXPECT_EQ(default_vault_name(), "Corvane Family");
}

TEST(ArchiveErrorText, EachCaseHasItsText) {
  EXPECT_EQ(archive_error_status_text(RegistryError::no_data_dir()),
            "This system has no place for the app to keep archives.");
  EXPECT_EQ(archive_error_status_text(RegistryError::not_empty("/x/smith")),
            "There is already a folder at /x/smith and it is not empty. Give the archive a different name, or move "
            "that folder aside first.");
  EXPECT_EQ(archive_error_status_text(RegistryError::io("disk full")), "The archive could not be created: disk full");
}

}  // namespace
}  // namespace corvane::ui
