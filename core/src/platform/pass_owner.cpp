#include "platform/pass_owner.hpp"

#include <cerrno>
#include <charconv>
#include <string>
#include <vector>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __APPLE__
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

namespace corvane::platform {

HeldLock::HeldLock(HeldLock&& other) noexcept {
#ifdef _WIN32
  handle_ = other.handle_;
  other.handle_ = nullptr;
#else
  fd_ = other.fd_;
  other.fd_ = -1;
#endif
}

HeldLock& HeldLock::operator=(HeldLock&& other) noexcept {
  if (this != &other) {
    release();
#ifdef _WIN32
    handle_ = other.handle_;
    other.handle_ = nullptr;
#else
    fd_ = other.fd_;
    other.fd_ = -1;
#endif
  }
  return *this;
}

HeldLock::~HeldLock() { release(); }

#ifdef _WIN32

HeldLock::Take HeldLock::try_take(const std::filesystem::path& path, std::optional<HeldLock>& lock) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Take::Unsupported;
  OVERLAPPED at{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    DWORD why = GetLastError();
    CloseHandle(h);
    return why == ERROR_LOCK_VIOLATION || why == ERROR_IO_PENDING ? Take::HeldElsewhere : Take::Unsupported;
  }
  HeldLock held;
  held.handle_ = h;
  lock.emplace(std::move(held));
  return Take::Taken;
}

bool HeldLock::held(const std::filesystem::path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at{};
  const bool got = LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
  const bool busy = !got && GetLastError() == ERROR_LOCK_VIOLATION;
  if (got) UnlockFileEx(h, 0, 1, 0, &at);
  CloseHandle(h);
  return busy;
}

void HeldLock::release() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

ProcessLife process_life(long pid) {
  ProcessLife life;
  if (pid <= 0) return life;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!h) {
    life.running = GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    return life;
  }
  DWORD code = 0;
  life.running = !GetExitCodeProcess(h, &code) || code == STILL_ACTIVE;
  FILETIME created{}, exited{}, kernel{}, user{};
  if (life.running && GetProcessTimes(h, &created, &exited, &kernel, &user)) {
    const unsigned long long ticks = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    life.start_mark = fmt::format("win:{}", ticks);
    life.started_at = static_cast<double>(ticks) / 1e7 - 11644473600.0;
  }
  CloseHandle(h);
  return life;
}

#else

HeldLock::Take HeldLock::try_take(const std::filesystem::path& path, std::optional<HeldLock>& lock) {
  // Never waits on what sits at the name (a pipe would hold the open),
  // and locks nothing but a plain file.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return Take::Unsupported;
  struct stat kind {};
  if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
    ::close(fd);
    return Take::Unsupported;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    if (why == EINTR) continue;
    ::close(fd);
    return why == EWOULDBLOCK ? Take::HeldElsewhere : Take::Unsupported;
  }
  // A holder removes the file before it lets go: the lock may have been
  // got on a file no longer at the path.
  struct stat got {};
  struct stat there {};
  if (::fstat(fd, &got) != 0 || ::lstat(path.c_str(), &there) != 0 || got.st_dev != there.st_dev ||
      got.st_ino != there.st_ino) {
    ::close(fd);
    return Take::HeldElsewhere;
  }
  HeldLock held;
  held.fd_ = fd;
  lock.emplace(std::move(held));
  return Take::Taken;
}

bool HeldLock::held(const std::filesystem::path& path) {
  // A pipe at the name must not hold the look up (the window asks on
  // every tick): opened without waiting, and only a plain file is asked.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat kind {};
  if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
    ::close(fd);
    return false;
  }
  int got = 0;
  while ((got = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
  }
  const bool busy = got != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // lets go of the shared lock when it was got
  return busy;
}

void HeldLock::release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets go of the lock
  fd_ = -1;
}

namespace {

#if defined(__linux__)
std::string read_small(const char* path) {
  std::string out;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || out.size() > 65536) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}
#endif

bool signal_reaches(long pid) {
  if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
  return errno != ESRCH;  // EPERM: it runs, as another user
}

}  // namespace

ProcessLife process_life(long pid) {
  ProcessLife life;
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return life;
#if defined(__linux__)
  const std::string stat = read_small(fmt::format("/proc/{}/stat", pid).c_str());
  // "<pid> (<name>) <state> ..."; the name may hold anything, so the fields
  // are counted from its last ')'.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) {
    life.running = signal_reaches(pid);
    return life;
  }
  std::string_view rest(stat);
  rest.remove_prefix(close + 1);
  std::vector<std::string_view> fields;
  while (!rest.empty()) {
    const auto start = rest.find_first_not_of(" \n");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const auto end = rest.find_first_of(" \n");
    fields.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  if (fields.empty()) {
    life.running = signal_reaches(pid);
    return life;
  }
  // Z: exited, waiting to be reaped; X: being torn down.
  life.running = fields[0] != "Z" && fields[0] != "X";
  // The 22nd field of the line (20th after the name): the start, in clock
  // ticks after boot. The boot's own id keeps marks of two boots apart.
  if (life.running && fields.size() > 19) {
    std::string boot = read_small("/proc/sys/kernel/random/boot_id");
    while (!boot.empty() && (boot.back() == '\n' || boot.back() == ' ')) boot.pop_back();
    const std::string ticks(fields[19]);
    life.start_mark = fmt::format("{}/{}", boot, ticks);
    // The boot's wall-clock second ("btime" of /proc/stat) and the ticks.
    const std::string all = read_small("/proc/stat");
    const auto at = all.find("\nbtime ");
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (at != std::string::npos && hz > 0) {
      std::string_view btime_text(all);
      btime_text.remove_prefix(at + 7);
      double btime = 0, start_ticks = 0;
      auto b = std::from_chars(btime_text.data(), btime_text.data() + btime_text.size(), btime);
      auto t = std::from_chars(ticks.data(), ticks.data() + ticks.size(), start_ticks);
      if (b.ec == std::errc() && t.ec == std::errc()) life.started_at = btime + start_ticks / static_cast<double>(hz);
    }
  }
  return life;
#elif defined(__APPLE__)
  int mib[4] = {CTL_KERN, KERN_PROC, KERN_PROC_PID, static_cast<int>(pid)};
  struct kinfo_proc info {};
  size_t size = sizeof info;
  if (::sysctl(mib, 4, &info, &size, nullptr, 0) != 0 || size == 0) {
    life.running = signal_reaches(pid);
    return life;
  }
  life.running = info.kp_proc.p_stat != SZOMB;
  if (life.running) {
    const auto& tv = info.kp_proc.p_starttime;
    life.start_mark = fmt::format("{}.{:06}", static_cast<long long>(tv.tv_sec), static_cast<long>(tv.tv_usec));
    life.started_at = static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
  }
  return life;
#else
  life.running = signal_reaches(pid);
  return life;
#endif
}

#endif

}  // namespace corvane::platform
