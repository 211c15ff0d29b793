#pragma once
// Temporary vaults and a plain git for checking what the history module did.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/process.hpp"
#include "test_support.hpp"

namespace corvane::testing_git {

namespace fs = std::filesystem;

inline fs::path fresh_dir(std::string_view label) {
  static std::atomic<int> counter{0};
  fs::path dir = fs::temp_directory_path() /
                 fmt::format("corvane-{}-{}-{}", label, ::getpid(), counter.fetch_add(1));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline void put(const fs::path& file, std::string_view bytes) { testing::spit(file, bytes); }

using testing::slurp;

// Plain git in `dir`, for checking results; the test fails when it fails.
inline std::string raw_git(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"-C", dir.string()});
  auto out = platform::run_process("git", args);
  EXPECT_TRUE(out && out->exit_code == 0)
      << "git " << fmt::format("{}", fmt::join(args, " ")) << ": "
      << (out ? out->stderr_text : out.error().message);
  return out ? out->stdout_text : std::string{};
}

// A fresh vault folder, with the user's own git configuration kept out.
class TempVault : public ::testing::Test {
 protected:
  void SetUp() override { vault_ = fresh_dir("vault"); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(vault_, ec);
  }
  corvane::testing::IsolatedGitConfig git_config_;
  fs::path vault_;
};

}  // namespace corvane::testing_git
