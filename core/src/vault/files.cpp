/*
 * Replaces a file in one step: the bytes go to a temporary file beside the target, are flushed
 * unless the caller skips that, and are then renamed over it. Being in the same folder keeps the
 * rename within one file system, and a failure up to then leaves the old target as it was.
 */
#include "vault/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace corvane {

namespace fs = std::filesystem;

Status write_file_atomically(const fs::path& target, std::string_view bytes, bool skip_flush) {
  // Minimal form; hardened in the file-helpers work.
  fs::path tmp = target;
  tmp += fmt::format(".{}.tmp", ::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The text is saved first because close and unlink may change errno.
      std::string err = std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail(err);
    }
    done += static_cast<std::size_t>(n);
  }
  if (!skip_flush && ::fsync(fd) != 0) {
    std::string err = std::strerror(errno);
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(err);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    std::string err = std::strerror(errno);
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(err);
  }
  ::close(fd);
  return {};
}

}  // namespace corvane
