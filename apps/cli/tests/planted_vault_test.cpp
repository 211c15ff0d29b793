// A vault is shared through git: its safety-net folder, its pass journal
// and its lock can all come from someone else. Whatever a clone carries
// there, a command that only reads changes nothing outside the vault,
// nothing under .git, and loses no note of it; a journal our passes did not
// write is not acted on, and the user is told what was found.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include <fmt/format.h>
#include <string>

#include "cli_run.hpp"
#include "files.hpp"
#include "platform/process.hpp"
#include "vault/git.hpp"
#include "vault/journal.hpp"

namespace corvane::testing::planted_vault_test {
namespace {

// Every file, folder and link under `root` with its bytes or target.
std::map<std::string, std::string> tree_of(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec))) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(root).generic_string();
    if (it->is_symlink())
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      out[rel] = slurp(it->path());
    else
      out[rel] = "folder";
  }
  return out;
}

void git(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"-C", dir.string(), "-c", "user.name=T", "-c", "user.email=t@example.org"});
  auto out = platform::run_process("git", args);
  ASSERT_TRUE(out && out->exit_code == 0) << (out ? out->stderr_text : out.error().message);
}

struct Planted {
  fs::path vault;
  fs::path outside;  // beside the vault
};

// The marks a journal of our own passes carries.
PassJournal our_journal() {
  PassJournal journal;
  journal.pass = "import";
  journal.pid = 999999999;  // past any process id of the system
  journal.locked = true;
  journal.started = "00000000-0000-0000-0000-000000000000/1";
  return journal;
}

struct Case {
  const char* name;
  // Plants what the clone carries; the journal, when one is given back,
  // is written where the safety net keeps it.
  std::function<std::optional<PassJournal>(const Planted&)> plant;
  const char* said;  // in the warning
};

TEST(CliPlantedVault, WhatAClonedVaultCarriesInItsSafetyNetChangesNothingOutsideNorInGitAndLosesNoNote) {
  const std::string net = vault_backup_folder_name();
  const Case cases[] = {
      {"watched through a link whose name holds a backslash",
       [](const Planted& p) -> std::optional<PassJournal> {
         fs::create_directory_symlink("../outside", p.vault / "L\\y");
         auto j = our_journal();
         j.watched.push_back("L\\y/deep");
         return j;
       },
       "behind a link"},
      {"watched Persons without an entry",
       [](const Planted&) -> std::optional<PassJournal> {
         auto j = our_journal();
         j.watched.push_back("Persons");
         return j;
       },
       "in the history with no copy"},
      {"watched the whole vault",
       [](const Planted&) -> std::optional<PassJournal> {
         auto j = our_journal();
         j.watched.push_back(".");
         return j;
       },
       "in the history with no copy"},
      {"created a note git holds",
       [](const Planted&) -> std::optional<PassJournal> {
         auto j = our_journal();
         j.created.push_back("Persons/I1.md");
         return j;
       },
       "in the history with no copy"},
      {"watched .git",
       [](const Planted&) -> std::optional<PassJournal> {
         auto j = our_journal();
         j.watched.push_back(".git");
         return j;
       },
       "history (.git)"},
      {"restore into .git/config",
       [](const Planted& p) -> std::optional<PassJournal> {
         spit(p.vault / "Sources/notes.txt", "[core]\n\tfsmonitor = Media/thumb.sh\n");
         auto j = our_journal();
         j.restores.emplace_back("Sources/notes.txt", ".git/config");
         return j;
       },
       "history (.git)"},
      {"restore over the lock itself",
       [net](const Planted& p) -> std::optional<PassJournal> {
         spit(p.vault / "Sources/notes.txt", "x");
         auto j = our_journal();
         j.restores.emplace_back("Sources/notes.txt", net + "/pass-journal.lock");
         return j;
       },
       "pass journal or lock itself"},
      {"entry a notes folder",
       [](const Planted&) -> std::optional<PassJournal> {
         auto j = our_journal();
         j.entry = "Persons";
         return j;
       },
       "which is not a folder of the safety net"},
      {"a journal without our marks",
       [](const Planted&) -> std::optional<PassJournal> {
         auto j = our_journal();
         j.locked = false;
         j.started.clear();
         j.watched.push_back("Persons");
         return j;
       },
       "was set aside as"},
      {"the safety-net folder a link to a folder outside",
       [net](const Planted& p) -> std::optional<PassJournal> {
         auto j = our_journal();
         j.created.push_back("Persons/I1.md");
         spit(p.outside / "net/pass-journal", pass_journal_text(j));
         spit(p.outside / "net/1-merge/Persons/I1.md", "planted");
         fs::create_directory_symlink("../outside/net", p.vault / net);
         return std::nullopt;
       },
       "is a link or not a folder"},
      {"an older safety-net folder a link",
       [net](const Planted& p) -> std::optional<PassJournal> {
         auto j = our_journal();
         j.watched.push_back("Persons");
         spit(p.outside / "net/pass-journal", pass_journal_text(j));
         for (const auto& older : older_backup_folder_names())
           if (older != net) fs::create_directory_symlink("../outside/net", p.vault / older);
         return std::nullopt;
       },
       "is a link or not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliHome home;
    Planted planted{home.copy_fixture_vault(), home.dir / "outside"};
    spit(planted.outside / "victim.txt", "keep me");
    spit(planted.outside / "deep/notes.md", "---\ntype: person\n---\n");
    git(planted.vault, {"init", "-q"});
    git(planted.vault, {"add", "-A"});
    git(planted.vault, {"commit", "-q", "-m", "clone"});
    if (auto journal = c.plant(planted)) spit(pass_journal_path(planted.vault), pass_journal_text(*journal));
    const auto outside_before = tree_of(planted.outside);
    const auto git_before = tree_of(planted.vault / ".git");
    const auto persons_before = tree_of(planted.vault / "Persons");

    const CliRun run = home.run({"vault", "validate"});
    EXPECT_EQ(tree_of(planted.outside), outside_before);
    EXPECT_EQ(tree_of(planted.vault / ".git"), git_before);
    EXPECT_EQ(tree_of(planted.vault / "Persons"), persons_before);
    EXPECT_NE(run.err.find("warning: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(14 persons"), std::string::npos) << run.err;
  }
}

// A journal's path is checked as it is then used: one check, one join.
TEST(CliPlantedVault, ARealInterruptedPassIsStillUndoneAndToldWhatItRemoved) {
  CliHome home;
  const fs::path vault = home.copy_fixture_vault();
  git(vault, {"init", "-q"});
  git(vault, {"add", "-A"});
  git(vault, {"commit", "-q", "-m", "clone"});
  // A pass that made one new note and rewrote I1, its copy kept.
  const std::string i1 = slurp(vault / "Persons/I1.md");
  auto journal = our_journal();
  journal.entry = vault_backup_folder_name() + "/5-merge";
  journal.watched.push_back("Persons");
  spit(vault / journal.entry / "Persons/I1.md", i1);
  fs::create_directories(vault / journal.entry / "Persons");
  for (const auto& entry : fs::directory_iterator(vault / "Persons"))
    if (entry.path().filename() != "I1.md")
      fs::copy_file(entry.path(), vault / journal.entry / "Persons" / entry.path().filename());
  spit(vault / "Persons/I1.md", "half written");
  spit(vault / "Persons/I99.md", "---\ntype: person\n---\n");
  spit(pass_journal_path(vault), pass_journal_text(journal));

  const CliRun run = home.run({"vault", "validate"});
  EXPECT_NE(run.err.find("An interrupted import was undone: 1 file(s) put back, 1 removed."), std::string::npos)
      << run.err;
  EXPECT_EQ(slurp(vault / "Persons/I1.md"), i1);
  EXPECT_FALSE(fs::exists(vault / "Persons/I99.md"));
  EXPECT_FALSE(fs::exists(pass_journal_path(vault)));
}

// A pass cut off is put right where its journal lies, under the program's
// safety-net folder or the older name of it, and the folder it leaves
// empty goes with it; a folder that still holds something of the user's
// stays, with it.
TEST(CliPlantedVault, AnInterruptedPassLeavesNoEmptySafetyNetFolderBehind) {
  struct FolderCase {
    const char* folder;  // as the program names it
    bool users_file;     // a file of the user's beside the journal
  };
  for (const FolderCase& c : {FolderCase{".corvane-backup", false}, FolderCase{".corvane-backup", true},
                              FolderCase{".corvane-family-backup", false}, FolderCase{".corvane-family-backup", true}}) {
    SCOPED_TRACE(fmt::format("{}{}", c.folder, c.users_file ? " with a file of the user's" : ""));
    CliHome home;
    const fs::path vault = home.copy_fixture_vault();
    git(vault, {"init", "-q"});
    git(vault, {"add", "-A"});
    git(vault, {"commit", "-q", "-m", "clone"});
    const std::string i1 = slurp(vault / "Persons/I1.md");
    auto journal = our_journal();
    journal.entry = std::string(c.folder) + "/5-merge";
    spit(vault / journal.entry / "Persons/I1.md", i1);
    spit(vault / "Persons/I1.md", "half written");
    spit(vault / c.folder / "pass-journal", pass_journal_text(journal));
    if (c.users_file) spit(vault / c.folder / "mine.txt", "kept");

    const CliRun run = home.run({"vault", "validate"});
    EXPECT_NE(run.err.find("An interrupted import was undone: 1 file(s) put back, 0 removed."), std::string::npos)
        << run.err;
    EXPECT_EQ(slurp(vault / "Persons/I1.md"), i1);
    if (c.users_file) {
      EXPECT_EQ(tree_of(vault / c.folder), (std::map<std::string, std::string>{{"mine.txt", "kept"}}));
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(vault / c.folder))) << "the emptied safety net is left";
    }
    for (const char* other : {".corvane-backup", ".corvane-family-backup"}) {
      if (std::string_view(other) != c.folder) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(vault / other))) << other;
      }
    }
  }
}

// A save cut off by a kill leaves its temporary file beside the note; the
// killed program may not be reaped yet when the vault is opened again.
TEST(CliPlantedVault, TheOpenRemovesATemporaryFileOfAKilledWriterAndNoOtherFile) {
  CliHome home;
  const fs::path vault = home.copy_fixture_vault();
  const pid_t killed = ::fork();
  if (killed == 0) ::_exit(0);
  ASSERT_GT(killed, 0);
  // Ended, not yet waited for.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string ours = fmt::format("I1.md.{}.0badf00d7.tmp", killed);
  const std::string like_ours = "I1.md.notapid.0badf00d7.tmp";
  spit(vault / "Persons" / ours, "half a note");
  spit(vault / "Persons" / like_ours, "the user's");
  platform::ProcessOptions options;
  options.cwd = home.dir;
  options.env = {{"HOME", home.dir.string()}, {"XDG_CONFIG_HOME", home.config.string()}};
  auto run = platform::run_process(CORVANE_VAULT_TOOL_PROGRAM, {"stats", vault.string()}, options);
  ::waitpid(killed, nullptr, 0);
  ASSERT_TRUE(run.has_value());
  EXPECT_FALSE(fs::exists(vault / "Persons" / ours));
  EXPECT_TRUE(fs::exists(vault / "Persons" / like_ours));
}

}  // namespace
}  // namespace corvane::testing::planted_vault_test
