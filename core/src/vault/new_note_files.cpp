#include "vault/new_note_files.hpp"

#include <optional>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "files.hpp"
#include "vault/git_blob_stream.hpp"
#include "vault/git_index.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
Status write_whole(int fd, const fs::path& path, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(fmt::format("cannot write {}: {}", path.string(), std::strerror(errno)));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Status write_new_bytes(int fd, const fs::path& path, std::string_view bytes) {
  const NewFileTestCut cut = next_new_file_test_cut();
  if (cut == NewFileTestCut::None) return write_whole(fd, path, bytes);
  if (auto st = write_whole(fd, path, bytes.substr(0, bytes.size() / 2)); !st) return st;
  return cut_new_file_write(cut, path);
}
#endif

}  // namespace

NewNoteFiles::NewNoteFiles(GitBlobStream* keep) : keep_(keep) {}

NewNoteFiles::~NewNoteFiles() {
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
  std::lock_guard hold(lock_);
  for (const Folder& known : folders_)
    if (known.path == folder) return known.fd;
  std::string text(folder);
  const int fd = ::open(text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  folders_.push_back(Folder{std::move(text), fd});
  return fd;
#endif
}

Status NewNoteFiles::write(const fs::path& path, std::string_view bytes) {
#ifndef _WIN32
  // The folder and the name taken from the path's text, as parent_path()
  // and filename() give them, without building and splitting path objects
  // for each of tens of thousands of notes.
  const std::string& text = path.native();
  const std::size_t slash = text.rfind('/');
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  std::string_view folder = slash == std::string::npos ? std::string_view() : std::string_view(text).substr(0, slash);
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder.empty() && slash != std::string::npos) folder = "/";
  const int dir = name.empty() ? -1 : folder_fd(folder);
  const int fd = dir < 0 ? -1 : ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    Status written = write_new_bytes(fd, path, bytes);
    struct stat st {};
    const bool stated = written && ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!written) {
      ::unlinkat(dir, name.c_str(), 0);
      return written;
    }
    if (keep_) {
      std::optional<GitFileStat> kept;
      if (stated && S_ISREG(st.st_mode)) {
        kept = git_file_stat_of(st);
      }
      std::lock_guard hold(lock_);
      keep_->add(path, bytes, kept);
    }
    return {};
  }
#endif
  // Taken meanwhile, or the folder could not be opened: the ordinary way,
  // which names any failure.
  Status written = write_file_atomically(path, bytes, AtomicWriteMode::NewInJournaledPass);
  if (written && keep_) {
    std::lock_guard hold(lock_);
    keep_->add(path, bytes);
  }
  return written;
}

}  // namespace corvane
