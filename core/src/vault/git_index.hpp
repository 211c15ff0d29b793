#pragma once
// Git's own index file (version 2) and the trees of a set of files, made by
// the program for a vault's first commit: what `git add` and `git commit`
// would write for the same files, without their reading every file back.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vault/git_pack.hpp"

#ifndef _WIN32
struct stat;
#endif

namespace corvane {

// A file's status as the index records it (each field cut to 32 bits, as
// git does).
struct GitFileStat {
  std::uint32_t ctime_seconds = 0;
  std::uint32_t ctime_nanoseconds = 0;
  std::uint32_t mtime_seconds = 0;
  std::uint32_t mtime_nanoseconds = 0;
  std::uint32_t device = 0;
  std::uint32_t inode = 0;
  std::uint32_t mode = 0;  // git's: 0100644 or 0100755
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::uint32_t size = 0;
};

#ifndef _WIN32
// The status of a file as stat() gave it; a file with its owner's execute
// bit gets git's executable mode.
GitFileStat git_file_stat_of(const struct stat& st);
#endif

struct GitIndexEntry {
  std::string path;  // relative to the work tree, '/' between folders
  GitFileStat stat;
  GitObjectId id{};
};

// Sorts the entries in git's index order (by the paths' bytes).
void sort_git_index_entries(std::vector<GitIndexEntry>& entries);

// The index file of `entries` (sorted, no two with one path), its checksum
// at the end; empty when the digest failed.
std::string git_index_file(std::span<const GitIndexEntry> entries);

struct GitTreeObject {
  std::string bytes;
  GitObjectId id{};
};

// The trees of `entries` (sorted), the root's last: each holds its files
// and folders in git's tree order. Nothing when the digest failed or two
// entries would make one name both a file and a folder.
std::optional<std::vector<GitTreeObject>> git_trees_of(std::span<const GitIndexEntry> entries);

}  // namespace corvane
