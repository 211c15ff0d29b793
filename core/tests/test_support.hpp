#pragma once
// Small helpers shared by tests that work on real files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

namespace fs = std::filesystem;

// The source tree, for fixtures: CORVANE_SOURCE_DIR when set, else the tree
// the test program was built from.
inline fs::path source_dir() {
  if (const char* root = std::getenv("CORVANE_SOURCE_DIR"); root && *root) return root;
  return CORVANE_TEST_SOURCE_DIR;
}

// True when the environment variable `name` is "1" (the switches that
// rewrite golden files).
inline bool env_flag(const char* name) {
  const char* value = std::getenv(name);
  return value && std::string_view(value) == "1";
}

// Sets an environment variable (removes it, for a null value) until the end
// of the scope, then puts back what was there. Every test that changes the
// environment goes through it, so the tests also pass in one process.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    set(value);
  }
  ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // The value before this scope.
  const std::optional<std::string>& previous() const { return old_; }
  void set(const char* value) {
    if (value)
      ::setenv(name_.c_str(), value, 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Git reads neither the user's nor the system's configuration (and never
// writes to them) while it lives.
struct IsolatedGitConfig {
  ScopedEnv global{"GIT_CONFIG_GLOBAL", "/dev/null"};
  ScopedEnv no_system{"GIT_CONFIG_NOSYSTEM", "1"};
};

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes `bytes` to `p`, creating its folders.
// `text` with every `from` replaced by `to`, left to right.
inline std::string replaced_all(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

inline void spit(const fs::path& p, std::string_view bytes) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The folders `fresh_test_dir` made, removed when the test program ends
// unless a test failed (they are kept then, to look at).
struct FreshTestDirs {
  std::vector<fs::path> dirs;
  ~FreshTestDirs() {
    if (!::testing::UnitTest::GetInstance()->Passed()) return;
    for (const auto& dir : dirs) {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  }
};

inline FreshTestDirs& fresh_test_dirs() {
  static FreshTestDirs dirs;
  return dirs;
}

// A fresh empty folder named after the running test, removed at the end.
inline fs::path fresh_test_dir(std::string_view prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() /
                 (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                  info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  fresh_test_dirs().dirs.push_back(dir);
  return dir;
}

// Rewrites the uncompressed size a zip entry declares, in both headers
// (hostile archives for the readers' size checks).
inline void declare_zip_entry_size(const fs::path& path, std::string_view name, std::uint32_t size) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto put32 = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
  };
  auto get16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  };
  for (std::size_t i = 0; i + 46 < bytes.size(); ++i) {
    if (bytes.compare(i, 4, "PK\x03\x04") == 0 && bytes.compare(i + 30, name.size(), name) == 0 &&
        get16(i + 26) == name.size())
      put32(i + 22);
    if (bytes.compare(i, 4, "PK\x01\x02") == 0 && bytes.compare(i + 46, name.size(), name) == 0 &&
        get16(i + 28) == name.size())
      put32(i + 24);
  }
  f.seekp(0);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `body(n)` for n = 0 .. count-1, each in a child process of its own,
// all at once, and waits for them; a child exits with what its body
// returns. True when every child started and exited with 0.
template <class Body>
bool run_in_child_processes(int count, Body&& body) {
  std::vector<pid_t> children;
  for (int n = 0; n < count; ++n) {
    pid_t pid = ::fork();
    if (pid < 0) break;
    if (pid == 0) ::_exit(body(n));
    children.push_back(pid);
  }
  bool all_exited_cleanly = children.size() == static_cast<std::size_t>(count);
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    all_exited_cleanly = all_exited_cleanly && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return all_exited_cleanly;
}

}  // namespace corvane::testing
