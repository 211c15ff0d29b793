#include "platform/open_url.hpp"

#ifndef _WIN32

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

extern char** environ;

namespace corvane::platform {

namespace {
constexpr const char* kHandler = "xdg-open";
}  // namespace

std::expected<int, ProcessError> start_url_handler(const std::string& program, const std::string& url) {
  // Our own PATH search, not posix_spawnp's: it skips empty PATH elements,
  // so the working folder cannot supply the handler.
  std::string executable = program;
  if (program.find('/') == std::string::npos) {
    auto found = find_program_on_path(program);
    if (!found)
      return std::unexpected(ProcessError{ProcessErrorKind::NotFound, fmt::format("{}: program not found", program)});
    executable = std::move(*found);
  }

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The handler starts with default signal handling and nothing blocked,
  // whatever this thread has set up.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  posix_spawnattr_setsigmask(&attr, &empty_mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string argv0 = program;
  std::string arg1 = url;
  char* argv[] = {argv0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, executable.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    const ProcessErrorKind kind = (rc == ENOENT || rc == ENOTDIR) ? ProcessErrorKind::NotFound : ProcessErrorKind::Io;
    return std::unexpected(ProcessError{kind, fmt::format("cannot start {}: {}", program, std::strerror(rc))});
  }
  // Not waited for by the caller; the reaper collects the exit status so no
  // zombie stays for the life of the window.
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: waiting here could block the window for as long
    // as the browser runs, so this one handler stays uncollected instead.
  }
  return static_cast<int>(pid);
}

void open_url(const std::string& url) {
  // Nothing to tell the user: the link simply does not open.
  (void)start_url_handler(kHandler, url);
}

void open_folder(const std::filesystem::path& folder) {
  // The same handler takes a folder as its one argument; argv, no shell.
  (void)start_url_handler(kHandler, folder.string());
}

}  // namespace corvane::platform

#else  // _WIN32

#include <windows.h>

namespace corvane::platform {

std::expected<int, ProcessError> start_url_handler(const std::string& program, const std::string& url) {
  std::wstring line;
  append_quoted(line, widen(program));
  line += L" url.dll,FileProtocolHandler ";
  append_quoted(line, widen(url));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
    return std::unexpected(ProcessError{ProcessErrorKind::Io, "cannot start " + program});
  // Not waited for: the handles go at once.
  const int pid = static_cast<int>(pi.dwProcessId);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pid;
}

void open_url(const std::string& url) {
  (void)start_url_handler("rundll32", url);
}

void open_folder(const std::filesystem::path& folder) {
  std::wstring line;
  append_quoted(line, L"explorer");
  line += L" ";
  append_quoted(line, folder.wstring());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // A failure to start is silent: the folder simply does not open.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace corvane::platform

#endif
