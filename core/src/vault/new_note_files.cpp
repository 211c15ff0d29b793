#include "vault/new_note_files.hpp"

#include <algorithm>
#include <optional>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "files.hpp"
#include "platform/file_ops.hpp"
#include "vault/git_blob_stream.hpp"
#include "vault/git_index.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
Status write_whole(int fd, const std::string& path, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(fmt::format("cannot write {}: {}", path, std::strerror(errno)));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}


Status write_new_bytes(int fd, const std::string& path, std::string_view bytes) {
  const NewFileTestCut cut = next_new_file_test_cut();
  if (cut == NewFileTestCut::None) return write_whole(fd, path, bytes);
  if (auto st = write_whole(fd, path, bytes.substr(0, bytes.size() / 2)); !st) return st;
  return cut_new_file_write(cut, fs::path(path));
}
#endif

}  // namespace

#ifndef _WIN32
// True when the folder holds no entry but "." and "..".
bool folder_is_empty(int dir) {
  const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return false;
  DIR* entries = ::fdopendir(listed);
  if (!entries) {
    ::close(listed);
    return false;
  }
  bool empty = true;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(entries);
  return empty;
}
#endif

NewNoteFiles::NewNoteFiles(GitBlobStream* keep, std::size_t flush_every)
    : keep_(keep),
      flush_every_(flush_every),
      flush_step_(std::min(flush_every, kFirstFlush)),
      flusher_wanted_(flush_step_ > 0) {}

NewNoteFiles::~NewNoteFiles() {
  (void)finish();
#ifndef _WIN32
  for (const Folder& folder : folders_)
    if (folder.fd >= 0) ::close(folder.fd);
#endif
}

int NewNoteFiles::folder_fd(std::string_view folder) {
#ifdef _WIN32
  (void)folder;
  return -1;
#else
  for (const Folder& known : folders_)
    if (known.path == folder) return known.fd;
  std::string text(folder);
  const int fd = ::open(text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  folders_.push_back(Folder{std::move(text), fd});
  return fd;
#endif
}

void NewNoteFiles::expect(const fs::path& root, std::span<const std::string> rels) {
  std::lock_guard hold(lock_);
  if (writer_.joinable() || finished_) return;  // too late: the writer has begun
  expected_root_ = root.string();
  while (expected_root_.size() > 1 && expected_root_.back() == '/') expected_root_.pop_back();
  expected_ = rels;
  if (keep_) keep_->reserve(rels.size());
}

void NewNoteFiles::look_up_expected() {
#ifndef _WIN32
  // Only in a folder empty at the start: there each look-up is cheap and
  // spares the search the creation would make of the full folder later;
  // in a folder already full it would cost that search itself, only
  // sooner. A folder that is not there yet (its notes' folder is made just
  // before them) is passed over and not remembered: the writer opens it
  // later.
  struct Looked {
    std::string path;
    int fd;  // -1: not looked in
  };
  std::vector<Looked> looked;
  std::string folder;
  int dir = -1;
  for (const std::string& rel : expected_) {
    const std::size_t slash = rel.rfind('/');
    const std::string_view rel_folder = std::string_view(rel).substr(0, slash == std::string::npos ? 0 : slash);
    const std::string_view name = std::string_view(rel).substr(slash == std::string::npos ? 0 : slash + 1);
    std::string full = rel_folder.empty() ? expected_root_ : expected_root_ + "/" + std::string(rel_folder);
    if (full != folder) {
      folder = std::move(full);
      auto seen = std::find_if(looked.begin(), looked.end(), [&](const Looked& l) { return l.path == folder; });
      if (seen != looked.end()) {
        dir = seen->fd;
      } else {
        dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
          folders_.push_back(Folder{folder, dir});
          if (!folder_is_empty(dir)) dir = -1;
        }
        looked.push_back(Looked{folder, dir});
      }
    }
    if (dir < 0 || name.empty()) continue;
    // Nothing is read from the answer: the look-up itself is the point.
    struct stat st {};
    (void)::fstatat(dir, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW);
  }
#endif
  expected_ = {};
}

Status NewNoteFiles::write_now(const std::string& text, std::string_view bytes, std::optional<GitFileStat>& stat,
                               bool& fast) {
  fast = false;
#ifndef _WIN32
  // The folder and the name taken from the path's text, as parent_path()
  // and filename() give them, without building and splitting path objects
  // for each of tens of thousands of notes.
  const std::size_t slash = text.rfind('/');
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  std::string_view folder = slash == std::string::npos ? std::string_view() : std::string_view(text).substr(0, slash);
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder.empty() && slash != std::string::npos) folder = "/";
  const int dir = name.empty() ? -1 : folder_fd(folder);
  const int fd = dir < 0 ? -1 : ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    Status written = write_new_bytes(fd, text, bytes);
    struct stat st {};
    const bool stated = written && ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!written) {
      ::unlinkat(dir, name.c_str(), 0);
      return written;
    }
    if (stated && S_ISREG(st.st_mode)) stat = git_file_stat_of(st);
    fast = true;
    return {};
  }
#endif
  // Taken meanwhile, or the folder could not be opened: the ordinary way,
  // which names any failure.
  return write_file_atomically(fs::path(text), bytes, AtomicWriteMode::NewInJournaledPass);
}

void NewNoteFiles::run_flusher() {
  std::vector<std::string> batch;
  std::unique_lock hold(lock_);
  for (;;) {
    // The last files are left to the pass's own flush, and none is
    // flushed once the writer has stopped at a failure. Once every file is
    // given, no flush begins with fewer than its cadence left to write:
    // the pass's own flush comes soon after and takes them, and the pass
    // would otherwise wait for this one at the writer's end.
    auto through = [this] { return (closing_ && given() - done_ < flush_step_) || failure_; };
    flush_wake_.wait(hold, [&] { return through() || done_ >= flush_due_; });
    if (through()) break;
    flush_step_ = std::min(flush_step_ * 2, flush_every_);
    flush_due_ = done_ + flush_step_;
    batch.swap(to_write_back_);
    hold.unlock();
    // Only the files written here: the disk begins taking them, and
    // nothing else on it is waited for.
    for (const std::string& path : batch) platform::start_file_write_back(fs::path(path));
    batch.clear();
    hold.lock();
    ++flushes_;
  }
}

void NewNoteFiles::run_writer() {
  look_up_expected();
  std::unique_lock hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return next_ < given() || closing_; });
    if (next_ == given()) return;  // closing, nothing left
    Job& job = job_at(next_++);
    hold.unlock();
    bool fast = false;
    Status written = write_now(job.path, job.bytes, job.stat, fast);
    if (!keep_) std::string().swap(job.own);
    hold.lock();
    ++done_;
    if (written) {
      job.written = true;
      if (flusher_wanted_) to_write_back_.push_back(job.path);
    } else {
      // No file is begun after a failure, as when the caller stopped at it.
      failure_ = written.error();
      done_ += given() - next_;
      next_ = given();
    }
    changed_.notify_all();
    if (done_ >= flush_due_ || failure_ || (closing_ && done_ == given())) flush_wake_.notify_one();
    if (done_ >= hold_due_ || failure_) hold_wake_.notify_one();
  }
}

void NewNoteFiles::hold_done(std::unique_lock<std::mutex>& hold) {
  // Jobs before done_ are the caller's again: the writer has left them.
  const std::size_t upto = done_;
  if (keep_) {
    hold.unlock();
    for (; held_ < upto; ++held_) {
      const Job& job = job_at(held_);
      if (job.written && job.kept) keep_->hold(job.path, *job.kept, job.stat);
    }
    hold.lock();
  }
  held_ = upto;
  for (; let_go_ < held_; ++let_go_) jobs_.pop_front();
}

Status NewNoteFiles::write(const fs::path& path, std::string_view bytes) {
  if (finished_) {
    std::optional<GitFileStat> stat;
    bool fast = false;
    Status written = write_now(path.string(), bytes, stat, fast);
    if (written && keep_) keep_->add(path, bytes, fast ? stat : std::nullopt);
    return written;
  }
  Job job;
  job.path = path.string();
  if (keep_) job.kept = keep_->keep(bytes);
  if (job.kept) {
    job.bytes = job.kept->view;
  } else {
    job.own.assign(bytes);
    job.bytes = job.own;
  }
  const bool own_copy = !job.kept;
  std::unique_lock hold(lock_);
  if (failure_) return std::unexpected(*failure_);
  hold_done(hold);
  if (own_copy)
    changed_.wait(hold, [this] { return given() - done_ < kMostOwnCopiesWaiting || failure_; });
  if (failure_) return std::unexpected(*failure_);
  jobs_.push_back(std::move(job));
  // A copy's text may sit in the job itself (a short one): point at where
  // the job now lives.
  Job& placed = jobs_.back();
  if (!placed.kept) placed.bytes = placed.own;
  if (!writer_.joinable()) writer_ = std::thread([this] { run_writer(); });
  // Flushing pays only for many files: it starts once that many are given.
  if (flush_step_ > 0 && given() == flush_step_ && !flusher_.joinable()) {
    flush_due_ = flush_step_;
    flusher_ = std::thread([this] { run_flusher(); });
  }
  changed_.notify_all();
  return {};
}

Status NewNoteFiles::finish() {
  if (finished_) return {};
  finished_ = true;
  {
    std::lock_guard hold(lock_);
    closing_ = true;
  }
  changed_.notify_all();
  flush_wake_.notify_all();
  {
    // The caller has nothing left to give: the files the writer is through
    // with go into the blob stream while it writes the rest, a run at a
    // time, instead of all of them once it is done.
    std::unique_lock hold(lock_);
    for (;;) {
      hold_done(hold);
      if (!keep_ || done_ == given() || failure_) break;
      hold_due_ = std::min(done_ + kHeldAtOnce, given());
      hold_wake_.wait(hold, [this] { return done_ >= hold_due_ || failure_; });
    }
    hold_due_ = static_cast<std::size_t>(-1);
  }
  if (writer_.joinable()) writer_.join();
  if (flusher_.joinable()) flusher_.join();
  // A job the stream could not keep was past its size: it holds none.
  {
    std::unique_lock hold(lock_);
    hold_done(hold);
  }
  jobs_.clear();
  if (failure_) return std::unexpected(*failure_);
  return {};
}

}  // namespace corvane
