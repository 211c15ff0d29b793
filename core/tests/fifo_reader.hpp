#pragma once
// A FIFO with a reader on the other end, for writers that must write into
// it as it is: the reader end is open before any writer comes (so a writer's
// open does not wait), and a thread drains it while the writer runs, so a
// writer of more than a pipe's buffer does not wait either.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace corvane::testing {

class FifoReader {
 public:
  explicit FifoReader(const std::filesystem::path& path) : path_(path) {
    if (::mkfifo(path.c_str(), 0644) != 0) return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) thread_ = std::thread([this] { drain(); });
  }
  ~FifoReader() { finish(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  bool ready() const { return fd_ >= 0; }

  // Everything written, once the writers are done.
  const std::string& finish() {
    if (thread_.joinable()) {
      done_ = true;
      thread_.join();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return bytes_;
  }

 private:
  void drain() {
    char buffer[65536];
    while (true) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        bytes_.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      // No writer yet, none any more, or nothing to read just now.
      if (n < 0 && errno != EAGAIN && errno != EINTR) return;
      if (done_) {
        // One last look for what came after the previous read.
        while (true) {
          const ssize_t m = ::read(fd_, buffer, sizeof buffer);
          if (m <= 0) return;
          bytes_.append(buffer, static_cast<std::size_t>(m));
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::filesystem::path path_;
  int fd_ = -1;
  std::atomic<bool> done_{false};
  std::thread thread_;
  std::string bytes_;
};

}  // namespace corvane::testing
