#pragma once
// Running a step in a child process whose memory and time are bounded, for
// tests of readers that must neither wait on a FIFO nor read without end:
// such a fault then fails the test instead of hanging or exhausting the
// machine.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace corvane::testing {

// The address space the calling process has mapped now, in bytes.
inline std::uint64_t mapped_bytes() {
  std::ifstream in("/proc/self/statm");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::uint64_t pages = 0;
  std::from_chars(text.data(), text.data() + text.size(), pages);
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Runs `step` in a forked child that may map `extra_bytes` more than it
// has, and that an alarm ends should it still run after `hang_seconds`
// (a hang guard, far above what the step needs). True when the child ran
// to its end and `step` gave true.
inline bool runs_in_bounded_child(const std::function<bool()>& step, std::uint64_t extra_bytes,
                                  unsigned hang_seconds = 60) {
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(mapped_bytes() + extra_bytes);
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
    ::alarm(hang_seconds);
    ::_exit(step() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace corvane::testing
