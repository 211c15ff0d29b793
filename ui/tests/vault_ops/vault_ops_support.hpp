#pragma once
// What the vault-operation tests read back: git's answers in a folder, a
// folder's entries, the known vaults' ids and the dialogs a task asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "config/settings_file.hpp"
#include "platform/process.hpp"
#include "tk/task.hpp"

namespace corvane::ui::vault_ops_testing {

// git's output in `dir`; empty (and a failed expectation) when it fails.
inline std::string git_in(const std::filesystem::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"-C", dir.string()});
  auto out = platform::run_process("git", args);
  EXPECT_TRUE(out && out->exit_code == 0) << (out ? out->stderr_text : out.error().message);
  return out && out->exit_code == 0 ? out->stdout_text : std::string();
}

// The names in a folder, sorted; none for a missing folder.
inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The ids of the vaults the settings list, in their order.
inline std::vector<std::string> known_ids() {
  std::vector<std::string> ids;
  for (const auto& v : load_app_config().vaults) ids.push_back(v.id);
  return ids;
}

// The dialog actions of a task.
inline std::vector<tk::task::Dialog> dialogs_in(const tk::Task& task) {
  std::vector<tk::task::Dialog> found;
  for (const auto& action : task.actions())
    if (const auto* dialog = std::get_if<tk::task::Dialog>(&action)) found.push_back(*dialog);
  return found;
}

}  // namespace corvane::ui::vault_ops_testing
