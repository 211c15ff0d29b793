/*
 * Turns raw file-system events into batches of changed paths that have settled, and hands them to
 * a callback. Two detached threads share the work: the backend's thread reads events from the
 * system and passes paths or errors to the debouncer, whose own thread waits out the quiet periods
 * and runs the callback. Each thread holds a shared pointer to its state, so dropping the handle
 * only signals both to stop and does not wait for them. The debouncer's mutex guards what the two
 * threads share. The debouncer must be running before the backend opens, because watching the tree
 * can already produce errors.
 */
#include "platform/file_watch_backend.hpp"

#include "platform/file_ops.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/eventfd.h>
#include <sys/vfs.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace corvane::platform {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// Debouncer: portable. Notices arrive from the watch's thread; its own thread
// waits out the quiet periods and runs the callback.

struct DebouncedFileWatch::Debouncer {
  // `first` stays at the notice that opened the entry while `last` moves with each new one;
  // together they bound how long a path that keeps changing can be held back.
  struct Pending {
    Clock::time_point first;
    Clock::time_point last;
  };

  explicit Debouncer(DebounceTiming t) : timing(t) {}

  void notice(fs::path path) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex);
    if (stopping) return;
    // Keyed by path, so repeated events for one file collapse into a single entry. try_emplace
    // leaves an existing entry as it is, which keeps its `first`.
    auto [it, fresh] = pending.try_emplace(std::move(path), Pending{now, now});
    if (!fresh) it->second.last = now;
    wake.notify_one();
  }

  void error(std::string message) {
    std::lock_guard lock(mutex);
    if (stopping) return;
    errors.push_back(FileWatchError{std::move(message)});
    wake.notify_one();
  }

  // Drops what is waiting instead of delivering it, and makes later notices and errors no-ops. A
  // batch already taken out by run() may still reach the callback afterwards.
  void request_stop() {
    std::lock_guard lock(mutex);
    stopping = true;
    pending.clear();
    errors.clear();
    wake.notify_one();
  }

  // The callback lives in this frame, so it is destroyed on this thread
  // when the loop ends.
  static void run(std::shared_ptr<Debouncer> self, FileWatchCallback callback) {
    std::unique_lock lock(self->mutex);
    while (!self->stopping) {
      // Errors go out before settled paths, one per batch. The lock is released around the
      // callback, so it may take its time, or drop the watch, without blocking notice() or
      // deadlocking in request_stop().
      if (!self->errors.empty()) {
        FileWatchError e = std::move(self->errors.front());
        self->errors.pop_front();
        lock.unlock();
        callback(FileWatchBatch{std::move(e)});
        lock.lock();
        continue;
      }
      if (self->pending.empty()) {
        // No predicate is needed: after a wake-up, spurious or not, the loop tests `stopping`,
        // `errors` and `pending` again.
        self->wake.wait(lock);
        continue;
      }
      const auto now = Clock::now();
      auto due = Clock::time_point::max();
      std::vector<fs::path> settled;
      for (auto it = self->pending.begin(); it != self->pending.end();) {
        // A path is due after a quiet spell, or at the latest `longest_wait` after its first
        // change. With quiet 200 ms and longest_wait 1000 ms, a file changed at 0 and 150 ms is
        // due at 350 ms; one written every 100 ms without a pause is due at 1000 ms.
        const auto at = std::min(it->second.last + self->timing.quiet,
                                 it->second.first + self->timing.longest_wait);
        if (at <= now) {
          settled.push_back(it->first);
          it = self->pending.erase(it);
        } else {
          due = std::min(due, at);
          ++it;
        }
      }
      if (settled.empty()) {
        // Sleeps until the earliest due time found above. A new notice or error wakes it sooner,
        // and the due times are then worked out afresh.
        self->wake.wait_until(lock, due);
        continue;
      }
      lock.unlock();
      callback(FileWatchBatch{std::move(settled)});
      lock.lock();
    }
    lock.unlock();
    // Destroys whatever the callback captured, with the mutex already released so those
    // destructors do not run under it.
    callback = nullptr;
  }

  DebounceTiming timing;
  std::mutex mutex;
  std::condition_variable wake;
  std::map<fs::path, Pending> pending;
  std::deque<FileWatchError> errors;
  bool stopping = false;
};

#ifndef _WIN32
// ---------------------------------------------------------------------------
// Linux: one inotify watch per folder of the tree; new folders are added as
// they appear, and the files already in them reported, since they may have
// been written before their folder's watch existed.

namespace {

// Whether the file system holding `folder` counts a folder's subfolders in
// its link count (two plus one per subfolder): then a folder of two links
// has none, and its notes need not be listed to find them. Others may give
// any count (one, or two for every folder), so they are listed.
bool counts_subfolders_in_links(const fs::path& folder) {
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return false;
  // The type and signedness of f_type differ between architectures, hence the cast before
  // comparing.
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // XFS
    case 0x01021994UL:  // tmpfs
      return true;
    default:
      return false;
  }
}

// Compares whole path components, not characters: /v/ab is not under /v/a, while /v/a/b is. A
// folder counts as under itself.
bool under(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

// Owned jointly by the handle and the thread in run(), so the descriptors close only when both
// have let go; stop() therefore never writes to a closed one. `folders` and `limit_reported` have
// no lock: open_backend() fills them before the thread starts, and from then on only that thread
// touches them.
struct DebouncedFileWatch::Backend {
  ~Backend() {
    if (inotify_fd >= 0) ::close(inotify_fd);
    if (stop_fd >= 0) ::close(stop_fd);
  }

  static constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                         IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                         IN_DELETE_SELF | IN_MOVE_SELF | IN_EXCL_UNLINK;

  // Watches `folder` and every folder below it (links are not followed);
  // gives the files found, and reports watch failures other than a folder
  // vanishing meanwhile.
  void add_tree(const fs::path& folder, std::vector<fs::path>* found) {
    // The watch is set before the folder is listed, so an entry made in between shows up in the
    // events, the listing or both; the debouncer merges the doubles. Listing first would leave a
    // gap.
    int wd = ::inotify_add_watch(inotify_fd, folder.c_str(), kMask | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd < 0) {
      int err = errno;
      // The folder was deleted, or replaced by something that is not a folder, since it was seen:
      // an ordinary race, not a failure.
      if (err != ENOENT && err != ENOTDIR) report_add_failure(folder, err);
      return;
    }
    // inotify gives the same descriptor for a folder it already watches, so this assignment also
    // refreshes the path of one that was renamed.
    folders[wd] = folder;
    // A folder without subfolders is not listed when nothing in it is asked
    // for: the persons' folder of a large vault holds tens of thousands of
    // notes. Its watch is in place, so a subfolder made from now on is
    // reported and watched.
    if (!found && links_count_subfolders) {
      struct stat st {};
      // The device must match because the link-count rule was established only for the root's file
      // system; a folder mounted from elsewhere falls through to the listing.
      if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == root_device && st.st_nlink == 2)
        return;
    }
    // readdir with the listed entry type: a directory iterator builds a
    // path for every note of a large vault, where only folders need one.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      bool is_dir = entry->d_type == DT_DIR;
      // Some file systems do not report entry types, so the entry itself is asked. Links are not
      // followed here either, so a link to a folder counts as a file and is not descended into.
      if (entry->d_type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        is_dir = S_ISDIR(st.st_mode);
      }
      if (is_dir) {
        // Subfolders are reported as well as files, each before its own contents.
        if (found) found->push_back(folder / name);
        add_tree(folder / name, found);
      } else if (found) {
        found->push_back(folder / name);
      }
    }
    ::closedir(dir);
  }

  void report_add_failure(const fs::path& folder, int err) {
    // For inotify_add_watch this code means the per-user watch limit. Every further folder would
    // likely fail the same way, so it is reported once in the backend's life.
    if (err == ENOSPC) {
      if (limit_reported) return;
      limit_reported = true;
      debouncer->error(fmt::format(
          "cannot watch {}: the system's limit of watched folders is reached", folder.string()));
      return;
    }
    debouncer->error(fmt::format("cannot watch {}: {}", folder.string(), std::strerror(err)));
  }

  // A watch follows the folder itself, not its name, so after a move it would go on reporting
  // changes under the old path. Erasing the entry here also means the IN_IGNORED event that
  // follows each removal finds nothing in handle() and is dropped.
  void forget_tree(const fs::path& folder) {
    for (auto it = folders.begin(); it != folders.end();) {
      if (under(it->second, folder)) {
        ::inotify_rm_watch(inotify_fd, it->first);
        it = folders.erase(it);
      } else {
        ++it;
      }
    }
  }

  void handle(const inotify_event& ev) {
    // Tested before the lookup: an overflow event carries descriptor -1 and belongs to no folder.
    if (ev.mask & IN_Q_OVERFLOW) {
      debouncer->error("too many changes at once: the watch's queue overflowed and some were lost");
      return;
    }
    auto it = folders.find(ev.wd);
    // Events still queued for a folder that was forgotten meanwhile end here.
    if (it == folders.end()) return;
    // The system has ended this watch, for instance because the folder was deleted. Whether it was
    // the root is read before the erase, which invalidates `it`.
    if (ev.mask & IN_IGNORED) {
      const bool was_root = it->second == root;
      folders.erase(it);
      if (was_root) debouncer->error(fmt::format("the watched folder {} is gone", root.string()));
      return;
    }
    // An event about an entry carries its name: "n.md" in a watch on /v/a gives /v/a/n.md. One
    // about the watched item itself has no name, which is also how changes to a single watched
    // file arrive.
    fs::path path = ev.len > 0 ? it->second / ev.name : it->second;
    if (ev.mask & IN_ISDIR) {
      // A rename inside the tree arrives as a move out and then a move in: the old paths are
      // forgotten first, then the subtree is watched again under its new name.
      if (ev.mask & IN_MOVED_FROM) forget_tree(path);
      if (ev.mask & (IN_CREATE | IN_MOVED_TO)) {
        std::vector<fs::path> found;
        add_tree(path, &found);
        for (auto& f : found) debouncer->notice(std::move(f));
      }
    }
    debouncer->notice(std::move(path));
  }

  static void run(std::shared_ptr<Backend> self) {
    // Aligned because the bytes are read in place as inotify_event records.
    alignas(inotify_event) char buffer[64 * 1024];
    pollfd fds[2] = {{self->inotify_fd, POLLIN, 0}, {self->stop_fd, POLLIN, 0}};
    while (true) {
      int ready = ::poll(fds, 2, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        self->debouncer->error(fmt::format("the watch stopped: {}", std::strerror(errno)));
        return;
      }
      // Checked before the events, so changes still queued at a stop are left unread.
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      ssize_t got = ::read(self->inotify_fd, buffer, sizeof buffer);
      if (got < 0) {
        // The descriptor is non-blocking, so a read with nothing to fetch returns EAGAIN instead
        // of hanging where a stop could not reach it.
        if (errno == EINTR || errno == EAGAIN) continue;
        self->debouncer->error(fmt::format("the watch stopped: {}", std::strerror(errno)));
        return;
      }
      for (ssize_t at = 0; at < got;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
        self->handle(*ev);
        // Records vary in length: the header plus `len` bytes of name, padding included. With a
        // 16-byte header and a len of 16, the next record starts 32 bytes on.
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      }
    }
  }

  // Makes stop_fd readable, which wakes poll(). Nothing reads it back, so the signal stays set
  // even if the thread is busy with events when it comes.
  void stop() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto put = ::write(stop_fd, &one, sizeof one);
  }

  std::shared_ptr<Debouncer> debouncer;
  fs::path root;
  int inotify_fd = -1;
  int stop_fd = -1;
  std::map<int, fs::path> folders;  // watch descriptor -> folder (or the root file)
  bool limit_reported = false;
  bool links_count_subfolders = false;  // of the root's file system
  dev_t root_device = 0;                 // a folder mounted from elsewhere is listed
};

namespace {

// Fails only when the root itself cannot be watched; trouble with a folder below it goes to the
// callback as an error, possibly before start() returns. An early return closes the descriptors
// opened so far through the Backend's destructor.
std::expected<std::shared_ptr<DebouncedFileWatch::Backend>, FileWatchError> open_backend(
    const fs::path& root, std::shared_ptr<DebouncedFileWatch::Debouncer> debouncer) {
  using Backend = DebouncedFileWatch::Backend;
  auto b = std::make_shared<Backend>();
  b->debouncer = std::move(debouncer);
  b->root = root;
  b->inotify_fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (b->inotify_fd < 0)
    return std::unexpected(FileWatchError{fmt::format("cannot start watching: {}", std::strerror(errno))});
  b->stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (b->stop_fd < 0)
    return std::unexpected(FileWatchError{fmt::format("cannot start watching: {}", std::strerror(errno))});
  std::error_code ec;
  const auto type = fs::status(root, ec).type();
  if (!ec && type == fs::file_type::directory) {
    // Unlike the folders below it, the root may be a symbolic link: it is followed.
    int wd = ::inotify_add_watch(b->inotify_fd, root.c_str(), Backend::kMask | IN_ONLYDIR);
    if (wd < 0)
      return std::unexpected(
          FileWatchError{fmt::format("cannot watch {}: {}", root.string(), std::strerror(errno))});
    b->folders[wd] = root;
    // Must come before the add_tree() calls, which rely on both values. If stat fails, the flag
    // stays false and every folder is listed.
    if (struct stat st {}; ::stat(root.c_str(), &st) == 0) {
      b->root_device = st.st_dev;
      b->links_count_subfolders = counts_subfolders_in_links(root);
    }
    std::error_code it_ec;
    fs::directory_iterator it(root, it_ec);
    for (const fs::directory_iterator end; !it_ec && it != end; it.increment(it_ec)) {
      std::error_code type_ec;
      // Links to folders are passed over. The null `found` means files already present at the
      // start are not reported, only later changes.
      if (listed_type(*it, type_ec) == fs::file_type::directory && !type_ec)
        b->add_tree(it->path(), nullptr);
    }
  } else if (!ec && type != fs::file_type::not_found) {
    int wd = ::inotify_add_watch(b->inotify_fd, root.c_str(), Backend::kMask);
    if (wd < 0)
      return std::unexpected(
          FileWatchError{fmt::format("cannot watch {}: {}", root.string(), std::strerror(errno))});
    b->folders[wd] = root;
  } else {
    // A missing path may come with or without an error code, so a message is supplied when there
    // is none.
    return std::unexpected(FileWatchError{fmt::format(
        "cannot watch {}: {}", root.string(),
        ec ? ec.message() : std::make_error_code(std::errc::no_such_file_or_directory).message())});
  }
  return b;
}

}  // namespace

#else
// ---------------------------------------------------------------------------
// Windows: one ReadDirectoryChangesW over the whole tree.

struct DebouncedFileWatch::Backend {
  // The two unset values differ because the calls do: CreateFileW fails with INVALID_HANDLE_VALUE,
  // CreateEventW with null.
  ~Backend() {
    if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    if (stop_event) CloseHandle(stop_event);
    if (io_event) CloseHandle(io_event);
  }

  static std::string last_error_text(DWORD code) {
    return std::system_category().message(static_cast<int>(code));
  }

  static void run(std::shared_ptr<Backend> self) {
    // Kept off the stack because of its size, one per thread; ReadDirectoryChangesW requires DWORD
    // alignment.
    alignas(DWORD) static thread_local BYTE buffer[64 * 1024];
    const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                         FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE |
                         FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_CREATION;
    while (true) {
      OVERLAPPED ov{};
      ov.hEvent = self->io_event;
      ResetEvent(self->io_event);
      if (!ReadDirectoryChangesW(self->folder, buffer, sizeof buffer, self->recursive, filter,
                                 nullptr, &ov, nullptr)) {
        self->debouncer->error(fmt::format("the watch stopped: {}", last_error_text(GetLastError())));
        return;
      }
      HANDLE waits[2] = {self->io_event, self->stop_event};
      DWORD which = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
      if (which != WAIT_OBJECT_0) {
        // The system may write to `ov` and `buffer` until the request has ended, so it is
        // cancelled and then waited for (the final TRUE). Returning at once would leave it writing
        // into a dead stack frame.
        CancelIoEx(self->folder, &ov);
        DWORD ignored = 0;
        GetOverlappedResult(self->folder, &ov, &ignored, TRUE);
        return;
      }
      DWORD bytes = 0;
      if (!GetOverlappedResult(self->folder, &ov, &bytes, FALSE)) {
        DWORD err = GetLastError();
        if (err == ERROR_NOTIFY_ENUM_DIR) {
          self->debouncer->error("too many changes at once: the watch's buffer overflowed and some were lost");
          continue;
        }
        self->debouncer->error(fmt::format("the watch stopped: {}", last_error_text(err)));
        return;
      }
      // A successful read of zero bytes also means the changes did not fit. The watch goes on with
      // a new request, as it does after ERROR_NOTIFY_ENUM_DIR.
      if (bytes == 0) {
        self->debouncer->error("too many changes at once: the watch's buffer overflowed and some were lost");
        continue;
      }
      for (DWORD at = 0;;) {
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + at);
        // FileNameLength counts bytes and the name has no terminator: 8 bytes are 4 characters.
        std::wstring name(info->FileName, info->FileNameLength / sizeof(WCHAR));
        fs::path path = self->base / fs::path(name);
        // When a single file is watched, the events cover its whole folder, so its neighbours are
        // filtered out here.
        if (!self->only_name || path.filename() == self->only_name->filename())
          self->debouncer->notice(std::move(path));
        if (info->NextEntryOffset == 0) break;
        at += info->NextEntryOffset;
      }
    }
  }

  // The event is manual-reset and is not reset anywhere, so a stop that comes while changes are
  // being handled is still seen at a later wait.
  void stop() { SetEvent(stop_event); }

  std::shared_ptr<Debouncer> debouncer;
  fs::path base;
  std::optional<fs::path> only_name;  // watching a single file: its name
  BOOL recursive = TRUE;
  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE stop_event = nullptr;
  HANDLE io_event = nullptr;
};

namespace {

std::expected<std::shared_ptr<DebouncedFileWatch::Backend>, FileWatchError> open_backend(
    const fs::path& root, std::shared_ptr<DebouncedFileWatch::Debouncer> debouncer) {
  using Backend = DebouncedFileWatch::Backend;
  auto b = std::make_shared<Backend>();
  b->debouncer = std::move(debouncer);
  std::error_code ec;
  const auto type = fs::status(root, ec).type();
  if (ec || type == fs::file_type::not_found)
    return std::unexpected(FileWatchError{fmt::format(
        "cannot watch {}: {}", root.string(),
        ec ? ec.message() : std::make_error_code(std::errc::no_such_file_or_directory).message())});
  if (type == fs::file_type::directory) {
    b->base = root;
  } else {
    // Only folders can be watched this way, so for a file its parent is opened, without
    // subfolders, and run() filters by name.
    b->base = root.parent_path();
    b->only_name = root;
    b->recursive = FALSE;
  }
  // Backup semantics are needed to open a folder at all, and the overlapped flag lets run() wait
  // for changes and a stop together. Full sharing lets other programs go on writing, renaming and
  // deleting.
  b->folder = CreateFileW(b->base.c_str(), FILE_LIST_DIRECTORY,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (b->folder == INVALID_HANDLE_VALUE)
    return std::unexpected(FileWatchError{
        fmt::format("cannot watch {}: {}", root.string(), Backend::last_error_text(GetLastError()))});
  b->stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  b->io_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!b->stop_event || !b->io_event)
    return std::unexpected(FileWatchError{
        fmt::format("cannot start watching: {}", Backend::last_error_text(GetLastError()))});
  return b;
}

}  // namespace

#endif

// ---------------------------------------------------------------------------

std::expected<std::unique_ptr<DebouncedFileWatch>, FileWatchError> DebouncedFileWatch::start(
    const fs::path& root, DebounceTiming timing, FileWatchCallback callback) {
  std::unique_ptr<DebouncedFileWatch> watch(new DebouncedFileWatch());
  watch->debouncer_ = std::make_shared<Debouncer>(timing);
  try {
    // Detached, as nobody joins it: the thread keeps the debouncer alive through its own shared
    // pointer and ends after request_stop().
    std::thread(&Debouncer::run, watch->debouncer_, std::move(callback)).detach();
  } catch (const std::system_error& e) {
    return std::unexpected(FileWatchError{fmt::format("cannot start watching: {}", e.what())});
  }
  auto backend = open_backend(root, watch->debouncer_);
  if (!backend) return std::unexpected(backend.error());  // the handle's drop stops the debouncer
  watch->backend_ = std::move(*backend);
  try {
    std::thread(&Backend::run, watch->backend_).detach();
  } catch (const std::system_error& e) {
    watch->backend_.reset();
    return std::unexpected(FileWatchError{fmt::format("cannot start watching: {}", e.what())});
  }
  return watch;
}

// Does not wait for either thread, so it can also run inside the callback; a callback already
// under way may finish after this returns. The null checks cover a start() that failed halfway.
DebouncedFileWatch::~DebouncedFileWatch() {
  if (backend_) backend_->stop();
  if (debouncer_) debouncer_->request_stop();
}

}  // namespace corvane::platform
