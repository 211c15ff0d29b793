#pragma once
// One recovery rule for every pass that changes more than one file of a
// vault. Before its first change a pass writes a small journal into the
// vault's safety-net folder: which pass it is, the safety-net entry that
// holds a copy of every file it will replace or remove (hard links where
// the file system has them, so a copy costs nothing), the files it may
// create and the folders whose every file it may touch. A pass that ends
// removes the journal. A vault opened with the journal of a pass whose
// process is gone is put back as it was from those copies, or, when the
// journal says every change was made, the pass is completed.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pass_owner.hpp"
#include "result.hpp"

namespace corvane {

struct PassJournal {
  // "import", "merge", "queries-resave", "migration", "deletion",
  // "vocab-rename", "place-change"
  std::string pass;
  long pid = 0;      // the process that runs the pass
  // Vault-relative safety-net entry holding the copies, mirroring the
  // vault's folders; empty when the pass keeps its copies in `restores` only.
  std::string entry;
  // Every change is made: an interrupted pass is completed, not undone.
  bool finished = false;
  // Committed when a finished pass is completed at the next open.
  std::string commit_message;
  // Vault-relative files the pass may create (none of them existed).
  std::vector<std::string> created;
  // Vault-relative folders ("." for the vault's notes) whose files were all
  // copied into the entry first: a file there without a copy is new.
  std::vector<std::string> watched;
  // (copy, target) pairs kept outside the entry, both vault-relative.
  std::vector<std::pair<std::string, std::string>> restores;
  // How a pass still running is told from one whose process is gone, since
  // a dead process's number can be any other process's later: the pass
  // holds an advisory lock on the journal's lock file for its whole run,
  // and where such locks do not work, the moment its process started
  // stands beside the number. Journals without them are judged by the
  // number and the journal's age.
  bool locked = false;
  std::string started;
  // Read back: the journal carries the seal this computer puts on every
  // journal it writes. One without it came from elsewhere (with a copy of
  // the vault, or made by hand) and is never acted on.
  bool sealed_here = false;
};

// Why a journal was left alone, nothing done by it.
enum class JournalRefusal {
  None,
  Unreadable,    // not a pass journal this program reads
  LeavesVault,   // names a path outside the vault
  BehindLink,    // names a path reached through a link
  NamesHistory,  // names something in .git, or a pass journal or lock itself
  NotAnEntry,    // its copies' folder is not one of the safety net
  NetIsLink,     // the safety-net folder itself is a link or no folder
  SetAside,      // no journal this program wrote: moved aside (`named`)
};

// What the open of a vault did with an unfinished pass.
struct PassRecovery {
  std::string pass;
  bool completed = false;      // finished pass completed (else rolled back)
  std::size_t restored = 0;    // files put back from their copies
  std::size_t removed = 0;     // files the pass had created, removed
  // Files whose copy could not be put back (a full disk): the journal and
  // the copies stay for the next open.
  std::size_t not_restored = 0;
  // Files the journal would have removed that git tracks and that have no
  // copy in the entry: kept.
  std::size_t kept = 0;
  // A journal refused: nothing was changed and it stays until the user
  // removes it. `journal` is its path as shown, `named` the path it named
  // that leaves the vault.
  JournalRefusal refused = JournalRefusal::None;
  std::string journal;
  std::string named;
};

// <vault>/<safety-net folder>/pass-journal
std::filesystem::path pass_journal_path(const std::filesystem::path& vault);
// <vault>/<safety-net folder>/pass-journal.lock: held by the running pass.
std::filesystem::path pass_lock_path(const std::filesystem::path& vault);

std::string pass_journal_text(const PassJournal& journal);
std::optional<PassJournal> parse_pass_journal(std::string_view text);

// The vault's pass lock, held by one pass at a time from before it reads
// the vault (and before its snapshot commit) to its end: a pass that read
// the vault before another pass's changes landed would write the vault it
// read over them. Taking it first completes or undoes a pass whose process
// is gone. A JournaledPass begun with it borrows it; the lock is let go of
// when this object goes.
class PassLock {
 public:
  // Waits up to `wait` for the pass that holds the lock to end. Fails with
  // kPassBusyText when it still runs then.
  static Result<PassLock> take(const std::filesystem::path& vault,
                               std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  PassLock(PassLock&& other) noexcept;
  PassLock& operator=(PassLock&&) = delete;
  PassLock(const PassLock&) = delete;
  ~PassLock();

  const std::filesystem::path& vault() const { return vault_; }
  // What taking the lock put right of a pass cut off (also told to the
  // teller set with set_pass_recovery_teller).
  const std::optional<PassRecovery>& recovered() const { return recovered_; }

 private:
  friend class JournaledPass;
  explicit PassLock(std::filesystem::path vault) : vault_(std::move(vault)) {}
  std::filesystem::path vault_;
  std::optional<platform::HeldLock> lock_;
  bool open_ = false;  // this process counts a pass open in the vault
  std::optional<PassRecovery> recovered_;
};

// What a pass refused because another one runs in the vault says.
inline constexpr std::string_view kPassBusyText =
    "another change is being written to this vault; try again when it ends";

// Whether a pass (of this process or another) holds the vault's pass lock
// now. Looks without taking it and creates nothing.
bool vault_pass_running(const std::filesystem::path& vault);
// The same for a pass of another process only.
bool vault_pass_running_elsewhere(const std::filesystem::path& vault);

// A pass in progress. Begin writes the journal (flushed) before anything
// else is changed; close removes it; roll_back puts every file back as the
// journal knows it and removes it. Destroyed open (an error path that
// forgot), it rolls back.
class JournaledPass {
 public:
  static Result<JournaledPass> begin(const std::filesystem::path& vault, PassJournal journal);
  // The same under a pass lock the caller took before it read the vault;
  // the lock stays the caller's, held after the pass is closed.
  static Result<JournaledPass> begin(const std::filesystem::path& vault, PassJournal journal, const PassLock& held);
  JournaledPass(JournaledPass&&) noexcept;
  JournaledPass& operator=(JournaledPass&&) = delete;
  ~JournaledPass();

  const PassJournal& journal() const { return journal_; }
  std::filesystem::path entry_path() const;

  // Rewrites the journal (created files or watched folders learnt later).
  Status update(const std::vector<std::string>& created, const std::vector<std::string>& watched);
  // Keeps a copy of <vault>/<rel> in the entry unless it has one; nothing
  // for a path that holds no regular file.
  Status keep_copy(std::string_view rel);
  // Copies every file under <vault>/<folder> (the vault's note walk for "."),
  // then records the folder as watched: a file there without a copy is one
  // the pass made.
  Status keep_folder(std::string_view folder);
  // Every change is made: from here on the pass is completed, not undone.
  Status mark_finished();
  // Removes the journal: the pass is over. A pass whose entry was only its
  // means of undoing (the user's safety net lies elsewhere) drops it too.
  void close(bool keep_copies = true);
  // Puts the vault back from the copies and removes the journal; false
  // when a file could not be put back, the journal and copies then kept
  // for the next open.
  bool roll_back();

 private:
  JournaledPass(std::filesystem::path vault, PassJournal journal);
  Status write() const;
  void let_go();

  std::filesystem::path vault_;
  PassJournal journal_;
  bool open_ = false;
  bool borrowed_lock_ = false;
  std::optional<platform::HeldLock> lock_;
};

// Before a vault is loaded: completes or rolls back the pass a journal
// names when its process no longer runs, and logs what it did. Nothing
// when there is no journal, or its pass is still running. A journal that
// does not read, or names any path that leaves the vault or passes a link
// (the files in its entry included), is refused whole: nothing is changed
// and the refusal comes back with `refused` set.
std::optional<PassRecovery> recover_unfinished_pass(const std::filesystem::path& vault);

// Called with every recovery that the taking of a pass lock made, from
// the thread that took it: each program tells its user.
void set_pass_recovery_teller(std::function<void(const PassRecovery&)> teller);

// Whether the vault's pass lock file can be locked: the safety-net folder
// must be a folder (not a link), the lock, the pass journals and
// counters.toml plain files or not there, and no folder of notes a link. Fails, in words that name the file and what to do,
// otherwise; nothing is changed.
Status make_lock_file_usable(const std::filesystem::path& vault);

// A pass's name ("vocab-rename") in the words a person reads ("renaming of
// a term"); "change" for a name this program does not know. The window's
// texts are "pass.<name>" with "_" for "-", "pass.other" for the rest.
std::string_view pass_words(std::string_view pass);

// The log and status text of a recovery (English; the window translates
// through "status.pass_recovered" / "status.pass_completed").
std::string pass_recovery_text(const PassRecovery& recovery);

// Why a pass could not begin because its journal could not be written
// (`why`: the system's text, ending in its reason): an archive on a
// read-only disk or folder, or one the user may not write in, said in
// words; anything else as the journal's failure.
std::string journal_not_written_text(const std::filesystem::path& vault, std::string_view why);

// A test hook marking a step boundary of a journaled pass: when the
// environment names this boundary's number in CORVANE_TEST_KILL_AT_STEP,
// the process ends at once as a kill would (the kill harness uses it).
// Without that variable it only counts.
void pass_step_boundary();

}  // namespace corvane
