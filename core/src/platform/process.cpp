/*
 * Runs a child process to its end, feeding its input and collecting both output streams. All three
 * pipes have to be served at the same time, because a child stuck on one full pipe stops serving
 * the others: the POSIX half does it with one poll loop, the Windows half with two helper threads
 * beside the calling one. In both, the parent closes its copies of the child's pipe ends right
 * after the start, reads until the streams end, and only then waits for the exit code.
 */
#include "platform/process.hpp"

#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include <fmt/format.h>

extern char** environ;

namespace corvane::platform {

namespace {

// Owns one descriptor, with -1 for none. It cannot be copied, so nothing is closed twice. The
// early returns of run_process rely on the destructor, and its loop takes fd >= 0 to mean that the
// stream is still open.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

bool make_pipe(Fd& read_end, Fd& write_end) {
  int fds[2];
  // Close-on-exec keeps these ends out of every program started meanwhile. A child holding a stray
  // write end of its own input pipe would never see that input end.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end.fd = fds[0];
  write_end.fd = fds[1];
  return true;
}

ProcessError io_error(std::string what, int err) {
  return ProcessError{ProcessErrorKind::Io, fmt::format("{}: {}", what, std::strerror(err))};
}

std::vector<std::string> build_environment(const std::vector<std::pair<std::string, std::string>>& additions) {
  std::map<std::string, std::string> added;
  // A name given twice keeps its last value.
  for (const auto& [k, v] : additions) added[k] = v;
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    auto eq = entry.find('=');
    // Without a '=', eq is npos and the whole entry counts as the name.
    std::string name(entry.substr(0, eq));
    // Dropping the inherited entry leaves the added one as the only value for that name.
    if (added.contains(name)) continue;
    out.emplace_back(entry);
  }
  for (const auto& [k, v] : added) out.push_back(k + "=" + v);
  return out;
}

// A child that exits without reading its input must not end this process
// with SIGPIPE: the signal is blocked for the write and a pending one eaten.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_only, old_mask;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that was already pending belongs to someone else and must not be eaten below.
  bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
  ssize_t put = ::write(fd, data, size);
  int saved = errno;
  if (put < 0 && saved == EPIPE && !was_pending) {
    // With a zero timeout only a signal that is already there is taken; the call never sleeps.
    timespec zero{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  // The caller decides by errno, which the signal calls may have changed.
  errno = saved;
  return put;
}

// The program's path along PATH (the child's PATH when the caller sets
// one), or nothing. Empty PATH elements (the working folder) are not
// searched: a vault folder must not be able to plant a program.
std::optional<std::string> find_on_path(const std::string& program,
                                        const std::vector<std::pair<std::string, std::string>>& env) {
  // The last PATH entry wins, as in build_environment, so the search uses the value the child will
  // see.
  std::optional<std::string> path_value;
  for (const auto& [k, v] : env)
    if (k == "PATH") path_value = v;
  if (!path_value) {
    const char* p = std::getenv("PATH");
    // The built-in list stands in only for an unset PATH. One that is set but empty finds nothing.
    path_value = p ? std::string(p) : std::string("/usr/local/bin:/usr/bin:/bin");
  }
  // "/a::/b" is tried as /a, then an empty element that is skipped, then /b.
  std::string_view rest = *path_value;
  for (;;) {
    auto colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    if (!dir.empty()) {
      std::string candidate = std::string(dir) + "/" + program;
      struct stat st {};
      // A folder can carry the execute bit too, hence the check for a regular file.
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> find_program_on_path(const std::string& program,
                                                const std::vector<std::pair<std::string, std::string>>& env) {
  return find_on_path(program, env);
}

std::expected<ProcessOutput, ProcessError> run_process(const std::string& program,
                                                       const std::vector<std::string>& args,
                                                       const ProcessOptions& options) {
  if (program.empty()) return std::unexpected(ProcessError{ProcessErrorKind::NotFound, "no program given"});
  // A missing working folder would otherwise look like a missing program.
  if (!options.cwd.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.cwd, ec)) {
      return std::unexpected(ProcessError{
          ProcessErrorKind::Io, fmt::format("working folder {} does not exist", options.cwd.string())});
    }
  }

  std::string executable = program;
  // A name with a slash skips the search and is run as given. The child changes folder before it
  // executes, so a relative one is resolved against options.cwd.
  if (program.find('/') == std::string::npos) {
    auto found = find_on_path(program, options.env);
    if (!found) {
      return std::unexpected(
          ProcessError{ProcessErrorKind::NotFound, fmt::format("{}: program not found", program)});
    }
    executable = std::move(*found);
  }

  Fd in_r, in_w, out_r, out_w, err_r, err_w;
  if (!make_pipe(in_r, in_w) || !make_pipe(out_r, out_w) || !make_pipe(err_r, err_w)) {
    return std::unexpected(io_error("cannot create a pipe", errno));
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made on 0, 1 and 2 do not carry close-on-exec, so they survive the start while the
  // original ends do not.
  posix_spawn_file_actions_adddup2(&actions, in_r.fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_w.fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_w.fd, 2);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal and the signal mask both pass through exec, so each is reset for the child.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  posix_spawnattr_setsigmask(&attr, &empty_mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_text;
  argv_text.reserve(args.size() + 1);
  argv_text.push_back(program);
  for (const auto& a : args) argv_text.push_back(a);
  std::vector<char*> argv;
  // These pointers lead into the strings of argv_text, so that vector must be complete by now and
  // stay untouched until the spawn. The same holds for env_text.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_text = build_environment(options.env);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, executable.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    if (rc == ENOENT || rc == ENOTDIR) {
      return std::unexpected(
          ProcessError{ProcessErrorKind::NotFound, fmt::format("{}: program not found", program)});
    }
    return std::unexpected(io_error(fmt::format("cannot start {}", program), rc));
  }
  // While the parent keeps a write end of an output pipe, reading never reaches the end; while it
  // keeps in_r, a write to a child that is gone would not fail.
  in_r.reset();
  out_w.reset();
  err_w.reset();

  ProcessOutput result;
  const std::string input = options.stdin_text.value_or(std::string());
  std::size_t input_done = 0;
  // No text and empty text are the same: the child reads end of input at once. Otherwise writes
  // must not block, since a pipe reported writable may have room for less than what is left, and a
  // blocked write would stop the draining of the output the child may be stuck on.
  if (input.empty()) in_w.reset();
  else ::fcntl(in_w.fd, F_SETFL, ::fcntl(in_w.fd, F_GETFL) | O_NONBLOCK);

  char buffer[16384];
  int read_error = 0;
  // Each stream leaves the loop by having its descriptor reset.
  while (out_r.fd >= 0 || err_r.fd >= 0 || in_w.fd >= 0) {
    pollfd fds[3];
    int n = 0;
    int idx_out = -1, idx_err = -1, idx_in = -1;
    if (out_r.fd >= 0) { idx_out = n; fds[n++] = {out_r.fd, POLLIN, 0}; }
    if (err_r.fd >= 0) { idx_err = n; fds[n++] = {err_r.fd, POLLIN, 0}; }
    if (in_w.fd >= 0) { idx_in = n; fds[n++] = {in_w.fd, POLLOUT, 0}; }
    int ready = ::poll(fds, static_cast<nfds_t>(n), -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      read_error = errno;
      break;
    }
    auto drain = [&](int idx, Fd& fd, std::string& sink) {
      // Any event leads to a read, a hang-up too: bytes still in the pipe come out first, and the
      // read that returns 0 closes the stream.
      if (idx < 0 || fds[idx].revents == 0) return;
      ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
      if (got > 0) sink.append(buffer, static_cast<std::size_t>(got));
      else if (got == 0 || (errno != EINTR && errno != EAGAIN)) fd.reset();
    };
    drain(idx_out, out_r, result.stdout_text);
    drain(idx_err, err_r, result.stderr_text);
    if (idx_in >= 0 && fds[idx_in].revents != 0) {
      // The child has closed its input. The rest of the text is dropped, and this is no error.
      if (fds[idx_in].revents & (POLLERR | POLLHUP)) {
        in_w.reset();
      } else {
        ssize_t put = write_without_sigpipe(in_w.fd, input.data() + input_done, input.size() - input_done);
        // For 100000 bytes and a pipe that takes 65536, the first round leaves input_done at 65536
        // and a later one sends the remaining 34464.
        if (put > 0) input_done += static_cast<std::size_t>(put);
        else if (put < 0 && errno != EINTR && errno != EAGAIN) in_w.reset();
        if (input_done >= input.size()) in_w.reset();
      }
    }
  }
  // After a failed poll the pipes may still be open. They must be closed before the wait, or a
  // child blocked on one would never exit.
  in_w.reset();
  out_r.reset();
  err_r.reset();

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(io_error("cannot wait for the child", errno));
  }
  // Reported only now, so that the child has been reaped first.
  if (read_error != 0) return std::unexpected(io_error("cannot read the child's output", read_error));
  // A child ended by a signal leaves exit_code at its initial value.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace corvane::platform

#else  // _WIN32

#include <windows.h>

#include <cwchar>
#include <map>

namespace corvane::platform {

std::wstring widen(const std::string& s) {
  // The conversion call treats a length of zero as an error, so empty text is answered here.
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// Quoting by the rules the C runtime uses to split a command line.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  // An empty argument needs its quotes, or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  // Backslashes are special only in front of a quote. One backslash and a quote become three
  // backslashes and a quote; in "C:\my dir\" the inner one stays single and the last is doubled,
  // so that it does not escape the closing quote.
  for (auto it = arg.begin();; ++it) {
    std::size_t slashes = 0;
    while (it != arg.end() && *it == L'\\') { ++it; ++slashes; }
    if (it == arg.end()) { line.append(slashes * 2, L'\\'); break; }
    if (*it == L'"') { line.append(slashes * 2 + 1, L'\\'); line += L'"'; }
    else { line.append(slashes, L'\\'); line += *it; }
  }
  line += L'"';
}

namespace {

// Ends when the read fails, as it does once all write ends are closed, or brings no bytes.
std::string read_all(HANDLE h) {
  std::string out;
  char buffer[16384];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  return out;
}

}  // namespace

std::expected<ProcessOutput, ProcessError> run_process(const std::string& program,
                                                       const std::vector<std::string>& args,
                                                       const ProcessOptions& options) {
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_r, in_w, out_r, out_w, err_r, err_w;
  if (!CreatePipe(&in_r, &in_w, &sa, 0) || !CreatePipe(&out_r, &out_w, &sa, 0) ||
      !CreatePipe(&err_r, &err_w, &sa, 0)) {
    return std::unexpected(ProcessError{ProcessErrorKind::Io, "cannot create a pipe"});
  }
  // All six ends were created inheritable; the parent's three are taken out again. A child that
  // inherited in_w would keep its own input open.
  SetHandleInformation(in_w, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_r, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_r, HANDLE_FLAG_INHERIT, 0);

  std::wstring line;
  append_quoted(line, widen(program));
  for (const auto& a : args) { line += L' '; append_quoted(line, widen(a)); }

  std::map<std::wstring, std::wstring> env;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (wchar_t* p = block; *p; p += wcslen(p) + 1) {
      std::wstring entry(p);
      // The search starts at 1 because Windows keeps entries such as "=C:=C:\dir", whose name
      // "=C:" begins with the sign.
      auto eq = entry.find(L'=', 1);
      if (eq != std::wstring::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [k, v] : options.env) env[widen(k)] = widen(v);
  std::wstring env_block;
  for (const auto& [k, v] : env) { env_block += k + L"=" + v; env_block += L'\0'; }
  // Every entry ends in a null, and one more ends the block.
  env_block += L'\0';

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_r;
  si.hStdOutput = out_w;
  si.hStdError = err_w;
  PROCESS_INFORMATION pi{};
  std::wstring cwd = options.cwd.wstring();
  // CreateProcessW may write into the command line, so it gets the string's own buffer.
  BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                           CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, env_block.data(),
                           cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
  // Read before the CloseHandle calls, which could replace it.
  DWORD start_error = GetLastError();
  CloseHandle(in_r);
  CloseHandle(out_w);
  CloseHandle(err_w);
  if (!ok) {
    CloseHandle(in_w); CloseHandle(out_r); CloseHandle(err_r);
    if (start_error == ERROR_FILE_NOT_FOUND || start_error == ERROR_PATH_NOT_FOUND)
      return std::unexpected(ProcessError{ProcessErrorKind::NotFound, program + ": program not found"});
    return std::unexpected(ProcessError{ProcessErrorKind::Io, "cannot start " + program});
  }
  std::string input = options.stdin_text.value_or(std::string());
  // Writing on its own thread lets the child produce output before it has read all its input. The
  // thread frees the pair and closes in_w, which is the child's end of input.
  HANDLE writer = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    auto* args = static_cast<std::pair<HANDLE, std::string*>*>(p);
    DWORD put = 0;
    if (!args->second->empty())
      WriteFile(args->first, args->second->data(), static_cast<DWORD>(args->second->size()), &put, nullptr);
    CloseHandle(args->first);
    delete args;
    return 0;
  }, new std::pair<HANDLE, std::string*>(in_w, &input), 0, nullptr);
  std::string err_text;
  // With stderr read beside stdout, a child that fills one pipe does not stall while the other is
  // being read.
  HANDLE err_reader = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    auto* args = static_cast<std::pair<HANDLE, std::string*>*>(p);
    *args->second = read_all(args->first);
    delete args;
    return 0;
  }, new std::pair<HANDLE, std::string*>(err_r, &err_text), 0, nullptr);
  ProcessOutput result;
  result.stdout_text = read_all(out_r);
  // Both threads point at locals of this function (err_text, input), so they must be finished
  // before err_text is used and before the return.
  WaitForSingleObject(err_reader, INFINITE);
  WaitForSingleObject(writer, INFINITE);
  CloseHandle(err_reader);
  CloseHandle(writer);
  CloseHandle(out_r);
  CloseHandle(err_r);
  result.stderr_text = std::move(err_text);
  // Until the process has ended, its exit code reads as STILL_ACTIVE.
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  result.exit_code = static_cast<int>(code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return result;
}

}  // namespace corvane::platform

#endif
