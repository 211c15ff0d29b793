#pragma once
// What tells a process that still runs a pass from one that is gone: an
// advisory lock held on a file for the pass's whole run (the system lets go
// of it when the holder dies, zombie or not), and where such locks do not
// work, the moment a process started, which a later process that happens to
// get the same number does not share.
#include <filesystem>
#include <optional>
#include <string>

namespace corvane::platform {

// An exclusive advisory lock on a file (created when missing), held while
// the object lives. A second open of the file takes no lock beside it, in
// this process or another.
class HeldLock {
 public:
  enum class Take { Taken, HeldElsewhere, Unsupported };

  // Tries once without waiting; `lock` is set when the answer is Taken.
  // A lock got on a file that its holder removed as it let go (the path
  // now names another file, or none) is not kept: HeldElsewhere, and a
  // try a moment later takes the file that is there.
  static Take try_take(const std::filesystem::path& path, std::optional<HeldLock>& lock);
  // Whether someone holds the lock on the file now; false when there is no
  // file. Creates nothing and keeps nothing (it holds a shared lock for the
  // moment of the look, so a try_take at that moment can be turned away).
  static bool held(const std::filesystem::path& path);

  HeldLock(HeldLock&& other) noexcept;
  HeldLock& operator=(HeldLock&& other) noexcept;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock();

  void release();

 private:
  HeldLock() = default;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// A process as seen from outside: whether it runs (a zombie, finished but
// not yet reaped, does not), and a text naming the moment it started within
// this boot of the system (empty when it cannot be told), so that two
// processes that had the same number have different marks.
struct ProcessLife {
  bool running = false;
  std::string start_mark;
  // Seconds since the epoch at which it started; absent when unknown.
  std::optional<double> started_at;
};
ProcessLife process_life(long pid);

}  // namespace corvane::platform
