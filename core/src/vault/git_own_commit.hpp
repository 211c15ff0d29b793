#pragma once
// A new vault's first commit made by the program itself: the objects in one
// pack of its own, git's index file and the commit, the branch then set by
// `git update-ref`. `git add` would read every note back and `git commit`
// write a tree of tens of thousands of entries; the files' bytes are the
// ones the pass just wrote and their status the one taken as it wrote them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vault/git_index.hpp"
#include "vault/git_pack.hpp"

namespace corvane {

class GitBlobStream;

// Makes the first commit of the vault's notes and settings files, exactly
// as `git add` of the vault's note pathspecs and `git commit --no-verify -m
// message` would (the same tree, author, committer, message, index and ref
// logs). True when it did. False when anything could make the result differ
// from git's (another object format, attributes, ignore rules beyond the
// vault's own, line-end conversion, a message git would clean up, a file
// git would store other than as a plain blob, a file changed since it was
// written, an index already there) or a step failed: the repository then
// holds at most an unused pack, and git's own add and commit follow.
// The commit holds counters.toml and the vault's ignore file as they stand,
// as a whole-vault commit's add takes them; a vault with media files is left
// to git's add and commit.
bool git_own_first_commit(const std::filesystem::path& vault, std::string_view message, const GitBlobStream& held);

// True when the vault's `.gitignore` is absent or holds only the lines the
// program writes into it (blank lines aside).
bool vault_ignore_file_is_ours(const std::filesystem::path& vault);

// The same in two steps, so that a pass can make the commit ready while
// the disk takes its notes and record it once they are there: `prepare`
// checks, walks the files and makes the pack, its index and git's index in
// memory, writing nothing (nothing when git's own add and commit must make
// it; the pack is in pieces, views of the stream's entries or ranges of
// the file it spilled them to, so the stream must outlive the result); `record` writes them into the repository and sets the branch, after
// looking again at what may have changed meanwhile (false: nothing left
// but at most an unused pack, git's add and commit follow).
struct OwnFirstCommit {
  std::filesystem::path vault;
  std::string message;
  std::filesystem::path pack_folder;
  std::filesystem::path index_file;
  // The pack's bytes: its own text and, in pieces, the entries made ahead
  // as views of the blob stream's or ranges of its file, the stream
  // outliving this.
  GitBlobPack pack;
  std::string index;       // git's index file
  std::string commit_hex;
  // The files read from the disk for it (not held by the pass), by their
  // vault-relative paths, with the status their entries record.
  std::vector<std::pair<std::string, GitFileStat>> read_back;
};
std::optional<OwnFirstCommit> prepare_own_first_commit(const std::filesystem::path& vault, std::string_view message,
                                                       const GitBlobStream& held);
bool record_own_first_commit(const OwnFirstCommit& commit);

}  // namespace corvane
