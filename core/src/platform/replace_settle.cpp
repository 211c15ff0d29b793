#include "platform/replace_settle.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace corvane::platform {

namespace fs = std::filesystem;

namespace {

void close_fd(int& fd) {
#if defined(__linux__)
  if (fd >= 0) ::close(fd);
#endif
  fd = -1;
}

}  // namespace

ReplaceSettle ReplaceSettle::before_replacing(const fs::path& target) {
  ReplaceSettle taken;
#if defined(__linux__) && defined(O_PATH)
  // O_PATH refers to the file without opening it: no access is needed, and
  // a FIFO or a device at the name is not opened.
  taken.file_ = ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (taken.file_ < 0) return taken;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  taken.folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  taken.folder_path_ = folder.string();
  if (taken.folder_ < 0) close_fd(taken.file_);  // flushed the caller's way
#else
  (void)target;
#endif
  return taken;
}

ReplaceSettle::ReplaceSettle(ReplaceSettle&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)),
      file_(std::exchange(other.file_, -1)),
      folder_path_(std::move(other.folder_path_)) {}

ReplaceSettle& ReplaceSettle::operator=(ReplaceSettle&& other) noexcept {
  if (this != &other) {
    ReplaceSettle dropped(std::move(*this));
    folder_ = std::exchange(other.folder_, -1);
    file_ = std::exchange(other.file_, -1);
    folder_path_ = std::move(other.folder_path_);
  }
  return *this;
}

ReplaceSettle::~ReplaceSettle() {
  close_fd(file_);
  close_fd(folder_);
}

Status ReplaceSettle::settle() {
  Status flushed;
#if defined(__linux__)
  if (folder_ >= 0 && ::fsync(folder_) != 0) {
    const int err = errno;
    // Some file systems cannot flush a folder; that is not a failed write.
    if (err != EINVAL && err != EROFS)
      flushed = fail(fmt::format("cannot flush folder {}: {}", folder_path_, std::strerror(err)));
  }
#endif
  close_fd(file_);
  close_fd(folder_);
  return flushed;
}

}  // namespace corvane::platform
