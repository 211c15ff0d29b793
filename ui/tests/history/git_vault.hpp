#pragma once
// Real git vaults for the history tests: notes written to disk, the folder
// made a repository by the core, commits made by the core.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_support.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/git_history.hpp"

namespace corvane::ui::testing {

inline std::string person_note(std::string_view id, std::string_view name) {
  return "---\ntype: person\nid: \"@" + std::string(id) + "@\"\nname: " + std::string(name) + "\n---\n";
}

// Writes each (relative path, text) into `vault`.
inline void write_notes(const std::filesystem::path& vault,
                        const std::vector<std::pair<std::string, std::string>>& notes) {
  for (const auto& [path, text] : notes) corvane::testing::spit(vault / path, text);
}

// Makes `vault` a repository and commits what it holds; the new commit.
inline GitCommit commit_all(const std::filesystem::path& vault, std::string_view message) {
  EXPECT_TRUE(ensure_git_repo(vault).has_value());
  auto committed = git_commit_vault(vault, message);
  EXPECT_TRUE(committed && *committed) << (committed ? "nothing to commit" : committed.error().display());
  auto log = git_log_entries(vault);
  EXPECT_TRUE(log && !log->empty());
  return log && !log->empty() ? log->front() : GitCommit{};
}

inline std::vector<GitCommit> commits_of(const std::filesystem::path& vault) {
  auto log = git_log_entries(vault);
  return log ? *log : std::vector<GitCommit>{};
}

}  // namespace corvane::ui::testing
