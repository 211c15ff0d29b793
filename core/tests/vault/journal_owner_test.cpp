// Whether a journal's pass still runs is decided by what a dead process
// cannot keep: the lock the pass holds, or where locks fail, the moment its
// process started. A number alone is not enough: after a kill it may name
// a zombie, an unrelated process, or this very process after a restart.
#include "vault/journal.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "files.hpp"
#include "git_test_support.hpp"
#include "platform/pass_owner.hpp"
#include "platform/process.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/rewrite.hpp"
#include "vault/safety_net.hpp"

namespace journal_owner_test {

namespace fs = std::filesystem;
using namespace corvane;
using corvane::testing_git::put;
using corvane::testing_git::slurp;

std::string sh(const std::string& script) {
  auto out = platform::run_process("sh", {"-c", script});
  EXPECT_TRUE(out.has_value());
  return out ? out->stdout_text : std::string();
}

// A process that has nothing to do with the vault, started now.
struct Bystander {
  long pid = 0;
  Bystander() { pid = std::stol(sh("sleep 30 >/dev/null 2>&1 </dev/null & echo $!")); }
  ~Bystander() { sh("kill " + std::to_string(pid) + " 2>/dev/null"); }
};

// A finished process whose parent (a `sleep`, which never waits) has not
// reaped it: `kill(pid, 0)` still reaches it.
struct Zombie {
  long pid = 0;
  long parent = 0;
  explicit Zombie(const fs::path& scratch) {
    const std::string file = (scratch / "zombie").string();
    sh("sh -c '(exit 0) & echo $$ $! > " + file + ".part; mv " + file + ".part " + file +
       "; exec sleep 30' >/dev/null 2>&1 </dev/null &");
    for (int i = 0; i < 200 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string ids = slurp(file);
    parent = std::stol(ids);
    pid = std::stol(ids.substr(ids.find(' ')));
    for (int i = 0; i < 200 && sh("cat /proc/" + std::to_string(pid) + "/stat 2>/dev/null").find(") Z") == std::string::npos;
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Zombie() { sh("kill " + std::to_string(parent) + " 2>/dev/null"); }
};

class JournalOwnerTest : public corvane::testing_git::TempVault {
 protected:
  // The journal of a pass cut off after it had changed I1.md: written by
  // a real pass, which then ended without tidying up.
  std::string cut_off_journal() {
    put(vault_ / "Persons/I1.md", "old");
    PassJournal plan;
    plan.pass = "merge";
    plan.entry = vault_backup_folder_name() + "/1-merge";
    auto pass = JournaledPass::begin(vault_, plan);
    EXPECT_TRUE(pass.has_value());
    if (!pass) return {};
    EXPECT_TRUE(pass->keep_copy("Persons/I1.md").has_value());
    EXPECT_TRUE(write_file_atomically(vault_ / "Persons/I1.md", "half").has_value());
    const std::string text = slurp(pass_journal_path(vault_));
    pass->close();
    return text;
  }

  // Puts the journal back with another number (and other fields).
  void leave_journal(const std::string& text, long pid) {
    auto journal = parse_pass_journal(text);
    ASSERT_TRUE(journal.has_value());
    journal->pid = pid;
    put(pass_journal_path(vault_), pass_journal_text(*journal));
  }

  bool recovered_once() {
    auto recovered = recover_unfinished_pass(vault_);
    return recovered.has_value() && slurp(vault_ / "Persons/I1.md") == "old" && !fs::exists(pass_journal_path(vault_));
  }
};


// The three numbers a killed pass's journal may carry at the next open,
// none of them its owner's: each is undone.
TEST_F(JournalOwnerTest, AJournalWhoseNumberNowNamesAnotherProcessIsRecovered) {
  {
    SCOPED_TRACE("a live unrelated process");
    const std::string text = cut_off_journal();
    Bystander other;
    leave_journal(text, other.pid);
    EXPECT_TRUE(recovered_once());
  }
  {
    SCOPED_TRACE("a zombie");
    const std::string text = cut_off_journal();
    Zombie zombie(vault_.parent_path());
    leave_journal(text, zombie.pid);
    EXPECT_TRUE(recovered_once());
  }
  {
    SCOPED_TRACE("this process's own number, after a restart");
    const std::string text = cut_off_journal();
    leave_journal(text, platform::current_process_id());
    EXPECT_TRUE(recovered_once());
  }
}

// A pass that runs holds its lock: left alone whatever its number says, by
// an open in this process and in another, and no second pass begins.
TEST_F(JournalOwnerTest, APassHoldingItsLockIsLeftAloneWhateverItsNumber) {
  put(vault_ / "Persons/I1.md", "old");
  PassJournal plan;
  plan.pass = "merge";
  plan.entry = vault_backup_folder_name() + "/1-merge";
  auto pass = JournaledPass::begin(vault_, plan);
  ASSERT_TRUE(pass.has_value());
  ASSERT_TRUE(pass->keep_copy("Persons/I1.md").has_value());
  ASSERT_TRUE(write_file_atomically(vault_ / "Persons/I1.md", "new").has_value());
  EXPECT_TRUE(pass->journal().locked);
  EXPECT_FALSE(pass->journal().started.empty());
  // The number of a process long gone, as a journal copied from elsewhere
  // might say; the lock still tells.
  auto journal = parse_pass_journal(slurp(pass_journal_path(vault_)));
  ASSERT_TRUE(journal.has_value());
  journal->pid = std::stol(sh("echo $$"));
  put(pass_journal_path(vault_), pass_journal_text(*journal));
  EXPECT_FALSE(recover_unfinished_pass(vault_).has_value());
  // Another process's open: `flock` fails at once while the pass holds it.
  const std::string other = sh("flock -n '" + pass_lock_path(vault_).string() +
                                                   "' true && echo free || echo held");
  EXPECT_EQ(other, "held\n");
  EXPECT_FALSE(JournaledPass::begin(vault_, PassJournal{}).has_value());
  EXPECT_EQ(slurp(vault_ / "Persons/I1.md"), "new");
  pass->close();
  EXPECT_FALSE(fs::exists(pass_journal_path(vault_)));
  EXPECT_FALSE(fs::exists(pass_lock_path(vault_)));
}

// A journal that does not say its pass held the lock is none this program
// writes (every pass takes the lock or is refused): while the process with
// its number may be its owner it is left alone; otherwise it is set aside,
// not acted on.
TEST_F(JournalOwnerTest, WithoutTheLockMarkAJournalIsLeftToItsOwnerOrSetAside) {
  Bystander other;
  const std::string mark = platform::process_life(other.pid).start_mark;
  ASSERT_FALSE(mark.empty());
  const auto now = fs::file_time_type::clock::now();
  struct Case {
    const char* name;
    std::string started;
    fs::file_time_type written;  // the journal's last write
    bool recovered;
  };
  const Case cases[] = {
      {"the mark of the process with that number", mark, now, false},
      {"another process's mark", mark + "0", now, true},
      {"no mark, journal written after that process started", "", now + std::chrono::hours(1), false},
      {"no mark, journal written before that process started", "", now - std::chrono::hours(1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = cut_off_journal();
    auto journal = parse_pass_journal(text);
    ASSERT_TRUE(journal.has_value());
    journal->pid = other.pid;
    journal->locked = false;
    journal->started = c.started;
    put(pass_journal_path(vault_), pass_journal_text(*journal));
    fs::last_write_time(pass_journal_path(vault_), c.written);
    auto recovered = recover_unfinished_pass(vault_);
    EXPECT_EQ(slurp(vault_ / "Persons/I1.md"), "half");
    if (!c.recovered) {
      EXPECT_FALSE(recovered.has_value());
      fs::remove(pass_journal_path(vault_));
    } else {
      ASSERT_TRUE(recovered.has_value());
      EXPECT_EQ(recovered->refused, JournalRefusal::SetAside);
      EXPECT_FALSE(fs::exists(pass_journal_path(vault_)));
      EXPECT_TRUE(fs::exists(fs::path(pass_journal_path(vault_)) += ".set-aside"));
      fs::remove(fs::path(pass_journal_path(vault_)) += ".set-aside");
    }
  }
}

// A journal in the form this program writes, with every mark a pass leaves,
// but not written by it here as it stands (made by hand, one line changed,
// a line added after its seal, or come with a copy of the vault from
// another computer): set aside, and nothing it names is put back, removed
// or committed.
TEST_F(JournalOwnerTest, AJournalWithoutThisComputersSealIsSetAsideNotActedOn) {
  auto replace = [](std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  struct Case {
    const char* name;
    std::function<std::string(const std::string& sealed)> made;
  };
  const Case cases[] = {
      {"by hand", [](const std::string& sealed) {
         std::string text;
         for (std::string_view rest = sealed; !rest.empty();) {
           const auto eol = rest.find('\n');
           const std::string_view line = rest.substr(0, eol + 1);
           rest.remove_prefix(eol + 1);
           if (!line.starts_with("seal\t")) text += line;
         }
         return text;
       }},
      {"a line changed", [&](const std::string& sealed) { return replace(sealed, "finished\t0", "finished\t1"); }},
      {"a line after the seal", [&](const std::string& sealed) { return replace(sealed, "\nend\n", "\nwatched\tPersons\nend\n"); }},
      {"another computer's seal", [&](const std::string& sealed) {
         const auto at = sealed.find("seal\t") + 5;
         std::string text = sealed;
         text[at] = text[at] == '0' ? '1' : '0';
         return text;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sealed = cut_off_journal();
    auto journal = parse_pass_journal(sealed);
    ASSERT_TRUE(journal.has_value());
    EXPECT_TRUE(journal->sealed_here);
    journal->pid = 999999999;
    journal->commit_message = "Taken over";
    const std::string text = c.made(pass_journal_text(*journal));
    auto read = parse_pass_journal(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->sealed_here);
    put(vault_ / "Persons/I9.md", "nobody committed me");
    put(pass_journal_path(vault_), text);
    auto recovered = recover_unfinished_pass(vault_);
    ASSERT_TRUE(recovered.has_value());
    EXPECT_EQ(recovered->refused, JournalRefusal::SetAside);
    EXPECT_EQ(slurp(vault_ / "Persons/I1.md"), "half");
    EXPECT_EQ(slurp(vault_ / "Persons/I9.md"), "nobody committed me");
    EXPECT_FALSE(fs::exists(pass_journal_path(vault_)));
    EXPECT_EQ(slurp(fs::path(pass_journal_path(vault_)) += ".set-aside"), text);
    fs::remove(fs::path(pass_journal_path(vault_)) += ".set-aside");
    fs::remove(vault_ / "Persons/I9.md");
  }
  // Sealed here, the same journal is undone.
  const std::string sealed = cut_off_journal();
  auto journal = parse_pass_journal(sealed);
  ASSERT_TRUE(journal.has_value());
  journal->pid = 999999999;
  put(pass_journal_path(vault_), pass_journal_text(*journal));
  auto recovered = recover_unfinished_pass(vault_);
  ASSERT_TRUE(recovered.has_value());
  EXPECT_EQ(recovered->refused, JournalRefusal::None);
  EXPECT_EQ(slurp(vault_ / "Persons/I1.md"), "old");
}

// The pass lock is taken before a pass reads the vault and held to its
// end, across the journal's whole life: whoever asks meanwhile, in this
// process or another, is kept out with the words a person reads.
TEST_F(JournalOwnerTest, APassLockTakenBeforeTheReadKeepsEveryOtherPassOut) {
  EXPECT_FALSE(vault_pass_running(vault_));
  // The look makes nothing.
  EXPECT_FALSE(fs::exists(vault_ / vault_backup_folder_name()));
  std::optional<PassLock> held;
  {
    auto taken = PassLock::take(vault_);
    ASSERT_TRUE(taken.has_value()) << taken.error().message;
    held.emplace(std::move(*taken));
  }
  const std::string flock = "flock -n '" + pass_lock_path(vault_).string() + "' true && echo free || echo held";
  EXPECT_TRUE(vault_pass_running(vault_));
  EXPECT_EQ(sh(flock), "held\n");
  auto second = PassLock::take(vault_);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().message, kPassBusyText);
  auto other = JournaledPass::begin(vault_, PassJournal{});
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error().message, kPassBusyText);
  {
    PassJournal plan;
    plan.pass = "merge";
    auto pass = JournaledPass::begin(vault_, plan, *held);
    ASSERT_TRUE(pass.has_value()) << pass.error().message;
    EXPECT_TRUE(pass->journal().locked);
    pass->close();
  }
  // The pass is over, its lock still the caller's.
  EXPECT_FALSE(fs::exists(pass_journal_path(vault_)));
  EXPECT_EQ(sh(flock), "held\n");
  held.reset();
  EXPECT_FALSE(vault_pass_running(vault_));
  EXPECT_FALSE(fs::exists(pass_lock_path(vault_)));
  EXPECT_FALSE(fs::exists(vault_ / vault_backup_folder_name()));
}

// Another process's pass is waited for as long as the caller says, and
// only then refused; a pass it left cut off is undone before the lock is
// handed over, so that what is read next is the vault as it was.
TEST_F(JournalOwnerTest, APassLockWaitsForAnotherProcessAndPutsRightWhatADeadOneLeft) {
  fs::create_directories(pass_lock_path(vault_).parent_path());
  sh("flock '" + pass_lock_path(vault_).string() + "' sleep 1 >/dev/null 2>&1 </dev/null &");
  for (int i = 0; i < 200 && !vault_pass_running(vault_); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(vault_pass_running(vault_));
  auto refused = PassLock::take(vault_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, kPassBusyText);

  put(vault_ / "Persons/I9.md", "made by a pass that was killed");
  PassJournal left;
  left.pass = "import";
  left.pid = 999999999;  // past any process id of the system
  left.locked = true;
  left.started = "boot/1";
  left.created = {"Persons/I9.md"};
  put(pass_journal_path(vault_), pass_journal_text(left));
  auto waited = PassLock::take(vault_, std::chrono::seconds(20));
  ASSERT_TRUE(waited.has_value()) << waited.error().message;
  EXPECT_FALSE(fs::exists(vault_ / "Persons/I9.md"));
  EXPECT_FALSE(fs::exists(pass_journal_path(vault_)));
}

// A rewrite pass takes the lock before its snapshot: while another
// process runs a pass, it commits nothing and changes nothing.
TEST_F(JournalOwnerTest, ARewriteRefusedByAnotherPassMakesNoSnapshot) {
  put(vault_ / "Persons/I1.md", "---\ntype: person\nid: '@I1@'\nname: Ann\n---\n");
  ASSERT_TRUE(ensure_git_repo(vault_).has_value());
  ASSERT_TRUE(git_commit_vault(vault_, "first").has_value());
  put(vault_ / "Persons/I1.md", "---\ntype: person\nid: '@I1@'\nname: Ann Half-Written\n---\n");
  fs::create_directories(pass_lock_path(vault_).parent_path());
  sh("flock '" + pass_lock_path(vault_).string() + "' sleep 3 >/dev/null 2>&1 </dev/null &");
  for (int i = 0; i < 200 && !vault_pass_running(vault_); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(vault_pass_running(vault_));
  FamilyTree tree;
  RewriteRequest request;
  request.snapshot_message = "before";
  request.commit_message = "after";
  request.vault_root = vault_;
  request.mode = RewriteMode::Merge;
  auto outcome = rewrite_vault(tree, std::nullopt, request, {});
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message, kPassBusyText);
  EXPECT_EQ(testing_git::raw_git(vault_, {"log", "--format=%s"}), "first\n");
  EXPECT_EQ(slurp(vault_ / "Persons/I1.md"), "---\ntype: person\nid: '@I1@'\nname: Ann Half-Written\n---\n");
}

}  // namespace journal_owner_test
