#pragma once
// Runs some tests of this binary again in a fresh child process, for tests
// that change process-wide state (registered fonts, the font configuration)
// which must not leak into the other tests of the same run.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace corvane::ui::testing {

// Set in the child: the tests it runs check it and skip in the parent.
inline constexpr const char* kChildSwitch = "CORVANE_TEST_CHILD";

inline bool in_child() { return std::getenv(kChildSwitch) != nullptr; }

// Runs this binary with `--gtest_filter=<filter>` and the parent's
// environment, with `extra` ("NAME=value") replacing variables of the same
// name. Returns the child's exit status, or -1 when it did not exit normally.
inline int run_in_child(const std::string& filter, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env_text;
  auto replaced = [&](std::string_view v) {
    if (v.starts_with(kChildSwitch)) return true;
    for (const std::string& e : extra)
      if (v.starts_with(e.substr(0, e.find('=') + 1))) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!replaced(*e)) env_text.emplace_back(*e);
  for (const std::string& e : extra) env_text.push_back(e);
  env_text.push_back(std::string(kChildSwitch) + "=1");
  std::vector<char*> envp;
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter_arg = "--gtest_filter=" + filter;
  char* argv[] = {exe.data(), filter_arg.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace corvane::ui::testing
