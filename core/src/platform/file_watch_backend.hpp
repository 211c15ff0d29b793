#pragma once
// A recursive watch of one folder with a debouncer in front of the caller:
// the operating system's change notices are gathered per path, and once a
// path has been quiet for the quiet period it is handed over together with
// every other path settled by then, each path once per list. Errors of the
// watch are handed over at once, one by one. The kind of a change is not
// handed over; callers look at the disk.
//
// Two threads: the watch's (inotify on Linux, ReadDirectoryChangesW on
// Windows) and the debouncer's, which runs the callback. Dropping the handle
// stops both; a batch already in the callback finishes, paths still waiting
// are discarded, and the callback object is destroyed on the debouncer's
// thread as it ends.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace corvane::platform {

struct FileWatchError {
  std::string message;
  const std::string& display() const { return message; }
};

// One hand-over: the settled paths, or one error.
using FileWatchBatch = std::variant<std::vector<std::filesystem::path>, FileWatchError>;
using FileWatchCallback = std::function<void(FileWatchBatch)>;

struct DebounceTiming {
  std::chrono::milliseconds quiet{200};
  // A path that keeps changing is handed over anyway once its first
  // unreported notice is this old.
  std::chrono::milliseconds longest_wait{1000};
};

class DebouncedFileWatch {
 public:
  // Starts both threads and watches `root` (a folder, recursively, or a
  // single file). Fails when a thread or the watch cannot be set up; then
  // nothing is left running.
  static std::expected<std::unique_ptr<DebouncedFileWatch>, FileWatchError> start(
      const std::filesystem::path& root, DebounceTiming timing, FileWatchCallback callback);

  ~DebouncedFileWatch();
  DebouncedFileWatch(const DebouncedFileWatch&) = delete;
  DebouncedFileWatch& operator=(const DebouncedFileWatch&) = delete;

  struct Debouncer;
  struct Backend;

 private:
  DebouncedFileWatch() = default;
  std::shared_ptr<Debouncer> debouncer_;
  std::shared_ptr<Backend> backend_;
};

}  // namespace corvane::platform
