#pragma once
// What a file replaced by a rename leaves to be done after it: the folder
// flushed, then the replaced file freed.
#include <filesystem>
#include <string>

#include "result.hpp"

namespace corvane::platform {

// Taken just before a rename replaces `target`: the target's folder opened
// and the file at the name held (a link as the link, never followed).
// While held, the replaced file is not freed, even once the rename has
// taken its name: freeing waits until settle(). That order matters on a
// file system that frees and discards a file's blocks at once (ext4
// without a journal, mounted "discard"): freed before the folder's new
// entry is on the disk, a power cut could leave the old entry leading to
// blocks already gone. It also keeps the wait for the discard out of the
// rename. Nothing is held where the name is free or the system has no
// such hold (`replaces_a_file()` false).
class ReplaceSettle {
 public:
  static ReplaceSettle before_replacing(const std::filesystem::path& target);

  ReplaceSettle() = default;
  ReplaceSettle(ReplaceSettle&& other) noexcept;
  ReplaceSettle& operator=(ReplaceSettle&& other) noexcept;
  ReplaceSettle(const ReplaceSettle&) = delete;
  ReplaceSettle& operator=(const ReplaceSettle&) = delete;
  ~ReplaceSettle();  // lets the replaced file go, unflushed

  bool replaces_a_file() const { return file_ >= 0; }

  // Flushes the folder (opened when taken, so a folder renamed or removed
  // since is still the one flushed), then lets the replaced file go. A
  // folder that cannot be flushed is the error, the file let go all the same.
  Status settle();

 private:
  int folder_ = -1;
  int file_ = -1;
  std::string folder_path_;  // for the message
};

}  // namespace corvane::platform
