#pragma once
// Commits of vault files, the whole-vault commit, commit-and-revert, and the
// own-work note: the program's mark inside `.git` that the vault has
// uncommitted changes of its own and the message they will get.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vault/git.hpp"

namespace corvane {

class GitBlobStream;
struct OwnFirstCommit;

// The own-work note's file name inside the vault's `.git` folder.
inline constexpr std::string_view kOwnWorkNoteName = "CORVANE_OWN_WORK";

// The four pathspecs that select a vault's notes for a whole-vault commit.
std::vector<std::string> vault_note_pathspecs();

// The vault settings files a whole-vault commit takes when they exist.
const std::vector<std::string>& vault_settings_files();
// What a whole-vault commit stages besides the notes: the settings files,
// "counters.toml" and ".gitignore" (the last only as the program writes it).
const std::vector<std::string>& vault_committed_files();

// Stages each listed vault-relative file and commits what is staged. A file
// that cannot be added but exists is reported after the commit; one that
// does not exist and git never tracked is skipped.
GitStatus git_commit_files(const std::filesystem::path& vault,
                           const std::vector<std::string>& files, std::string_view message);

// True when git's index differs from the last commit.
GitResult<bool> git_has_staged_changes(const std::filesystem::path& vault);

// From this many notes on, a vault's first commit stores its blobs in one
// pack rather than one file each.
inline constexpr std::size_t kOnePackFirstCommitNotes = 200;
// From this many written notes on, a new vault's first commit after a pass
// that kept their bytes is made by the program itself (git_own_commit.hpp)
// when it can: even a small one, where git's add and commit cost a dozen
// git processes, most of a small import.
inline constexpr std::size_t kOwnFirstCommitNotes = 1;

// Stages the vault's notes and settings files and commits; false when there
// was nothing to commit. Deletes the own-work note after a successful run.
GitResult<bool> git_commit_vault(const std::filesystem::path& vault, std::string_view message);
// The same, taking of the notes only `notes` (vault-relative; one that is
// gone is committed as removed): the notes the program wrote, not those
// an outside editor changed beside them.
GitResult<bool> git_commit_vault_notes(const std::filesystem::path& vault, std::string_view message,
                                       const std::vector<std::string>& notes);
// The same after a pass that wrote the notes `written` (full paths): from
// kOnePackFirstCommitNotes of them on, their blobs are stored in one pack
// before the add, as a first commit's are; a new vault's first commit is
// the program's own from kOwnFirstCommitNotes on, where it can be. The blobs in `blobs` (the bytes
// the pass wrote, when it kept them) are streamed from memory, the rest
// read from the disk; the stream is used up.
GitResult<bool> git_commit_vault(const std::filesystem::path& vault, std::string_view message,
                                 const std::vector<std::filesystem::path>* written,
                                 GitBlobStream* blobs = nullptr);
// The same with the first commit made ready beforehand from those blobs
// (prepare_own_first_commit): recorded when there is one and it still
// holds, else git's add and commit make it (it is not made ready again).
GitResult<bool> git_commit_vault(const std::filesystem::path& vault, std::string_view message,
                                 const std::vector<std::filesystem::path>* written, GitBlobStream* blobs,
                                 const std::optional<OwnFirstCommit>& ready);

// With a text: writes the note (only when `.git` is a folder). Without:
// deletes it. Failures are logged, never returned.
void write_own_work_note(const std::filesystem::path& vault,
                         std::optional<std::string_view> message);

// Commits counters.toml alone, when the vault's last commit holds the file
// and it changed since, but only when `before` (the file's bytes before the
// program changed it; none: it was absent) is what that commit holds: an
// open's stamp is committed on its own, while a user's own uncommitted edit
// of the file is left to them. True when it committed.
GitResult<bool> git_commit_counters_stamp(const std::filesystem::path& vault,
                                          const std::optional<std::string>& before, std::string_view message);

// Commits the vault's state and reverts that commit at once, so the working
// files return to the last commit while the discarded state stays in
// history. False when there was no commit to return to or nothing to commit.
GitResult<bool> git_commit_and_revert(const std::filesystem::path& vault,
                                      std::string_view message);

}  // namespace corvane
